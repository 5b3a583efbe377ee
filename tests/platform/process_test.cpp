// Programs run with an argument list: every argument arrives as it was given, whatever it holds;
// a program still running at its time limit is ended, with what it started, and cannot hold us longer.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "platform/process.h"
#include "temp_directory.h"

namespace azro::testing {
namespace {

namespace process = platform::process;
using namespace std::chrono_literals;

// For programs that end by themselves: far more time than they take.
process::Program Command(std::vector<std::string> arguments, std::string input = {}) {
  return {std::move(arguments), 1min, std::move(input)};
}

// Whether the process stops running (is gone, or a zombie) within a second, from its /proc entry:
// a killed process takes a moment to die.
bool StopsRunning(pid_t pid) {
  for (int look = 0; look < 100; ++look) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t state = line.rfind(')') + 2;
    if (state >= line.size() || line[state] == 'Z' || line[state] == 'X') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// The process ids a program printed, one per line.
std::vector<pid_t> PrintedIds(const std::string& output) {
  std::vector<pid_t> ids;
  std::istringstream lines(output);
  for (pid_t id = 0; lines >> id;) ids.push_back(id);
  return ids;
}

// How often the calling thread went to sleep: each wait that ends on a timer and each one that a
// descriptor or signal ends counts one.
long SleepsOfThisThread() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// Programs that take a while to end after their output is closed: once by themselves, once in the
// grace after SIGTERM at their limit.
struct LateEnd {
  const char* what;
  std::vector<std::string> arguments;
  std::chrono::milliseconds timeLimit;
  bool timedOut;
};
const LateEnd kLateEnds[] = {
    {"closes its output, ends half a second later", {"sh", "-c", "exec >&- 2>&-; sleep 0.5"}, 1min, false},
    {"ends 0.3 s after SIGTERM", {"sh", "-c", "trap 'sleep 0.3; exit' TERM; sleep 30 & wait"}, 200ms, true},
};
// Waking every 10 ms to look for the end sleeps 30 times and more over such a wait; waking on the end
// itself sleeps a handful of times, for the start, the output and the end.
constexpr long kFewSleeps = 10;

TEST(ProcessTest, ArgumentsArriveOneByOneAndUnchanged) {
  TempDirectory dir;
  const std::string marker = dir.File("ran");
  const std::vector<std::string> texts = {"two words",
                                          "$(touch " + marker + ")",
                                          "`touch " + marker + "`",
                                          "a;touch " + marker,
                                          "-n",
                                          "\"quoted\" 'and' \\",
                                          ""};
  std::vector<std::string> arguments = {"printf", "[%s]\\n"};
  arguments.insert(arguments.end(), texts.begin(), texts.end());
  const process::Outcome outcome = process::Run(Command(arguments));
  ASSERT_TRUE(outcome.Succeeded()) << outcome.output;
  std::string expected;
  for (const auto& text : texts) expected += "[" + text + "]\n";
  EXPECT_EQ(outcome.output, expected);
  EXPECT_NE(::access(marker.c_str(), F_OK), 0) << "a shell ran part of an argument";
}

TEST(ProcessTest, OutcomeOfThePrograms) {
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    bool ran;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {{"cat"}, "fed through standard input\n", true, 0, "fed through standard input\n"},
      {{"false"}, "", true, 1, ""},
      {{"sh", "-c", "echo out; echo err >&2; exit 3"}, "", true, 3, "out\nerr\n"},
      {{"sh", "-c", "kill -9 $$"}, "", false, -1, ""},
      {{"sh", "-c", "sleep 0.2; echo late"}, "", true, 0, "late\n"},
      // Fed and read at once: neither side waits for the other to finish.
      {{"cat"}, std::string(1 << 20, 'y'), true, 0, std::string(1 << 20, 'y')},
      {{"no-such-program-here"}, "", false, -1, "no-such-program-here: not found"},
      {{}, "", false, -1, ""},
  };
  for (const auto& c : cases) {
    const process::Outcome outcome = process::Run(Command(c.arguments, c.input));
    const std::string name = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(outcome.ran, c.ran) << name;
    EXPECT_EQ(outcome.exitStatus, c.status) << name;
    EXPECT_EQ(outcome.output, c.output) << name;
    EXPECT_FALSE(outcome.timedOut) << name;
  }
}

TEST(ProcessTest, AProgramPastItsLimitIsEndedWithAllItStarted) {
  constexpr auto kLimit = 200ms;
  struct Case {
    const char* what;
    std::vector<std::string> arguments;  // each id a program prints is of a process that must end
    std::string input;
    bool ownProcessGroup;
    std::string printed;  // what it wrote before its limit, kept
  };
  const Case cases[] = {
      {"runs on", {"sh", "-c", "echo started; sleep 30"}, "", true, "started\n"},
      {"reads none of its input", {"sleep", "30"}, std::string(1 << 20, 'x'), true, ""},
      {"ignores SIGTERM, as does its child", {"sh", "-c", "trap '' TERM; sleep 30 & echo $!; wait"}, "", true, ""},
      {"ended, its child holding the output", {"sh", "-c", "sleep 30 & echo $!"}, "", true, ""},
      {"in our process group", {"sleep", "30"}, "", false, ""},
  };
  for (const auto& c : cases) {
    process::Program program(c.arguments, kLimit, c.input);
    program.ownProcessGroup = c.ownProcessGroup;
    const auto started = std::chrono::steady_clock::now();
    const process::Outcome outcome = process::Run(program);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(outcome.timedOut) << c.what;
    EXPECT_FALSE(outcome.ran) << c.what;
    EXPECT_EQ(outcome.exitStatus, -1) << c.what;
    EXPECT_GE(took, kLimit) << c.what;
    // The limit, and at most the two graces of SIGTERM and SIGKILL after it.
    EXPECT_LT(took, kLimit + 5s) << c.what;
    const std::string said = c.arguments.front() + ": still running after its time limit of 200 ms, ended";
    EXPECT_EQ(outcome.output.substr(0, c.printed.size()), c.printed) << c.what;
    EXPECT_NE(outcome.output.find(said), std::string::npos) << c.what << ": " << outcome.output;
    for (pid_t id : PrintedIds(outcome.output)) EXPECT_TRUE(StopsRunning(id)) << c.what << ": " << id;
  }
}

// Something started in a session of its own is out of the program's group and holds its output
// open: it is not ours to end, but it no longer keeps us waiting.
TEST(ProcessTest, AnOutputHeldElsewhereDoesNotHoldUsPastTheLimit) {
  constexpr auto kLimit = 200ms;
  const auto started = std::chrono::steady_clock::now();
  const process::Outcome outcome = process::Run({{"sh", "-c", "setsid sleep 30 & echo $!"}, kLimit});
  EXPECT_LT(std::chrono::steady_clock::now() - started, kLimit + 5s);
  EXPECT_TRUE(outcome.timedOut);
  for (pid_t id : PrintedIds(outcome.output)) ::kill(id, SIGKILL);
}

TEST(ProcessTest, TheEndOfAProgramWakesTheWait) {
  for (const auto& c : kLateEnds) {
    const long before = SleepsOfThisThread();
    const process::Outcome outcome = process::Run({c.arguments, c.timeLimit});
    const long sleeps = SleepsOfThisThread() - before;
    EXPECT_EQ(outcome.timedOut, c.timedOut) << c.what << ": " << outcome.output;
    EXPECT_EQ(outcome.Succeeded(), !c.timedOut) << c.what << ": " << outcome.output;
    EXPECT_LT(sleeps, kFewSleeps) << c.what;
  }
}

// Each program's end wakes the thread that runs it. The one started first ends first: a wake that
// reached only the latest waiter would leave the first waiting until its limit.
TEST(ProcessTest, ProgramsRunAtOnceEachWakeOnTheirOwnEnd) {
  constexpr auto kLimit = 20s;
  const std::vector<std::string> lingers = {"0.3", "0.6"};
  std::vector<process::Outcome> outcomes(lingers.size());
  std::vector<long> sleeps(lingers.size());
  std::vector<std::chrono::steady_clock::duration> took(lingers.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < lingers.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(100ms);
    threads.emplace_back([&, i] {
      const long before = SleepsOfThisThread();
      const auto started = std::chrono::steady_clock::now();
      outcomes[i] = process::Run({{"sh", "-c", "exec >&- 2>&-; sleep " + lingers[i]}, kLimit});
      took[i] = std::chrono::steady_clock::now() - started;
      sleeps[i] = SleepsOfThisThread() - before;
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < lingers.size(); ++i) {
    EXPECT_TRUE(outcomes[i].Succeeded()) << lingers[i] << ": " << outcomes[i].output;
    EXPECT_FALSE(outcomes[i].timedOut) << lingers[i];
    EXPECT_LT(took[i], kLimit / 2) << lingers[i];
    EXPECT_LT(sleeps[i], kFewSleeps) << lingers[i];
  }
}

TEST(ProcessTest, ProcessGroupOfTheProgram) {
  for (const bool own : {true, false}) {
    // Its own id and its process group's, from its /proc entry.
    process::Program program({"sh", "-c", "read -r id _ _ _ group _ < /proc/$$/stat; echo $id $group"}, 1min);
    program.ownProcessGroup = own;
    const process::Outcome outcome = process::Run(program);
    ASSERT_TRUE(outcome.Succeeded()) << outcome.output;
    const std::vector<pid_t> ids = PrintedIds(outcome.output);
    ASSERT_EQ(ids.size(), 2u) << outcome.output;
    EXPECT_EQ(ids[1], own ? ids[0] : ::getpgrp()) << outcome.output;
  }
}

TEST(ProcessTest, AChildThatStopsReadingDoesNotEndUs) {
  const process::Outcome outcome = process::Run(Command({"true"}, std::string(1 << 20, 'x')));
  EXPECT_TRUE(outcome.Succeeded());
}

TEST(ProcessTest, SharedDescriptorIsTheChildsThird) {
  TempDirectory dir;
  const std::string path = dir.File("shared");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "held open", 9), 9);
  const process::Outcome outcome = process::Run({{"cat", "/dev/fd/3"}, 1min, {}, fd});
  ::close(fd);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.output, "held open");
}

TEST(ProcessTest, DiskToolsAreFoundOutsideAUsersPath) {
  const char* saved = std::getenv("PATH");
  const std::string path = saved != nullptr ? saved : "";
  ::setenv("PATH", "/usr/bin:/bin", 1);
  const std::string found = process::FindProgram("mkfs.fat");
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(found.empty());
  EXPECT_EQ(found.front(), '/');
  EXPECT_EQ(process::FindProgram(""), "");
  EXPECT_EQ(process::FindProgram("./relative/program"), "");
}

}  // namespace
}  // namespace azro::testing
