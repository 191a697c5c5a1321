// md4fw list DUMP [--json]: the file list, one line per entry as the window shows it (UTF-8), or
// a JSON array of records.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "DumpVolumeTree.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "TerminalText.h"
#include "TextEncoding.h"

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

// The volume's own tree, when the dump has one that can be read and shares the list's clusters.
struct ListVolume {
  VolumeTree tree;
  std::map<std::uint32_t, int> nodesByCluster;
};

ListVolume ReadListVolume(const DumpImage& image) {
  ListVolume volume;
  if (image.IsDirectoryTable()) {
    return volume;
  }
  volume.tree = ReadDumpVolumeTree(image, {.checkFiles = false});
  if (volume.tree.Readable()) {
    volume.nodesByCluster = VolumeNodesByCluster(volume.tree, image.Geometry());
  }
  return volume;
}

void PrintList(const std::string& path, bool json) {
  DumpImage image;
  OpenDump(image, path);
  const Console& console = CurrentConsole();
  if (json) {
    const ListVolume volume = ReadListVolume(image);
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < image.Entries().size(); ++i) {
      const DumpEntry& entry = image.Entries()[i];
      records.push_back(RecordOf(entry, image.MeasureEntry(i)));
      const auto node = volume.nodesByCluster.find(entry.firstCluster);
      if (node != volume.nodesByCluster.end()) {
        records.back()["volumePath"] = PathOf(volume.tree, static_cast<std::size_t>(node->second));
      }
    }
    const std::string text = records.dump(2);
    console.out << (console.outIsTerminal ? TerminalJson(text) : text) << '\n';
    return;
  }
  for (const DumpEntry& entry : image.Entries()) {
    console.out << ShownText(entry.LineText(), console.outIsTerminal) << '\n';
  }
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
      "dump holds. An allocation-table entry whose run starts a file or folder of the volume's\n"
      "own directory tree also gets its volumePath (see md4fw tree).");
  command->add_option("DUMP", *path, "the flash dump (*.bin)")->required();
  command->add_flag("--json", *json, "print JSON records instead of the list lines");
  command->callback([path, json] { PrintList(*path, *json); });
}
