#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

// Where the subcommands of md4fw write: standard output and standard error of the process, or
// the streams of a test running md4fw in-process.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // progress goes to err only when it is a terminal
  bool outIsTerminal = false;  // text from a dump goes there without control characters
  // Set by a subcommand that finished but found something cut short or damaged (exit status 3),
  // each named in a warning.
  bool cutShort = false;
  // Set by a subcommand whose exit statuses are its own (md4fw diff, as cmp has them): the
  // status of its finished run, in place of 0 or 3.
  std::optional<int> status = std::nullopt;
};

// The console of the run in progress (set by RunMd4fw).
Console& CurrentConsole();

// A failure that ends a subcommand with "md4fw: <message>" and exit status 1.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that is no dump ends a subcommand with "md4fw: warning: <message>" and exit status 3:
// nothing failed, but there is nothing of an MD4 dump to work on.
class NotADumpWarning : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Standard output refused a write. It ends a subcommand with exit status 1 and no message of its
// own: md4fw's standard output keeps the error and reports it once, with its reason, as the run
// ends (see FinishStandardOutput).
class StandardOutputFailure : public std::runtime_error {
 public:
  StandardOutputFailure() : std::runtime_error("cannot write standard output") {}
};
