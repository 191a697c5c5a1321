/*
 * Reads the FAT volume inside an allocation-table dump for the commands, and words its failures
 * and damage as messages. ReadVolumeTreeOrFail first refuses directory-table dumps, then turns an
 * unreadable tree into a CommandError using FaultText. WarnVolumeProblems prints one warning per
 * problem through ProblemText and ChainEndText, then marks the console cut short. PrintableText
 * makes every name and path shown here fit for a terminal.
 */
#include "VolumeCommands.h"

#include <ostream>

#include "Console.h"
#include "DumpVolumeTree.h"
#include "QorSysLib.h"

namespace {

// How a cluster chain that stops at a fault goes on, for "<the chain> <this>".
std::string ChainEndText(ChainEnd end, std::uint32_t value) {
  // Ended and Limit fall through to the plain "ends".
  const std::string cluster = std::to_string(value);
  switch (end) {
    case ChainEnd::Loop:
      return "loops back to cluster " + cluster;
    case ChainEnd::Free:
      return "runs into a free entry after cluster " + cluster;
    case ChainEnd::Bad:
      return "runs into a bad cluster after cluster " + cluster;
    case ChainEnd::PastEnd:
      return "reaches cluster " + cluster + ", which the volume does not have";
    case ChainEnd::Unreadable:
      return "leaves the dump: it ends before the table entry of cluster " + cluster;
    case ChainEnd::Ended:
    case ChainEnd::Limit:
      break;
  }
  return "ends";
}

// FaultText is called only for a tree that is not readable, so None gives "".
std::string FaultText(const VolumeTree& tree, const BootSector& boot) {
  const FatVolume& v = tree.volume;
  const std::string root = "the root cluster " + std::to_string(v.rootCluster);
  switch (tree.fault) {
    case FatVolumeFault::BadSectorSize:
      return "its boot sector gives " + std::to_string(boot.BytesPerSector) +
             " bytes per sector, so it describes no FAT32 volume";
    case FatVolumeFault::BadClusterSize:
      return "its boot sector gives " + std::to_string(boot.SectorsPerCluster) +
             " sectors per cluster, so it describes no FAT32 volume";
    case FatVolumeFault::NoAllocationTable:
      return "its boot sector gives no allocation table";
    case FatVolumeFault::NotFat32:
      return "its boot sector describes a FAT12 or FAT16 volume, not FAT32";
    case FatVolumeFault::NoDataArea:
      return "its boot sector gives a volume that ends before its first cluster";
    case FatVolumeFault::RootOutsideVolume:
      // With no clusters, the range "2 to 1" would make no sense, so it is left out.
      if (v.clusterCount == 0) {
        return root + " holds no valid directory (the volume has no clusters)";
      }
      // The widening keeps the +1 from wrapping. For example, 1000 clusters gives "2 to 1001".
      return root + " holds no valid directory (the volume's clusters are 2 to " +
             std::to_string(std::int64_t{v.clusterCount} + 1) + ")";
    case FatVolumeFault::RootBeyondDump:
      return root + " lies past the end of the dump";
    case FatVolumeFault::RootNotDirectory:
      return root + " holds no valid directory";
    case FatVolumeFault::None:
      break;
  }
  return "";
}

// Such as " (4096 of 10000 bytes)": how much of a file could be read, out of its stated size.
std::string Bytes(std::int64_t readable, std::int64_t size) {
  return " (" + std::to_string(readable) + " of " + std::to_string(size) + " bytes)";
}

// p.value is a cluster number for most kinds and an entry index for InvalidEntry; ChainEndText
// uses it as the cluster where the chain stopped.
std::string ProblemText(const VolumeTree& tree, const VolumeProblem& p) {
  const std::string cluster = std::to_string(p.value);
  switch (p.kind) {
    case VolumeProblemKind::FolderChainBroken:
      return "the folder's cluster chain " + ChainEndText(p.chainEnd, p.value) +
             "; read up to there";
    case VolumeProblemKind::FolderBeyondDump:
      return "the folder lies partly or wholly past the end of the dump; read up to there";
    case VolumeProblemKind::FolderTooLong:
      return "the folder holds more than " + std::to_string(MaxFolderEntries) +
             " entries; read up to there";
    case VolumeProblemKind::FolderTooDeep:
      return "nested deeper than " + std::to_string(MaxFolderDepth) +
             " folders; its contents are not read";
    case VolumeProblemKind::FolderSeenBefore:
      return "the folder starts at cluster " + cluster +
             ", which was read already as another folder; not read again";
    case VolumeProblemKind::FolderCrossLinked:
      return "the folder's cluster chain runs into cluster " + cluster +
             ", which another folder holds; read up to there";
    case VolumeProblemKind::InvalidEntry:
      return "entry " + cluster + " of the folder is no valid directory entry; read up to there";
    case VolumeProblemKind::LongNameMismatch:
      return "the long name before this entry does not belong to it (its checksum differs); the "
             "short name is used";
    case VolumeProblemKind::LongNameBroken:
      return "the long name before this entry is incomplete or out of order; the short name is "
             "used";
    case VolumeProblemKind::FileChainShort:
      return "cut short: its cluster chain " + ChainEndText(p.chainEnd, p.value) +
             Bytes(p.readable, p.size);
    case VolumeProblemKind::FileBeyondDump:
      return "cut short by the end of the dump" + Bytes(p.readable, p.size);
    case VolumeProblemKind::FileCutByDump:
      return "cut short: the dump ended while it was read, shorter than when it was opened" +
             Bytes(p.readable, p.size);
    case VolumeProblemKind::FileCrossLinked:
      // other is a node index when the file shares its first cluster with a known node; a negative
      // value means only the colliding cluster is known.
      if (p.other >= 0) {
        return "shares clusters with " +
               PrintableText(PathOf(tree, static_cast<std::size_t>(p.other))) +
               " (its chain starts at the same cluster)";
      }
      return "shares clusters with an earlier file or folder: its chain runs into cluster " +
             cluster;
  }
  return "";
}

// The UTF-8 bytes of the bidirectional embedding, override and isolate controls: E2 80 AA to
// E2 80 AE (U+202A to U+202E) and E2 81 A6 to E2 81 A9 (U+2066 to U+2069).
bool IsBidiControl(std::string_view text, std::size_t at) {
  // Needs all three bytes in range; a sequence cut off by the end of the text is not a control.
  if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xE2) {
    return false;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const auto third = static_cast<unsigned char>(text[at + 2]);
  return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

// How many bytes of text at `at` make a character shown as '?'; 0 for any other.
std::size_t ControlLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const bool c1 = byte == 0xC2 && at + 1 < text.size() &&
                  static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[at + 1]) < 0xA0;
  // C0 and DEL are checked first, as single bytes. Next come C1 (two bytes), then bidi (three
  // bytes).
  if (byte < 0x20 || byte == 0x7F) {
    return 1;
  }
  return c1 ? 2 : IsBidiControl(text, at) ? 3 : 0;
}

}  // namespace

