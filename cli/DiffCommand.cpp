// md4fw diff A B [--json] [--pages]: the files two dumps hold side by side (added, removed,
// changed, unchanged) and their bytes page by page, data and spare bytes counted apart. Exit
// status as cmp and diff have it: 0 the same, 1 different, 2 trouble.
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "DumpComparison.h"
#include "FileDigests.h"
#include "Md4fw.h"
#include "OpenDump.h"
#include "QorSysLib.h"
#include "VolumeCommands.h"

namespace {

using Json = nlohmann::ordered_json;

// Filled by CLI11 through the shared pointer that the callback keeps. oldDump is A and newDump is
// B. pages does two things: it asks CompareDumps for the page list, and in JSON it adds the
// "pages" array.
struct DiffOptions {
  std::string oldDump;
  std::string newDump;
  bool json = false;
  bool pages = false;
};

// Gives each of the three kinds the word used both in the text lines and in the JSON "change"
// field. The empty string after the switch is reached only for a value that is none of the three
// enumerators.
constexpr const char* ChangeName(FileChange::Kind kind) {
  switch (kind) {
    case FileChange::Kind::Added:
      return "added";
    case FileChange::Kind::Removed:
      return "removed";
    case FileChange::Kind::Changed:
      return "changed";
  }
  return "";
}

// How the files were matched, for people and for --json.
std::pair<const char*, const char*> MatchedBy(const DumpComparison& comparison,
                                              const DumpImage& oldImage,
                                              const DumpImage& newImage) {
  // Matching by volume path wins whenever the comparison reports VolumeTree naming, whatever kind
  // each dump is. Record names need both dumps to be directory tables. Any other pairing, mixed
  // kinds included, falls back to list position and name. The first member is the JSON key and the
  // second completes the text header.
  if (comparison.naming == FileNaming::VolumeTree) {
    return {"volumePath", "by volume path"};
  }
  if (oldImage.IsDirectoryTable() && newImage.IsDirectoryTable()) {
    return {"recordName", "by record name"};
  }
  return {"listPositionAndName", "by list position and name"};
}

std::string OffsetText(std::int64_t offset) {
  return "0x" + HexText64(static_cast<std::uint64_t>(offset), 8);
}

// Both optionals must hold values. PrintText passes only the side that exists: the new side for
// Added, the old side for Removed, and both for Changed.
std::string SideText(const std::optional<std::int64_t>& size,
                     const std::optional<std::uint32_t>& crc) {
  return std::to_string(*size) + " bytes, crc32 " + Crc32Text(*crc);
}

// Pads on the left and never cuts. For example, 42 at width 5 gives "   42", while 123456 at width
// 5 stays "123456" and pushes the later columns right.
std::string RightAligned(std::int64_t value, std::size_t width) {
  const std::string text = std::to_string(value);
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Joins the names with ", ", passing each through PrintableText. An empty list gives an empty
// string, so the BELONGS TO column is then blank.
std::string OwnersText(const std::vector<std::string>& owners) {
  std::string text;
  for (const std::string& owner : owners) {
    text += (text.empty() ? "" : ", ") + PrintableText(owner);
  }
  return text;
}

void PrintText(const DumpComparison& comparison, const DumpImage& oldImage,
               const DumpImage& newImage) {
  std::ostream& out = CurrentConsole().out;
  out << "Files compared " << MatchedBy(comparison, oldImage, newImage).second << ":\n";
  for (const FileChange& change : comparison.changes) {
    out << ChangeName(change.kind) << "  " << PrintableText(change.label) << "  ";
    switch (change.kind) {
      case FileChange::Kind::Added:
        out << SideText(change.newSize, change.newCrc32);
        break;
      case FileChange::Kind::Removed:
        out << SideText(change.oldSize, change.oldCrc32);
        break;
      case FileChange::Kind::Changed:
        out << SideText(change.oldSize, change.oldCrc32) << " -> "
            << SideText(change.newSize, change.newCrc32);
        break;
    }
    out << '\n';
  }
  out << "Unchanged files: " << comparison.unchanged << '\n';
  const RawDifference& raw = comparison.raw;
  // The size line appears only when the sizes differ. Matching sizes need no note, since every
  // byte then has a counterpart.
  if (raw.oldSize != raw.newSize) {
    out << "Sizes: " << raw.oldSize << " bytes against " << raw.newSize
        << " (bytes only one dump holds count as differing)\n";
  }
  out << "Pages differing: " << raw.pages << " (data bytes " << raw.dataBytes << ", spare bytes "
      << raw.spareBytes << ")\n";
  // The table is printed only when the comparison holds page entries. Diff asks CompareDumps for
  // those only with --pages.
  if (comparison.pages.empty()) {
    return;
  }
  out << "\n    OFFSET   DATA  SPARE  BELONGS TO\n";
  for (const PageDifference& page : comparison.pages) {
    out << OffsetText(page.fileOffset) << "  " << RightAligned(page.dataBytes, 5) << "  "
        << RightAligned(page.spareBytes, 5) << "  " << OwnersText(page.owners);
    // B's owners are added only when the page has any. They follow A's owners and are tagged "in
    // B".
    if (!page.newOwners.empty()) {
      out << "  (in B: " << OwnersText(page.newOwners) << ')';
    }
    out << '\n';
  }
}

void PrintJson(const DumpComparison& comparison, const DumpImage& oldImage,
               const DumpImage& newImage, bool pages) {
  Json document;
  // Same() also decides the exit status in Diff, so "same" in the JSON and the status agree.
  document["same"] = comparison.Same();
  document["matchedBy"] = MatchedBy(comparison, oldImage, newImage).first;
  // files is a reference into the document, filled in place. The key is always an array, empty
  // when no file was added, removed or changed.
  Json& files = document["files"] = Json::array();
  for (const FileChange& change : comparison.changes) {
    Json file = {{"change", ChangeName(change.kind)}, {"name", change.label}};
    // Each side's size and CRC are written only when that side has a size. An added file then has
    // only new fields and a removed file only old ones, and the CRC is read whenever the size is
    // there.
    if (change.oldSize) {
      file["oldSize"] = *change.oldSize;
      file["oldCrc32"] = Crc32Text(*change.oldCrc32);
    }
    if (change.newSize) {
      file["newSize"] = *change.newSize;
      file["newCrc32"] = Crc32Text(*change.newCrc32);
    }
    files.push_back(std::move(file));
  }
  document["unchanged"] = comparison.unchanged;
  const RawDifference& raw = comparison.raw;
  document["raw"] = {{"oldSize", raw.oldSize},
                     {"newSize", raw.newSize},
                     {"pages", raw.pages},
                     {"dataBytes", raw.dataBytes},
                     {"spareBytes", raw.spareBytes}};
  // "raw" is always written; "pages" appears only with --pages, matching what CompareDumps was
  // asked to list.
  if (pages) {
    Json& list = document["pages"] = Json::array();
    for (const PageDifference& page : comparison.pages) {
      Json entry = {{"offset", page.fileOffset},
                    {"dataBytes", page.dataBytes},
                    {"spareBytes", page.spareBytes},
                    {"owners", page.owners}};
      if (!page.newOwners.empty()) {
        entry["newOwners"] = page.newOwners;
      }
      list.push_back(std::move(entry));
    }
  }
  // Names from a damaged dump may hold any code unit; they are replaced, never an error.
  CurrentConsole().out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// Both dumps are opened before anything is compared or printed. The status is set only after the
// output is complete.
void Diff(const DiffOptions& options) {
  DumpImage oldImage;
  OpenDump(oldImage, options.oldDump);
  DumpImage newImage;
  OpenDump(newImage, options.newDump);
  const DumpComparison comparison = CompareDumps(oldImage, newImage, {.listPages = options.pages});
  if (options.json) {
    PrintJson(comparison, oldImage, newImage, options.pages);
  } else {
    PrintText(comparison, oldImage, newImage);
  }
  // Flushes the report before the status is recorded, so the printed output is fully handed to the
  // stream by the time the run ends.
  CurrentConsole().out.flush();
  // Records 0 for same and 1 for different. Nothing in this function sets status 2.
  CurrentConsole().status = comparison.Same() ? ExitSame : ExitDifferent;
}

}  // namespace

// The options live in a shared_ptr copied into the callback, so they outlive this function. CLI11
// fills them while parsing, and Diff reads them afterwards.
void RegisterDiffCommand(CLI::App& app) {
  auto options = std::make_shared<DiffOptions>();
  CLI::App* command = app.add_subcommand(
      "diff",
      "Compares two dumps. First their files: matched by the volume's own path when both dumps\n"
      "hold a volume tree that can be read, else by list position and name (directory-table\n"
      "dumps: by record name), each file that was added, removed or changed is named with its\n"
      "old and new size and CRC32, and the unchanged ones are counted. Then the raw bytes, page\n"
      "by page in A's page geometry: how many pages differ, how many of their data bytes and\n"
      "how many of their spare bytes. --pages lists every differing page: its file offset, its\n"
      "differing data and spare bytes, and the list entry or volume file (or region: allocation\n"
      "tables, directory records...) its differing data bytes belong to. --json prints the same\n"
      "as one JSON document.\n"
      "Exit status, as cmp and diff have it (unlike md4fw's other commands): 0 the dumps are\n"
      "the same, 1 they differ, 2 trouble (a dump that cannot be read, a usage error).");
  // A and B are positional and both required, so a missing dump is a usage error from CLI11.
  command->add_option("A", options->oldDump, "the first (old) dump")->required();
  command->add_option("B", options->newDump, "the second (new) dump")->required();
  command->add_flag("--json", options->json, "print one JSON document instead of the lines");
  command->add_flag("--pages", options->pages, "list every page that differs");
  command->callback([options] { Diff(*options); });
}
