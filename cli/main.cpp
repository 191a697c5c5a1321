// md4fw: the command line of the firmware extractor.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "Interruption.h"
#include "Md4fw.h"
#include "StandardOutput.h"

namespace {

// Every subcommand of md4fw.
void RegisterCommands(CLI::App& app) {
  RegisterInfoCommand(app);
  RegisterListCommand(app);
  RegisterExtractCommand(app);
  RegisterDisasmCommand(app);
  RegisterImageCommand(app);
  RegisterTreeCommand(app);
  RegisterStringsCommand(app);
  RegisterRelsearchCommand(app);
  RegisterPatchCommand(app);
  RegisterDiffCommand(app);
  RegisterHashCommand(app);
  RegisterVerifyCommand(app);
  RegisterInjectCommand(app);
}

}  // namespace

int main(int argc, char** argv) {
  // Standard output goes through its own buffer, and errors through std::cerr, so C stdio sync is
  // not needed.
  std::ios::sync_with_stdio(false);
  // Whether standard error is a terminal is taken once. It decides how signals end the run and
  // whether progress is drawn.
  const bool errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  EndCleanlyOnSignals(errIsTerminal);
  StandardOutput outBuffer(STDOUT_FILENO);
  std::ostream out(&outBuffer);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // The console bundles both streams and both terminal flags for every command.
  const Console console{out, std::cerr, errIsTerminal, ::isatty(STDOUT_FILENO) == 1};
  const int status = RunMd4fw(arguments, RegisterCommands, console);
  // The exit status comes from FinishStandardOutput, given the command's status and
  // FailureStatus(arguments) for a write failure on output.
  return FinishStandardOutput(out, outBuffer, std::cerr, status, FailureStatus(arguments));
}
