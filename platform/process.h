// Other programs, run as processes with an argument list: never through a shell, so that no text
// from a disk or a record can change what runs.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace azro::platform::process {

struct Program {
  // The time limit has no default: whoever runs a program gives it one, with the reason beside it.
  Program(std::vector<std::string> arguments, std::chrono::milliseconds timeLimit, std::string input = {},
          int sharedDescriptor = -1)
      : arguments(std::move(arguments)),
        timeLimit(timeLimit),
        input(std::move(input)),
        sharedDescriptor(sharedDescriptor) {}

  std::vector<std::string> arguments;  // the program first; a name without '/' is looked up (see FindProgram)
  // Longer than a healthy run ever takes: a program still running then is ended, with all it started.
  std::chrono::milliseconds timeLimit;
  std::string input;          // written to its standard input, which is then closed
  int sharedDescriptor = -1;  // when set, the child gets it as descriptor 3 (/dev/fd/3)
  // Started in a process group of its own, so that at its limit the group ends with it. A program
  // that may ask on our terminal stays in ours: a background group that reads the terminal is stopped.
  bool ownProcessGroup = true;
};

struct Outcome {
  bool ran = false;  // false when it could not be started or did not end by itself
  int exitStatus = -1;
  std::string output;     // standard output and standard error together
  bool timedOut = false;  // still running at its time limit, so ended; the output ends saying so
  bool Succeeded() const { return ran && exitStatus == 0; }
};

// Runs the program to its end, or to its time limit. The default runner starts it for real; tests
// may install another.
Outcome Run(const Program& program);
using Runner = std::function<Outcome(const Program&)>;
// Installs a runner; an empty one restores the real one.
void InstallRunner(Runner runner);
// The real runner, for a test's runner to hand calls on to.
Outcome RunForReal(const Program& program);

// The absolute path of a program: PATH, then the system folders that a user's PATH often lacks
// (disk tools live there); empty when it is nowhere.
std::string FindProgram(const std::string& name);

}  // namespace azro::platform::process
