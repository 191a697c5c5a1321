// md4fw extract DUMP -o DIR [--flat] [--entry N ...] [--quiet]: saves every entry, or the chosen
// ones, into DIR, rebuilding the volume's Dir_<n> folders unless --flat.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DumpVolumeTree.h"
#include "Extraction.h"
#include "Md4fw.h"
#include "NumberOptions.h"
#include "OpenDump.h"
#include "TerminalText.h"
#include "VolumeCommands.h"
#include "VolumePieces.h"
#include "WritingCommands.h"

namespace {

// tree sends the run to ExtractVolumeTreeCommand, which ignores the other options. positions holds
// 1-based list positions in the order given, after HexListPosition has read each one as decimal or
// 0x hex.
struct ExtractOptions {
  std::string dump;
  std::string folder;
  bool flat = false;
  bool quiet = false;
  bool tree = false;
  std::vector<int> positions;
};

// Turns --entry positions into 0-based list indexes. With no --entry, every index from 0 to
// count-1 is returned in order. Otherwise the order given is kept and repeats are dropped: with 5
// entries, --entry 3 --entry 1 --entry 3 gives {2, 0}.
std::vector<std::size_t> ChosenIndexes(const ExtractOptions& options, const DumpImage& image) {
  const std::size_t count = image.Entries().size();
  std::vector<std::size_t> indexes;
  if (options.positions.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      indexes.push_back(i);
    }
    return indexes;
  }
  for (const int position : options.positions) {
    // A position of 0 becomes the largest size_t here, so the range check below rejects it like
    // any position past the end.
    const auto index = static_cast<std::size_t>(position - 1);
    if (index >= count) {
      throw CommandError("entry " + std::to_string(position) + " does not exist: the list of \"" +
                         options.dump + "\" has " + std::to_string(count) + " entries");
    }
    // A repeated position is skipped, so no entry is written twice in one run.
    if (std::find(indexes.begin(), indexes.end(), index) == indexes.end()) {
      indexes.push_back(index);
    }
  }
  return indexes;
}

// What an entry's warning says is missing.
std::string MissingText(const ExtractedFile& file, DumpKind kind) {
  // The checks run in a fixed order: a dump that shrank while being read comes first, then a
  // directory-table dump that ends inside its record, and HeldText covers every other case.
  const EntryExtent& extent = file.extent;
  if (extent.dumpShrank) {
    return "the dump ended while it was read, shorter than when it was opened (" +
           std::to_string(extent.available) + " of " + std::to_string(extent.promised) +
           " bytes were there)";
  }
  if (extent.promiseOpen && kind == DumpKind::DirectoryTable) {
    return "the dump ends inside its directory record (" + std::to_string(extent.available) +
           " bytes of it are there)";
  }
  return HeldText(extent);
}

// A note for every extracted entry that is one piece of a fragmented file of the volume: the
// file is whole only in extract --tree. Nothing is damaged, so the status stays.
void NoteVolumePieces(const std::vector<ExtractedFile>& written, const DumpImage& image) {
  // Directory-table images have no FAT volume to be fragmented in, so no tree is read.
  if (image.IsDirectoryTable()) {
    return;
  }
  // The tree is read here only to find which entries are pieces of a volume file, and files are
  // not checked.
  const VolumeTree tree = ReadDumpVolumeTree(image, {.checkFiles = false});
  const std::vector<VolumePiece> pieces = FindVolumePieces(image, tree);
  Console& console = CurrentConsole();
  for (const ExtractedFile& file : written) {
    // pieces is indexed like the dump's list, so an entry's list index selects its piece.
    const VolumePiece& piece = pieces[file.index];
    // Entries with no piece found, and files stored in a single run, need no note.
    if (!piece.Found() || piece.pieces < 2) {
      continue;
    }
    const VolumeNode& node = tree.nodes[static_cast<std::size_t>(piece.node)];
    const DumpEntry& entry = image.Entries()[file.index];
    console.err << "md4fw: note: entry " << entry.position << " \""
                << ShownText(entry.name, console.errIsTerminal) << "\" is piece " << piece.piece
                << " of " << piece.pieces << " of "
                << PrintableText(PathOf(tree, static_cast<std::size_t>(piece.node)));
    // The size is shown only for a file, since for a folder the node's size is not printed.
    if (!node.directory) {
      console.err << " (" << node.size << " bytes)";
    }
    console.err << "; md4fw extract --tree writes the whole "
                << (node.directory ? "folder" : "file") << '\n';
  }
}

// A warning for every region of the dump and every entry that the dump does not hold in full,
// then the count of those entries. True when there was any.
bool WarnAboutCutParts(const std::vector<ExtractedFile>& written, const DumpImage& image) {
  // Writes the cut regions first, then each cut entry, then one count line. The result feeds
  // console.cutShort, which the help text ties to exit status 3.
  Console& console = CurrentConsole();
  const std::vector<DumpRegion> regions = CutRegions(image);
  for (const DumpRegion& region : regions) {
    console.err << "md4fw: warning: " << CutRegionText(region, image.DumpSize()) << '\n';
  }
  std::size_t cut = 0;
  for (const ExtractedFile& file : written) {
    if (file.extent.Complete()) {
      continue;
    }
    ++cut;
    const DumpEntry& entry = image.Entries()[file.index];
    console.err << "md4fw: warning: entry " << entry.position << " \""
                << ShownText(entry.name, console.errIsTerminal)
                << "\" is cut short: " << MissingText(file, image.Kind()) << '\n';
  }
  if (cut > 0) {
    // The count is out of the entries written this run, for example "2 of 5 entries", with the
    // singular when only one was written.
    console.err << "md4fw: " << cut << " of " << written.size()
                << (written.size() == 1 ? " entry" : " entries")
                << " cut short by the end of the dump\n";
  }
  // A cut region alone is enough to return true, even when every entry written is complete.
  return cut > 0 || !regions.empty();
}

