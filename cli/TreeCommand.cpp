// md4fw tree DUMP [--json] [--deleted]: the volume's own folders and files, each with its size,
// its first cluster and the list positions of the entries that start there, then what the list
// and the tree do not share.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "DumpVolumeTree.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "QorSysLib.h"
#include "TerminalText.h"
#include "TextEncoding.h"
#include "VolumeCommands.h"

namespace {

// Filled in by the command-line parser, through a shared_ptr, before the callback runs PrintTree.
struct TreeOptions {
  std::string path;
  bool json = false;
  bool deleted = false;
};

std::string ClusterText(std::uint32_t cluster) {
  return HexText64(cluster, 6);
}

// Comma-joined list positions, such as {3, 7} giving "3,7". An empty list gives "-", so the LIST
// column is never blank.
std::string PositionsText(const std::vector<int>& positions) {
  std::string text;
  for (const int position : positions) {
    if (!text.empty()) {
      text += ',';
    }
    text += std::to_string(position);
  }
  return text.empty() ? "-" : text;
}

// Pads on the left only. Text longer than width is kept whole and pushes the later columns along;
// "12,15" in a width of 4 stays five characters.
std::string RightAligned(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// ISO-like local time without a zone. A missing timestamp gives "", so JSON still carries a string
// for "modified".
std::string TimeText(const std::optional<FatTimestamp>& stamp) {
  if (!stamp) {
    return "";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", stamp->year, stamp->month,
                stamp->day, stamp->hour, stamp->minute, stamp->second);
  return text;
}

// Why the list positions are missing: the list's clusters are not the volume's.
std::string NotJoinedText(const VolumeTree& tree, const DumpImage& image) {
  // Names both geometries, so a reader can see which of cluster size or data start differs.
  return "The list and the volume do not share clusters, so they are not joined: the volume's "
         "clusters are " +
         std::to_string(tree.volume.clusterSize) + " bytes with cluster 0 at volume offset " +
         std::to_string(tree.volume.ClusterOffset(0)) + ", the list's " +
         std::to_string(ClusterSize) + " bytes with cluster 0 at " +
         std::to_string(image.Geometry().DataAreaStart) + ".";
}

// Each line is built from the columns SIZE, CLUSTER, LIST and PATH. A folder shows <DIR> in place
// of its size.
void PrintText(const VolumeTree& tree, const VolumeListJoin& join, const DumpImage& image) {
  std::ostream& out = CurrentConsole().out;
  out << "      SIZE  CLUSTER  LIST  PATH\n";
  // join.positions runs parallel to tree.nodes: index i of one belongs to index i of the other.
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    out << RightAligned(node.directory ? "<DIR>" : std::to_string(node.size), 10) << "  "
        << RightAligned(ClusterText(node.firstCluster), 7) << "  "
        << RightAligned(PositionsText(join.positions[i]), 4) << "  "
        << PrintableText(PathOf(tree, i)) << (node.deleted ? "  (deleted)" : "") << '\n';
  }
  // Without a join the positions are empty, and the two mismatch lists are left out, since they
  // would say nothing. The explanation is printed instead.
  if (!join.joined) {
    out << "\n" << NotJoinedText(tree, image) << '\n';
    return;
  }
  out << "\nList entries no directory entry points at: " << join.orphanPositions.size() << '\n';
  for (const int position : join.orphanPositions) {
    // List positions count from 1, while Entries() counts from 0.
    const DumpEntry& entry = image.Entries()[static_cast<std::size_t>(position - 1)];
    out << RightAligned(std::to_string(position), 6) << "  "
        << PrintableText(Windows1252ToUtf8(entry.LineText())) << '\n';
  }
  out << "Directory entries whose first cluster starts no list entry: " << join.unlistedNodes.size()
      << '\n';
  for (const int index : join.unlistedNodes) {
    const VolumeNode& node = tree.nodes[static_cast<std::size_t>(index)];
    out << "  " << ClusterText(node.firstCluster) << "  "
        << PrintableText(PathOf(tree, static_cast<std::size_t>(index))) << '\n';
  }
}

// Writes the same content as PrintText. The orphan and unlisted arrays are always written, empty
// or not, and listJoined tells whether they mean anything. ordered_json keeps the keys in the
// order they are inserted here.
void PrintJson(const VolumeTree& tree, const VolumeListJoin& join, const DumpImage& image) {
  using Json = nlohmann::ordered_json;
  Json document;
  document["clusterSize"] = tree.volume.clusterSize;
  document["clusters"] = tree.volume.clusterCount;
  document["rootCluster"] = tree.volume.rootCluster;
  document["listJoined"] = join.joined;
  Json& entries = document["entries"] = Json::array();
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    entries.push_back({{"path", PathOf(tree, i)},
                       {"name", node.name},
                       {"shortName", node.shortName},
                       {"directory", node.directory},
                       {"deleted", node.deleted},
                       {"attributes", node.attributes},
                       {"size", node.size},
                       {"firstCluster", node.firstCluster},
                       {"modified", TimeText(node.modified)},
                       {"listPositions", join.positions[i]}});
  }
  Json& orphans = document["orphanListEntries"] = Json::array();
  for (const int position : join.orphanPositions) {
    const DumpEntry& entry = image.Entries()[static_cast<std::size_t>(position - 1)];
    orphans.push_back({{"position", position},
                       {"firstCluster", entry.firstCluster},
                       {"line", Windows1252ToUtf8(entry.LineText())}});
  }
  Json& unlisted = document["unlistedEntries"] = Json::array();
  for (const int index : join.unlistedNodes) {
    const VolumeNode& node = tree.nodes[static_cast<std::size_t>(index)];
    unlisted.push_back({{"path", PathOf(tree, static_cast<std::size_t>(index))},
                        {"firstCluster", node.firstCluster}});
  }
  // Names from a damaged volume may hold any code unit; they are replaced, never an error.
  const Console& console = CurrentConsole();
  // Uses an indent of 2 and leaves ensure_ascii off, so non-ASCII stays raw UTF-8. Raw UTF-8 could
  // carry C1 or bidi controls, so TerminalJson escapes them when output goes to a terminal. The
  // replace handler writes U+FFFD for invalid UTF-8 instead of throwing.
  const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
  console.out << (console.outIsTerminal ? TerminalJson(text) : text) << '\n';
}

