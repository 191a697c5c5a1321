// md4fw patch OLD NEW -o PATCH.bps [--quiet]: a BPS patch that turns OLD into NEW, for any two
// files of any size.
#include <filesystem>
#include <memory>
#include <string>

#include "BpsPatch.h"
#include "DumpFile.h"
#include "FileIdentity.h"
#include "FileReplacement.h"
#include "IoError.h"
#include "Md4fw.h"
#include "WritingCommands.h"

namespace {

// CLI11 fills this while parsing and the callback reads it; a shared_ptr keeps it alive after the
// registration function returns.
struct PatchOptions {
  std::string oldFile;
  std::string newFile;
  std::string output;
  bool quiet = false;
};

// Both inputs are opened before the output is examined, so a missing OLD or NEW fails before
// anything is written.
void WritePatch(const PatchOptions& options) {
  DumpFile oldFile(options.oldFile);
  DumpFile newFile(options.newFile);
  // Compares file identities rather than path text, so a different spelling of OLD's path is
  // refused too.
  if (IdentityOfPath(options.output) == oldFile.Identity()) {
    throw CommandError("\"" + options.output +
                       "\" is OLD itself; choose another name for the patch");
  }
  if (IdentityOfPath(options.output) == newFile.Identity()) {
    throw CommandError("\"" + options.output +
                       "\" is NEW itself; choose another name for the patch");
  }
  // A path that ends in a separator, such as "out/", has an empty filename.
  if (std::filesystem::path(options.output).filename().empty()) {
    throw CommandError("\"" + options.output + "\" names a folder; give the patch file's name");
  }

  BpsPatchSummary summary;
  {
    ProgressLine progress(options.quiet);
    // ReplaceFile receives the writing as a callback; summary is captured by reference to carry
    // the patch size out of it.
    ReplaceFile(options.output, [&](const BlockWriter& write) {
      summary = WriteBpsPatch(BytesOfFile(oldFile, options.oldFile),
                              BytesOfFile(newFile, options.newFile), write,
                              progress.Megabytes("comparing"));
    });
  }
  PrintSummary(options.quiet, "patch of " + std::to_string(summary.patchSize) +
                                  " bytes written to " + options.output);
}

}  // namespace

// options is shared between the parsed fields and the callback, which runs only after parsing has
// filled it.
void RegisterPatchCommand(CLI::App& app) {
  auto options = std::make_shared<PatchOptions>();
  CLI::App* command = app.add_subcommand(
      "patch",
      "Writes a BPS patch that turns OLD into NEW, for any two files of any size, such as a dump\n"
      "and the same dump with a file put back. BPS is the patch format ROM hackers share: beat,\n"
      "Floating IPS and most patchers apply it. Bytes that stay where they were cost next to\n"
      "nothing in the patch, and so do bytes that moved (because something before them grew or\n"
      "shrank); it carries only what is new. It ends with the CRC32 of OLD, of NEW and of\n"
      "itself, so a patcher can tell when it is given the wrong file. The patch appears under\n"
      "its name only when it is complete; -o may not name OLD or NEW. Progress goes to standard\n"
      "error when it is a terminal.");
  // All three of OLD, NEW and -o are required, so WritePatch never sees an empty path from a
  // missing argument.
  command->add_option("OLD", options->oldFile, "the file the patch starts from")->required();
  command->add_option("NEW", options->newFile, "the file the patch gives")->required();
  command->add_option("-o,--output", options->output, "the patch file (*.bps)")->required();
  command->add_flag("-q,--quiet", options->quiet, "print neither progress nor the summary");
  // The callback only dereferences the shared options, so every check on the paths happens in
  // WritePatch at run time.
  command->callback([options] { WritePatch(*options); });
}