// The steps run in order: open the dump, choose the entries, create the folder, extract, then
// write notes and warnings, then the summary.
void Extract(const ExtractOptions& options) {
  DumpImage image;
  OpenDump(image, options.dump);
  // The entries are chosen before CreateOutputFolder, so an invalid --entry fails before the
  // output folder is created.
  const std::vector<std::size_t> indexes = ChosenIndexes(options, image);
  CreateOutputFolder(options.folder);

  // Each entry streams to its file: memory stays bounded whatever the entry's size.
  const EntryWriter writeEntry = [&image](std::size_t index, const BlockWriter& write) {
    return image.WriteEntry(index, write);
  };
  std::vector<ExtractedFile> written;
  {
    // The block ends the ProgressLine's lifetime before any note or warning is written to standard
    // error.
    ProgressLine progress(options.quiet);
    written = ExtractEntries(options.folder, image.DumpIdentity(), image.Entries(), indexes,
                             image.Kind(), options.flat, writeEntry, progress.Files());
  }
  Console& console = CurrentConsole();
  // The same label, list position and shown name, is built here and for refusals below, so one
  // entry reads alike in every message.
  NoteKeptDump(written, options.folder, [&](const ExtractedFile& file) {
    const DumpEntry& entry = image.Entries()[file.index];
    return "entry " + std::to_string(entry.position) + " \"" +
           ShownText(entry.name, console.errIsTerminal) + "\"";
  });
  NoteVolumePieces(written, image);
  // Set from the cut-short check, which the help text ties to exit status 3 for a dump cut short.
  console.cutShort = WarnAboutCutParts(written, image);
  WarnAboutRefusals(written, {}, options.folder, [&](const ExtractedFile& file) {
    const DumpEntry& entry = image.Entries()[file.index];
    return "entry " + std::to_string(entry.position) + " \"" +
           ShownText(entry.name, console.errIsTerminal) + "\"";
  });
  // --quiet suppresses only the summary here; the notes and warnings above are written either way.
  PrintSummary(options.quiet, FilesText(written) + " extracted into " + options.folder);
}

}  // namespace

void RegisterExtractCommand(CLI::App& app) {
  auto options = std::make_shared<ExtractOptions>();
  CLI::App* command = app.add_subcommand(
      "extract",
      "Saves the entries of the dump into DIR (created when missing), each under its list name\n"
      "made safe for the file system. For an allocation-table image the volume's folders are\n"
      "rebuilt: the entry at each directory position opens a folder Dir_<n> in DIR, which takes\n"
      "it and the entries after it up to the next directory position; the first 36 go into DIR\n"
      "itself. --flat puts every file into DIR (directory-table images are always flat).\n"
      "Files left by an earlier run are replaced; two entries of one run with the same name both\n"
      "survive, the later one as \"name (2).ext\". Nothing is ever written outside DIR, and the\n"
      "dump itself is never replaced: an entry whose name is the dump is saved as \"name "
      "(2).ext\".\n"
      "Each file appears under its name only once it is complete; an interruption (Ctrl+C,\n"
      "SIGTERM, SIGHUP) keeps the files completed and removes the one in progress.\n"
      "An entry the dump holds only in part (a dump cut short) is saved with the bytes there are\n"
      "and named in a warning, as is every region of the volume the dump ends before; the exit\n"
      "status is then 3.\n"
      "On a target that folds case (exFAT, vfat, NTFS) names that differ only in case are one\n"
      "name: the later file or folder takes the numbered name there too. A name the target\n"
      "refuses is tried again with <>:\"/\\|?* and trailing dots and spaces turned to _; a file\n"
      "whose name is refused even so is skipped with a warning, and the exit status is 3.\n"
      "An entry whose run is one piece of a fragmented file of the volume (see list --json) is\n"
      "saved as that run, with a note that names the file; --tree writes the whole file.\n"
      "--tree writes instead the FAT volume's own folders and files under their long names,\n"
      "each file with the size and modification time of its directory entry; damage found on\n"
      "the way is named in a warning and ends the run with exit status 3.\n"
      "Progress goes to standard error when it is a terminal.");
  command->add_option("DUMP", options->dump, "the flash dump (*.bin)")->required();
  command->add_option("-o,--output", options->folder, "the folder to extract into")->required();
  command->add_flag("--flat", options->flat, "ignore the folder structure: everything into DIR");
  command
      ->add_option("--entry", options->positions,
                   "extract only entry N (its position in the list, from 1; decimal, or "
                   "hexadecimal with 0x as the list shows it); repeatable")
      ->transform(HexListPosition());
  command->add_flag("-q,--quiet", options->quiet, "print neither progress nor the summary");
  // --tree cannot be combined with --flat or --entry, because the tree path takes only the dump,
  // the folder and --quiet.
  command
      ->add_flag("--tree", options->tree,
                 "write the volume's own folders and long names instead of the list entries")
      ->excludes("--flat")
      ->excludes("--entry");
  command->callback([options] {
    if (options->tree) {
      ExtractVolumeTreeCommand(options->dump, options->folder, options->quiet);
    } else {
      Extract(*options);
    }
  });
}
