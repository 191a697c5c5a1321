// md4fw inject DUMP -o NEW (--path /P | --entry N) FILE [--spare auto|keep|ff] [--bps P.bps]
// [--keep-time] [--quiet]: a new dump with FILE in place of a file of the dump, its written
// pages' spare bytes as --spare says, read back and checked before it takes its name.
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BpsPatch.h"
#include "DumpFile.h"
#include "FileIdentity.h"
#include "FileInjection.h"
#include "FileReplacement.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "WritingCommands.h"

namespace {

// Filled by CLI11 and read by Inject. An empty volumePath with entry 0 means no target was given,
// since --entry accepts only positive numbers. An empty bps means no patch is written.
struct InjectOptions {
  std::string dump;
  std::string output;
  std::string volumePath;
  int entry = 0;
  std::string file;
  std::string spare = "auto";
  std::string bps;
  bool keepTime = false;
  bool quiet = false;
};

// Reads all of FILE into memory. If the read comes up short because the file shrank after its size
// was taken, it fails rather than injecting a truncated file.
std::vector<std::uint8_t> FileContent(const std::string& path) {
  DumpFile file(path);
  std::vector<std::uint8_t> content(static_cast<std::size_t>(file.Size()));
  if (file.ReadAt(content.data(), content.size(), 0) != content.size()) {
    throw CommandError("\"" + path + "\" changed while it was read");
  }
  return content;
}

// The time of the run as a FAT directory entry keeps it: local time, in two-second steps.
FatTimestamp Now() {
  // The tm fields count years from 1900 and months from 0, so 1900 and 1 are added. Seconds are
  // passed on as they are.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// Turns each fault into a message that uses the user's own arguments. needed and available mean
// different things per fault: clusters for NoFreeSpace, entries for NoSuchEntry, bytes for
// EntryTooSmall and NoRoomToGrow. A fault outside the switch falls back to the error's own text.
std::string FaultText(const InjectionError& error, const InjectOptions& options) {
  switch (error.fault) {
    case InjectionFault::OutputIsDump:
      return "\"" + options.output + "\" is the dump itself; choose another name for the new dump";
    case InjectionFault::NoVolume:
      return "\"" + options.dump + "\" holds no FAT volume whose tree can be read; use --entry";
    case InjectionFault::NoSuchPath:
      return "the volume has no file " + error.subject;
    case InjectionFault::NotAFile:
      return error.subject + " is a folder; give a file";
    case InjectionFault::ChainBroken:
      return "the cluster chain of " + error.subject +
             " loops or breaks off; the file cannot be written along it";
    case InjectionFault::NoFreeSpace:
      return "the volume has no room for the file: it needs " + Number(error.needed) +
             " more clusters and " + Number(error.available) + " are free";
    case InjectionFault::NoSuchEntry:
      return "entry " + Number(error.needed) + " does not exist: the list has " +
             Number(error.available) + " entries";
    case InjectionFault::EntryTooSmall:
      return "the file (" + Number(error.needed) + " bytes) is larger than the entry's run (" +
             Number(error.available) + " bytes); a list entry is replaced in place";
    case InjectionFault::NoRoomToGrow:
      return "the dump has no room for the larger record: it grows by " + Number(error.needed) +
             " bytes and the dump holds " + Number(error.available) + " bytes after the last file";
    case InjectionFault::BeyondDump:
      return "\"" + options.dump + "\" is cut short: " + error.what();
    case InjectionFault::TooLarge:
      return "the file (" + Number(error.needed) + " bytes) is too large for a size field";
    case InjectionFault::CheckFailed:
      return std::string(error.what()) + "; no new dump was written";
  }
  return error.what();
}

// Any order other than Linux is named SmartMedia.
std::string OrderText(EccByteOrder order) {
  return order == EccByteOrder::Linux ? "Linux" : "SmartMedia";
}

// What the run found in the spare bytes and did with those of the written pages.
std::string SpareText(const InjectionReport& report, SparePolicy policy) {
  if (policy == SparePolicy::Keep) {
    return "spare bytes: written pages keep their old spare bytes (--spare keep)";
  }
  if (policy == SparePolicy::Ff) {
    return "spare bytes: written pages get spare bytes of 0xFF (--spare ff)";
  }
  // Under auto the counts show how strongly the sample backed the choice, as in "12 of 16 sampled
  // pages that hold data". Any action other than WriteEcc falls through to the keep message.
  const EccDetection& found = report.detection;
  const std::string counts = Number(found.pagesMatching) + " of " + Number(found.pagesChecked) +
                             " sampled pages that hold data";
  if (report.rule.action == SpareRule::Action::WriteEcc) {
    return "spare bytes: Hamming codes found at spare byte " +
           Number(static_cast<std::int64_t>(report.rule.place.spareOffset)) + " in " +
           OrderText(report.rule.place.order) + " order on " + counts +
           "; written pages get new codes";
  }
  return "spare bytes: no Hamming codes found (the best place checked on " + counts +
         "); written pages keep their old spare bytes";
}

// Names the target in the summary: the volume path when --path was given, else "entry N".
std::string WhatText(const InjectOptions& options) {
  return options.volumePath.empty() ? "entry " + Number(options.entry) : options.volumePath;
}

// Runs only after the new dump exists, because that dump is the patch's target and DUMP, read
// through the image's reader, is its source. The patch name is compared with the new dump by file
// identity, so another path to the same file is caught too. Writing the patch over its own target
// would spoil both.
void WritePatchFile(const InjectOptions& options, const DumpImage& image) {
  DumpFile newDump(options.output);
  if (IdentityOfPath(options.bps) == newDump.Identity()) {
    throw CommandError("\"" + options.bps +
                       "\" is the new dump; choose another name for the patch");
  }
  BpsPatchSummary summary;
  {
    ProgressLine progress(options.quiet);
    const DumpReader& reader = image.Reader();
    // The read callback holds the reader by reference; the patch is written within this call,
    // while image is still alive.
    const ByteSource source{image.DumpSize(),
                            [&reader](std::int64_t offset, std::span<std::uint8_t> buffer) {
                              return reader.ReadAt(offset, buffer);
                            },
                            options.dump};
    ReplaceFile(options.bps, [&](const BlockWriter& write) {
      summary = WriteBpsPatch(source, BytesOfFile(newDump, options.output), write,
                              progress.Megabytes("writing the patch"));
    });
  }
  PrintSummary(options.quiet,
               "patch of " + Number(summary.patchSize) + " bytes written to " + options.bps);
}

// Checks that need no file come first. Then the dump is opened, the --bps name is checked against
// it, FILE is loaded and the injection runs. The patch comes last, as it needs the finished new
// dump.
void Inject(const InjectOptions& options) {
  // CLI11 rejects giving both --path and --entry; this catches giving neither.
  if (options.volumePath.empty() && options.entry == 0) {
    throw CLI::ValidationError("give the file to replace: --path /VOLUME/PATH or --entry N");
  }
  const std::optional<SparePolicy> spare = SparePolicyNamed(options.spare);
  if (!spare) {
    throw CLI::ValidationError("--spare", "\"" + options.spare + "\" is not auto, keep or ff");
  }
  // A name such as "out/" has an empty filename part, so it names a folder.
  if (std::filesystem::path(options.output).filename().empty()) {
    throw CommandError("\"" + options.output + "\" names a folder; give the new dump's name");
  }
  DumpImage image;
  OpenDump(image, options.dump);
  // Checked before any writing, so a patch cannot overwrite the dump it is made from.
  if (!options.bps.empty() && IdentityOfPath(options.bps) == image.DumpIdentity()) {
    throw CommandError("\"" + options.bps +
                       "\" is the dump itself; choose another name for the patch");
  }
  const std::vector<std::uint8_t> content = FileContent(options.file);
  // Under --keep-time, modified stays empty and the directory entry keeps its time; otherwise it
  // gets the run's time.
  InjectionRequest request{
      .target = {options.volumePath, options.entry},
      .content = content,
      .spare = *spare,
      .modified = options.keepTime ? std::nullopt : std::optional<FatTimestamp>(Now()),
  };
  InjectionReport report;
  // Only InjectionError is translated here; other exceptions go up to RunMd4fw unchanged. The
  // progress line lives inside the try, so it is closed before the spare-byte line prints.
  try {
    ProgressLine progress(options.quiet);
    report = InjectFile(image, request, options.output, progress.Megabytes("writing the new dump"));
  } catch (const InjectionError& error) {
    throw CommandError(FaultText(error, options));
  }
  Console& console = CurrentConsole();
  // The spare-byte line is silenced by --quiet just as the summary is.
  if (!options.quiet) {
    console.out << SpareText(report, *spare) << '\n';
  }
  std::string summary = WhatText(options) + " replaced (" + Number(report.oldSize) + " -> " +
                        Number(report.newSize) + " bytes), " + Number(report.pagesWritten) +
                        " pages written";
  // Cluster counts and the FSInfo note apply only to --path, where the volume's own tables change.
  if (!options.volumePath.empty()) {
    summary += ", " + Number(report.clustersTaken) + " clusters taken, " +
               Number(report.clustersFreed) + " freed" +
               (report.fsInfoUpdated ? ", FSInfo updated" : "");
  }
  PrintSummary(options.quiet, summary + "; new dump checked and written to " + options.output);
  if (!options.bps.empty()) {
    WritePatchFile(options, image);
  }
}

}  // namespace

// The options sit in a shared_ptr so that the callback CLI11 stores keeps them alive after this
// function returns; the options below bind straight to its fields.
void RegisterInjectCommand(CLI::App& app) {
  auto options = std::make_shared<InjectOptions>();
  CLI::App* command = app.add_subcommand(
      "inject",
      "Writes a new dump with FILE in place of a file of DUMP; DUMP itself is only read.\n"
      "--path replaces a file of the volume's own tree (an allocation-table dump): a smaller\n"
      "file frees the clusters it no longer needs, a larger one takes the lowest free clusters,\n"
      "in every copy of the allocation table; the directory entry gets the new size and the\n"
      "time of the run (or keeps its time with --keep-time) and keeps its long name; FSInfo's\n"
      "free count and hint follow. --entry N replaces entry N of the list: in an\n"
      "allocation-table dump its run takes FILE in place (the same size or smaller; the rest of\n"
      "the run stays); in a directory-table dump the record takes FILE's size and the data of\n"
      "the records after it move with it. Pages nothing wrote keep every byte. Written pages\n"
      "get their spare bytes as --spare says: keep (as they were), ff (0xFF), or auto (the\n"
      "default): Hamming codes (3 bytes per 256) where the dump carries them, in the same place\n"
      "and byte order, else as they were; the run says which. The new dump is read back and\n"
      "checked (FILE reads back, every other file is unchanged, the tables and chains are\n"
      "sound) and appears under its name only then. -o may not name DUMP. --bps also writes a\n"
      "BPS patch from DUMP to NEW.");
  command->add_option("DUMP", options->dump, "the flash dump (*.bin), only read")->required();
  command->add_option("FILE", options->file, "the new content")->required();
  command->add_option("-o,--output", options->output, "the new dump")->required();
  CLI::Option* path = command->add_option("--path", options->volumePath,
                                          "a file of the volume's tree: /FOLDER/NAME");
  CLI::Option* entry =
      command->add_option("--entry", options->entry, "entry N of the list (its position, from 1)")
          ->check(CLI::PositiveNumber);
  // With --path and --entry excluding each other, a request names at most one target.
  path->excludes(entry);
  // capture_default_str lets the help text show the default "auto".
  command->add_option("--spare", options->spare, "spare bytes of written pages: auto, keep or ff")
      ->capture_default_str();
  command->add_option("--bps", options->bps, "also write a BPS patch from DUMP to NEW");
  command->add_flag("--keep-time", options->keepTime,
                    "keep the directory entry's modification time");
  command->add_flag("-q,--quiet", options->quiet, "print neither progress nor the summary");
  command->callback([options] { Inject(*options); });
}