// The order is fixed: open, read the tree (which throws when there is none), join, print, flush,
// then warn.
void PrintTree(const TreeOptions& options) {
  DumpImage image;
  OpenDump(image, options.path);
  const VolumeTree tree =
      ReadVolumeTreeOrFail(image, options.path, {.includeDeleted = options.deleted});
  const VolumeListJoin join = JoinVolumeTree(tree, image.Entries(), image.Geometry());
  if (options.json) {
    PrintJson(tree, join, image);
  } else {
    PrintText(tree, join, image);
  }
  // Flushes standard output before the warnings go to standard error, so on a shared terminal the
  // listing comes first.
  CurrentConsole().out.flush();
  // Marks the run as cut short when there are any problems, which gives exit status 3.
  WarnVolumeProblems(tree);
}

}  // namespace

// The options live in a shared_ptr captured by the callback, because the parser writes into them
// after this function has returned.
void RegisterTreeCommand(CLI::App& app) {
  auto options = std::make_shared<TreeOptions>();
  CLI::App* command = app.add_subcommand(
      "tree",
      "Reads the FAT32 volume of an allocation-table dump by its own directories, from the root\n"
      "cluster along the cluster chains of its allocation table, and prints one line per folder\n"
      "and file: its size, its first cluster (hexadecimal, as the list shows it), the list\n"
      "positions of the entries whose run starts at that cluster, and its path (folders end in\n"
      "'/', long names as stored, control and bidirectional-override characters shown as '?').\n"
      "Then the mismatches both ways: list entries no directory entry points at, and directory\n"
      "entries whose first cluster starts no list entry. When the volume's cluster size or data\n"
      "start differ from the list's, the two share no clusters: this is said instead, and no\n"
      "list positions are given. --json prints the same as one JSON document, with names,\n"
      "short names, attributes and modification times. Damage found on the way (a chain that\n"
      "loops or leaves the volume, a broken long name, a file larger than its chain, files\n"
      "whose chains share clusters) is named in a warning and ends the run with exit status 3.");
  command->add_option("DUMP", options->path, "the flash dump (*.bin)")->required();
  command->add_flag("--json", options->json, "print one JSON document instead of the lines");
  command->add_flag("--deleted", options->deleted, "also list deleted entries");
  command->callback([options] { PrintTree(*options); });
}
