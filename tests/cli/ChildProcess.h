#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Runs the md4fw program itself as a child process, as a user's shell would: what only a real
// process shows (signals, its standard output being a full disk, a closed pipe or a terminal).

// What the child left: its wait status and what it wrote.
struct ChildRun {
  int waitStatus = 0;
  std::string out;
  std::string err;
};

// Starts md4fw with the arguments; its standard output goes to outFile, its standard error to
// errFile (file descriptors of the caller's, which stay open).
pid_t StartMd4fw(const std::vector<std::string>& arguments, int outFile, int errFile);
int WaitFor(pid_t child);

// Runs md4fw to its end with both outputs caught.
ChildRun RunMd4fwProgram(const std::vector<std::string>& arguments);
// The same with standard output on a terminal (a pseudo-terminal in raw mode, so that nothing
// is translated on the way).
ChildRun RunMd4fwOnTerminal(const std::vector<std::string>& arguments);

// True when the child exited by itself with this status.
bool ExitedWith(int waitStatus, int status);
// "exit 3", "signal 15": for failure messages.
std::string Describe(int waitStatus);
