// md4fw list DUMP [--json]: the file list, one line per entry as the window shows it (UTF-8), or
// a JSON array of records.
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "DumpVolumeTree.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "TerminalText.h"
#include "TextEncoding.h"
#include "VolumePieces.h"

namespace {

nlohmann::ordered_json RecordOf(const DumpEntry& entry, const EntryExtent& extent) {
  nlohmann::ordered_json record;
  record["position"] = entry.position;
  if (entry.kind == DumpKind::AllocationTable) {
    record["firstCluster"] = entry.firstCluster;
    record["offset"] = entry.fileOffset;
  } else {
    record["offset"] = entry.fileOffset;
    record["size"] = entry.size;
  }
  record["name"] = Windows1252ToUtf8(entry.name);
  record["line"] = Windows1252ToUtf8(entry.LineText());
  record["complete"] = extent.Complete();
  record["available"] = extent.available;
  return record;
}

// Where the entry's run lies in the volume's own tree: the file or folder, which of its pieces,
// and a file's size. A run that is one piece of several is not the whole file, so it is not
// complete, whatever the dump holds of it.
void AddVolumePiece(nlohmann::ordered_json& record, const VolumeTree& tree,
                    const VolumePiece& piece) {
  if (!piece.Found()) {
    return;
  }
  const VolumeNode& node = tree.nodes[static_cast<std::size_t>(piece.node)];
  record["volumePath"] = PathOf(tree, static_cast<std::size_t>(piece.node));
  record["piece"] = piece.piece;
  record["pieces"] = piece.pieces;
  if (!node.directory) {
    record["volumeSize"] = node.size;
  }
  if (piece.pieces > 1) {
    record["complete"] = false;
  }
}

// The volume's tree, when one can be read (none for a directory table).
VolumeTree TreeOf(const DumpImage& image) {
  if (image.IsDirectoryTable()) {
    VolumeTree none;
    none.fault = FatVolumeFault::NoAllocationTable;
    return none;
  }
  return ReadDumpVolumeTree(image, {.checkFiles = false});
}

// A warning that counts the entries the dump holds only in part. True when there are any.
bool WarnAboutCutEntries(std::size_t cut, std::size_t total) {
  if (cut == 0) {
    return false;
  }
  CurrentConsole().err << "md4fw: warning: " << cut << " of " << total
                       << (total == 1 ? " entry" : " entries")
                       << " cut short by the end of the dump (see list --json)\n";
  return true;
}

void PrintList(const std::string& path, bool json) {
  DumpImage image;
  OpenDump(image, path);
  Console& console = CurrentConsole();
  const std::size_t count = image.Entries().size();
  std::size_t cut = 0;
  if (json) {
    const VolumeTree tree = TreeOf(image);
    const std::vector<VolumePiece> pieces = FindVolumePieces(image, tree);
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < count; ++i) {
      const EntryExtent extent = image.MeasureEntry(i);
      cut += extent.Complete() ? 0 : 1;
      records.push_back(RecordOf(image.Entries()[i], extent));
      AddVolumePiece(records.back(), tree, pieces[i]);
    }
    const std::string text = records.dump(2);
    console.out << (console.outIsTerminal ? TerminalJson(text) : text) << '\n';
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      console.out << ShownText(image.Entries()[i].LineText(), console.outIsTerminal) << '\n';
      cut += image.MeasureEntry(i).Complete() ? 0 : 1;
    }
  }
  console.out.flush();
  if (!console.out) {
    return;  // the reader went away or the output failed: that ends the run, not the list
  }
  console.cutShort = WarnAboutCutEntries(cut, count);
}

}  // namespace

void RegisterListCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(
      "list",
      "Prints the file list exactly as the window shows it, one entry per line (UTF-8):\n"
      "  allocation table: [ first cluster - file offset ] - name\n"
      "  directory table:  [ file offset - size ] name\n"
      "Written to a terminal, control characters in names show as '?'.\n"
      "With --json, prints an array of records {position, firstCluster, offset, name, line,\n"
      "complete, available} or {position, offset, size, name, line, complete, available};\n"
      "offsets and sizes are decimal numbers there. \"complete\" is false for an entry the dump\n"
      "holds only in part (a dump cut short), and \"available\" gives the bytes of the entry the\n"
      "dump holds. An allocation-table entry whose run lies in a file or folder of the volume's\n"
      "own directory tree also gets its volumePath (see md4fw tree), piece and pieces (a\n"
      "fragmented file is stored in several runs: piece 2 of 3 is the second), and for a file\n"
      "its volumeSize; a run that is one piece of several is never \"complete\" (md4fw extract\n"
      "--tree writes the whole file).\n"
      "A dump that holds some entries only in part ends with a warning that counts them, and\n"
      "the exit status is 3.");
  command->add_option("DUMP", *path, "the flash dump (*.bin)")->required();
  command->add_flag("--json", *json, "print JSON records instead of the list lines");
  command->callback([path, json] { PrintList(*path, *json); });
}
