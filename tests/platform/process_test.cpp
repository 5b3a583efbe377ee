// Programs run with an argument list: every argument arrives as it was given, whatever it holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/process.h"
#include "temp_directory.h"

namespace azro::testing {
namespace {

namespace process = platform::process;

process::Program Command(std::vector<std::string> arguments, std::string input = {}) {
  return {std::move(arguments), std::move(input), -1};
}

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
      {{"no-such-program-here"}, "", false, -1, "no-such-program-here: not found"},
      {{}, "", false, -1, ""},
  };
  for (const auto& c : cases) {
    const process::Outcome outcome = process::Run(Command(c.arguments, c.input));
    const std::string name = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(outcome.ran, c.ran) << name;
    EXPECT_EQ(outcome.exitStatus, c.status) << name;
    EXPECT_EQ(outcome.output, c.output) << name;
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
  const process::Outcome outcome = process::Run({{"cat", "/dev/fd/3"}, {}, fd});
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