// Each control sequence, whatever its length, becomes one '?'. For example, "a" E2 80 AE "b" gives
// "a?b". Every other byte is copied as it stands.
std::string PrintableText(std::string_view utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (const std::size_t length = ControlLength(utf8, i); length > 0) {
      i += length - 1;
      text += '?';
    } else {
      text += utf8[i];
    }
  }
  return text;
}

void RequireVolume(const DumpImage& image, const std::string& path) {
  // A directory-table dump holds no boot sector or FAT to read a tree from.
  if (image.IsDirectoryTable()) {
    throw CommandError("\"" + path +
                       "\" is a directory-table dump (TITAN FILE SYSTEM): it holds no FAT volume");
  }
}

VolumeTree ReadVolumeTreeOrFail(const DumpImage& image, const std::string& path,
                                const VolumeTreeOptions& options) {
  RequireVolume(image, path);
  VolumeTree tree = ReadDumpVolumeTree(image, options);
  // A tree that is readable but damaged passes here; its damage is left to WarnVolumeProblems.
  if (!tree.Readable()) {
    throw CommandError("the volume in \"" + path +
                       "\" has no directory tree to read: " + FaultText(tree, image.Boot()));
  }
  return tree;
}

void WarnVolumeProblems(const VolumeTree& tree, std::span<const VolumeProblem> more) {
  // The total counts both sources, so the closing line sums tree problems and extraction problems.
  const std::size_t count = tree.problems.size() + more.size();
  if (count == 0) {
    return;
  }
  Console& console = CurrentConsole();
  // Tree problems are printed first, then the extra ones, each with its node's path.
  for (const auto& problems : {std::span<const VolumeProblem>(tree.problems), more}) {
    for (const VolumeProblem& problem : problems) {
      console.err << "md4fw: warning: " << PrintableText(PathOf(tree, problem)) << ": "
                  << ProblemText(tree, problem) << '\n';
    }
  }
  console.err << "md4fw: " << count << (count == 1 ? " problem" : " problems")
              << " found in the volume\n";
  console.cutShort = true;
}
