#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

// Where the subcommands of md4fw write: standard output and standard error of the process, or
// the streams of a test running md4fw in-process.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal = false;  // progress goes to err only when it is a terminal
  bool cutShort = false;       // set by a subcommand that finished with something cut short
};

// The console of the run in progress (set by RunMd4fw).
Console& CurrentConsole();

// A failure that ends a subcommand with "md4fw: <message>" and exit status 1.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
