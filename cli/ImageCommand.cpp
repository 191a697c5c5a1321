// md4fw image DUMP -o FILE|- [--quiet]: the volume of an allocation-table dump as a plain image,
// the data stream from the boot sector on with the spare bytes removed, for mtools, fsck.fat, a
// loop mount or 7-Zip.
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "FileIdentity.h"
#include "FileReplacement.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "VolumeCommands.h"
#include "VolumeImage.h"
#include "WritingCommands.h"

namespace {

// output "-" means standard output; any other value is a path written through ReplaceFile.
struct ImageOptions {
  std::string dump;
  std::string output;
  bool quiet = false;
};

// Writes the image to standard output; a write error ends the run.
void WriteToStandardOutput(std::span<const std::uint8_t> block) {
  // Each block is written as it comes, and a failed stream ends the run at once through
  // StandardOutputFailure.
  std::ostream& out = CurrentConsole().out;
  out.write(reinterpret_cast<const char*>(block.data()),
            static_cast<std::streamsize>(block.size()));
  if (!out) {
    throw StandardOutputFailure();
  }
}

void WriteImage(const ImageOptions& options) {
  DumpImage image;
  OpenDump(image, options.dump);
  // The dump is checked for a volume first; the extent is measured from its geometry, boot sector
  // and size.
  RequireVolume(image, options.dump);
  const VolumeImageExtent extent =
      MeasureVolumeImage(image.Geometry(), image.Boot(), image.DumpSize());
  // With nothing from the boot sector on, the run stops before any output file is touched.
  if (extent.available == 0) {
    throw CommandError("\"" + options.dump + "\" ends before the boot sector of its volume");
  }
  const bool toStandardOutput = options.output == "-";
  // Compares file identities rather than path text, so another path that leads to the dump is
  // refused too. Standard output skips the check.
  if (!toStandardOutput && IdentityOfPath(options.output) == image.DumpIdentity()) {
    throw CommandError("\"" + options.output + "\" is the dump itself; choose another file");
  }

  PagedVolumeBytes volume = image.Volume();
  std::int64_t written = 0;
  // One copy routine serves both targets. written is captured by reference so the warnings below
  // can compare it with the volume size.
  const auto copy = [&](const BlockWriter& write) {
    ProgressLine progress(options.quiet);
    written =
        CopyVolumeImage(volume, extent.imageSize, write, progress.Megabytes("writing the image"));
    // Bytes still buffered can fail only when flushed, so standard output is flushed and checked
    // inside the copy.
    if (toStandardOutput) {
      CurrentConsole().out.flush();
      if (!CurrentConsole().out) {
        throw StandardOutputFailure();
      }
    }
  };
  if (toStandardOutput) {
    copy(WriteToStandardOutput);
  } else {
    // Complete or not at all: an error or a signal leaves no file, the temporary one included.
    ReplaceFile(options.output, copy);
  }

  Console& console = CurrentConsole();
  // Without a volume size there is nothing to compare against, so a note is written and cutShort
  // stays unset. A size larger than what was written marks the run cut short.
  if (!extent.volumeSize) {
    console.err << "md4fw: the boot sector gives no volume size: the image holds the data from "
                   "the boot sector to the end of the dump\n";
  } else if (written < *extent.volumeSize) {
    console.err << "md4fw: warning: the volume is cut short: the dump holds " << written
                << " of its " << *extent.volumeSize << " bytes, and the image ends there\n";
    console.cutShort = true;
  }
  // The summary is skipped with --quiet and also whenever the image goes to standard output.
  PrintSummary(options.quiet || toStandardOutput, "volume image of " + std::to_string(written) +
                                                      " bytes written to " + options.output);
}

}  // namespace

void RegisterImageCommand(CLI::App& app) {
  auto options = std::make_shared<ImageOptions>();
  CLI::App* command = app.add_subcommand(
      "image",
      "Writes the FAT volume of an allocation-table dump as a plain volume image: the data\n"
      "from the boot sector on, the spare bytes of every page removed, up to the volume's size\n"
      "as its boot sector gives it. mtools (mdir -i FILE), fsck.fat, 7-Zip or a loop mount can\n"
      "open the image. With -o - the image goes to standard output. The file appears under its\n"
      "name only when it is complete. A pipe or a character device named as FILE (such as\n"
      "/dev/null) is written into, as standard output is; a folder, a block device or a socket\n"
      "is refused. A dump that ends before the volume does gives the image\n"
      "as far as the dump holds it, a warning and exit status 3. Progress goes to standard\n"
      "error when it is a terminal.");
  command->add_option("DUMP", options->dump, "the flash dump (*.bin)")->required();
  command->add_option("-o,--output", options->output, "the image file, or - for standard output")
      ->required();
  command->add_flag("-q,--quiet", options->quiet, "print neither progress nor the summary");
  command->callback([options] { WriteImage(*options); });
}
