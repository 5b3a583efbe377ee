// A stand-in process runner for the disk tools: fails or hangs the first calls of the named tools, and
// may act when a tool is called; every other call goes to the real runner.
#pragma once

#include "hung_tool.h"
#include "platform/process.h"

#include <functional>
#include <map>
#include <string>

class ToolFailures {
 public:
  ToolFailures() {
    azro::platform::process::InstallRunner(
        [this](const azro::platform::process::Program& program) { return run(program); });
  }
  ~ToolFailures() { azro::platform::process::InstallRunner({}); }
  ToolFailures(const ToolFailures&) = delete;
  ToolFailures& operator=(const ToolFailures&) = delete;

  std::map<std::string, int> failFirst;                      // tool name: calls that fail
  std::map<std::string, int> hangFirst;                      // tool name: calls that hang
  std::map<std::string, std::function<void()>> onFirstCall;  // tool name: done at its first call
  std::map<std::string, int> calls;

 private:
  azro::platform::process::Outcome run(const azro::platform::process::Program& program) {
    const std::string tool = program.arguments.front();
    const int call = ++calls[tool];
    if (call == 1 && onFirstCall.contains(tool)) onFirstCall[tool]();
    if (call <= failFirst[tool]) return {true, 1, tool + ": failed by the test"};
    if (call <= hangFirst[tool]) return runHungInstead();
    return azro::platform::process::RunForReal(program);
  }
};
