// md4fw extract DUMP -o DIR --tree: the volume's real folders and long names.
#include <filesystem>
#include <ostream>

#include "Console.h"
#include "IoError.h"
#include "OpenDump.h"
#include "VolumeCommands.h"
#include "VolumeExtraction.h"

void ExtractVolumeTreeCommand(const std::string& dump, const std::string& folder, bool quiet) {
  DumpImage image;
  OpenDump(image, dump);
  const VolumeTree tree = ReadVolumeTreeOrFail(image, dump, {});
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw IoError("Cannot create folder", error.value(), folder);
  }

  Console& console = CurrentConsole();
  const bool showProgress = console.errIsTerminal && !quiet;
  const ExtractionProgress progress = [&](std::size_t saved, std::size_t total) {
    if (showProgress) {
      console.err << "\rextracting " << saved << '/' << total << std::flush;
    }
  };
  PagedVolumeBytes bytes = image.Volume();
  VolumeExtraction written;
  try {
    written = ExtractVolumeTree(folder, tree, bytes, progress, image.DumpIdentity());
  } catch (...) {
    if (showProgress) {
      console.err << '\n';
    }
    throw;
  }
  if (showProgress) {
    console.err << '\n';
  }
  for (const ExtractedFile& file : written.files) {
    if (file.sidesteppedDump) {
      console.err << "md4fw: note: \"" << PrintableText(tree.nodes[file.index].name)
                  << "\" saved as \"" << folder << "/" << file.path
                  << "\": its own name is the dump being read, which was kept\n";
    }
  }
  if (!quiet) {
    std::int64_t total = 0;
    for (const ExtractedFile& file : written.files) {
      total += file.size;
    }
    const std::size_t files = written.files.size();
    console.out << files << (files == 1 ? " file" : " files") << " (" << total << " bytes) in "
                << written.folders << (written.folders == 1 ? " folder" : " folders")
                << " extracted into " << folder << '\n';
  }
  console.out.flush();
  WarnVolumeProblems(tree);
}
