/*
 * Runs the md4fw program as a child process through posix_spawn, with its standard output and
 * error sent to descriptors the caller supplies, then waits for it to end. RunMd4fwProgram sends
 * both outputs to unnamed temporary files and reads them back once the child has ended.
 * RunMd4fwOnTerminal puts standard output on a raw pseudo-terminal instead and drains its master
 * side. The last two helpers turn a wait status into a check or a message.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace {

std::string ReadAll(int file) {
  std::string text;
  ::lseek(file, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

int CaptureFile() {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    throw std::runtime_error("no temporary file");
  }
  return ::dup(::fileno(file));  // the FILE itself is left to the end of the test process
}

}  // namespace

pid_t StartMd4fw(const std::vector<std::string>& arguments, int outFile, int errFile) {
  std::vector<std::string> words = {MD4FW_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into words, which must outlive the spawn call.
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 actions take effect only in the child, so the caller's descriptors stay open.
  posix_spawn_file_actions_adddup2(&actions, outFile, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errFile, STDERR_FILENO);
  pid_t child = -1;
  const int error = ::posix_spawn(&child, MD4FW_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error("cannot start " MD4FW_PROGRAM);
  }
  return child;
}

int WaitFor(pid_t child) {
  int status = 0;
  // Retries whenever waitpid fails, as when a signal interrupts it.
  while (::waitpid(child, &status, 0) < 0) {
  }
  return status;
}

ChildRun RunMd4fwProgram(const std::vector<std::string>& arguments) {
  const int out = CaptureFile();
  const int err = CaptureFile();
  ChildRun run;
  // The child must end before reading, since ReadAll takes only what is written by then.
  run.waitStatus = WaitFor(StartMd4fw(arguments, out, err));
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  ::close(out);
  ::close(err);
  return run;
}

ChildRun RunMd4fwOnTerminal(const std::vector<std::string>& arguments) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // O_NOCTTY keeps the slave side from becoming this process's controlling terminal.
  const int screen = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  termios mode{};
  ::tcgetattr(screen, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(screen, TCSANOW, &mode);
  const int err = CaptureFile();
  ChildRun run;
  run.waitStatus = WaitFor(StartMd4fw(arguments, screen, err));
  ::close(screen);
  // What the child wrote waits in the terminal; once it is read the closed side reports EIO.
  char buffer[4096];
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
    run.out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(terminal);
  run.err = ReadAll(err);
  ::close(err);
  return run;
}

bool ExitedWith(int waitStatus, int status) {
  // False for a child killed by a signal, whatever status is asked for.
  return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == status;
}

std::string Describe(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    return "signal " + std::to_string(WTERMSIG(waitStatus));
  }
  return "exit " + std::to_string(WEXITSTATUS(waitStatus));
}
