// md4fw extract DUMP -o DIR --tree: the volume's real folders and long names.
#include <ostream>

#include "Console.h"
#include "OpenDump.h"
#include "VolumeCommands.h"
#include "VolumeExtraction.h"
#include "WritingCommands.h"

// Reads the tree, which fails on an unreadable volume, before creating the folder, so such a
// failure leaves no folder behind.
void ExtractVolumeTreeCommand(const std::string& dump, const std::string& folder, bool quiet) {
  DumpImage image;
  OpenDump(image, dump);
  const VolumeTree tree = ReadVolumeTreeOrFail(image, dump, {});
  CreateOutputFolder(folder);

  PagedVolumeBytes volume = image.Volume();
  VolumeExtraction written;
  try {
    ProgressLine progress(quiet);
    // The ProgressLine is scoped to the try block, so it has ended before the rethrow or any later
    // message.
    written = ExtractVolumeTree(folder, tree, volume, progress.Files(), image.DumpIdentity());
  } catch (const TooMuchToWrite&) {
    WarnVolumeProblems(tree);  // the shared clusters that made the files add up so
    throw;
  }
  NoteKeptDump(written.files, folder, [&tree](const ExtractedFile& file) {
    return std::string("\"").append(PrintableText(tree.nodes[file.index].name)).append("\"");
  });
  WarnAboutRefusals(written.files, written.timesNotSet, folder, [&tree](const ExtractedFile& file) {
    return std::string("\"").append(PrintableText(tree.nodes[file.index].name)).append("\"");
  });
  const std::size_t folders = written.folders;
  PrintSummary(quiet, FilesText(written.files) + " in " + std::to_string(folders) +
                          (folders == 1 ? " folder" : " folders") + " extracted into " + folder);
  CurrentConsole().out.flush();
  // Flushes standard output first, so the summary comes before the volume problems on a shared
  // terminal.
  WarnVolumeProblems(tree, written.problems);
}
