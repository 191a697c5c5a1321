/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP. It removes the file being written, writes
 * one line to standard error and exits with 128 plus the signal number. The handler calls only
 * write and _exit, and it reads startOnNewLine, which is set before any handler is installed.
 */
#include "Interruption.h"

#include <unistd.h>
#include <csignal>
#include <cstring>

#include "FileReplacement.h"

namespace {

struct HandledSignal {
  int number;
  const char* name;
};

constexpr HandledSignal kHandledSignals[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

volatile std::sig_atomic_t startOnNewLine = 0;  // a progress line may be open on standard error

void Say(const char* text) {
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(ignored);
}

// Only async-signal-safe calls from here on.
extern "C" void EndOnSignal(int number) {
  const bool removed = RemoveUnfinishedFile();
  const char* name = "a signal";
  for (const HandledSignal& handled : kHandledSignals) {
    if (handled.number == number) {
      name = handled.name;
    }
  }
  Say(startOnNewLine != 0 ? "\nmd4fw: interrupted by " : "md4fw: interrupted by ");
  Say(name);
  Say(removed ? "; the file being written was removed\n" : "\n");
  ::_exit(128 + number);
}

}  // namespace

void EndCleanlyOnSignals(bool errIsTerminal) {
  startOnNewLine = errIsTerminal ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigfillset(&action.sa_mask);  // one ending at a time
  for (const HandledSignal& handled : kHandledSignals) {
    ::sigaction(handled.number, &action, nullptr);
  }
}
