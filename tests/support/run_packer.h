#pragma once
// Runs the packer as its user does, for tests of its command line.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace diascope::test {

struct PackerResult {
  int status;
  std::string output;  // stdout and stderr
};

// A command through the shell, with its exit status and output.
inline PackerResult RunCommand(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  PackerResult result{-1, {}};
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Without the test run's leak suppressions: the packer must carry its own.
inline PackerResult RunPacker(const std::string& arguments) {
  return RunCommand(std::string("env -u LSAN_OPTIONS ") + DIASCOPE_PACKER + " " + arguments);
}

}  // namespace diascope::test
