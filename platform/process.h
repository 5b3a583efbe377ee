// Other programs, run as processes with an argument list: never through a shell, so that no text
// from a disk or a record can change what runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace azro::platform::process {

struct Program {
  std::vector<std::string> arguments;  // the program first; a name without '/' is looked up (see FindProgram)
  std::string input;                   // written to its standard input, which is then closed
  int sharedDescriptor = -1;           // when set, the child gets it as descriptor 3 (/dev/fd/3)
};

struct Outcome {
  bool ran = false;  // false when it could not be started or did not end by itself
  int exitStatus = -1;
  std::string output;  // standard output and standard error together
  bool Succeeded() const { return ran && exitStatus == 0; }
};

// Runs the program to its end. The default runner starts it for real; tests may install another.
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
