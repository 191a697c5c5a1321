/*
 * Reopens a newly written dump and compares it with the dump it came from, throwing at the first
 * check that fails. For a file inside a volume, CheckVolume reads the volume tree of both dumps
 * and matches their live nodes by path. The target must read back as the request's bytes, and
 * every other node must keep its size, first cluster and bytes. No volume problem may appear that
 * the old tree lacked, the target's chain must end at exactly the clusters its size needs, and the
 * table copies must still agree if they agreed before. For an entry of the dump's own list,
 * CheckEntries loads each entry from both dumps and compares the bytes.
 */
#include "InjectionChecks.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ClusterChain.h"
#include "DumpVolumeTree.h"
#include "EntryAssembly.h"
#include "MemoryStream.h"

namespace {

// Puts the check's name both in the message and as the error's subject; being noreturn lets
// callers go on as if the check passed, such as dereferencing target after the find at 105.
[[noreturn]] void Fail(const char* check, const std::string& what) {
  throw InjectionError(InjectionFault::CheckFailed,
                       std::string("the new dump failed the check ") + check + ": " + what, check);
}

// Rounds up to whole clusters: with 4096-byte clusters, 5000 bytes give (5000 + 4095) / 4096 = 2,
// and 0 bytes give 0.
std::size_t ClustersFor(std::int64_t size, const FatVolume& volume) {
  return static_cast<std::size_t>((size + volume.clusterSize - 1) / volume.clusterSize);
}

// The bytes of a file along its chain, a cluster at a time, handed to take; false when the
// chain or the dump ends before size bytes.
template <typename Take>
bool ReadFile(VolumeBytes& bytes, const FatVolume& volume, const VolumeNode& node, Take&& take) {
  const std::int64_t size = node.size;
  const ClusterChain chain =
      FollowChain(bytes, volume, node.firstCluster, ClustersFor(size, volume));
  if (chain.clusters.size() < ClustersFor(size, volume)) {
    return false;
  }
  std::vector<std::uint8_t> cluster(static_cast<std::size_t>(volume.clusterSize));
  std::int64_t done = 0;
  for (const std::uint32_t each : chain.clusters) {
    // Only the last cluster is read short: for 5000 bytes in 4096-byte clusters, the pieces are
    // 4096 and then 904.
    const auto want = static_cast<std::size_t>(std::min(volume.clusterSize, size - done));
    std::span<std::uint8_t> piece(cluster.data(), want);
    if (bytes.Read(volume.ClusterOffset(each), piece) < want) {
      return false;
    }
    take(done, std::span<const std::uint8_t>(piece));
    done += static_cast<std::int64_t>(want);
  }
  return true;
}

// When the read stops early, whole is false and content holds only the pieces read so far, so
// callers compare both.
std::vector<std::uint8_t> FileBytes(VolumeBytes& bytes, const FatVolume& volume,
                                    const VolumeNode& node, bool& whole) {
  std::vector<std::uint8_t> content;
  content.reserve(node.size);
  whole = ReadFile(bytes, volume, node, [&](std::int64_t, std::span<const std::uint8_t> piece) {
    content.insert(content.end(), piece.begin(), piece.end());
  });
  return content;
}

// Problems are keyed by kind and path rather than node index, so the same damage matches across
// the two trees; repeats collapse into one.
std::set<std::pair<VolumeProblemKind, std::string>> ProblemsOf(const VolumeTree& tree) {
  std::set<std::pair<VolumeProblemKind, std::string>> problems;
  for (const VolumeProblem& problem : tree.problems) {
    problems.emplace(problem.kind, PathOf(tree, problem));
  }
  return problems;
}

// Whether every copy of the table holds the same bytes.
bool TablesEqual(VolumeBytes& bytes, const BootSector& boot, const FatVolume& volume) {
  // Copy k of the table starts k table sizes after the first copy, which sits past the reserved
  // sectors; copies are compared in 64 KiB pieces, and with one table or none the result is true.
  const std::int64_t first = std::int64_t{boot.ReservedSectors} * volume.bytesPerSector;
  constexpr std::size_t piece = 64 << 10;
  std::vector<std::uint8_t> a(piece);
  std::vector<std::uint8_t> b(piece);
  for (int k = 1; k < boot.NumberOfFats; ++k) {
    for (std::int64_t at = 0; at < volume.fatSize; at += static_cast<std::int64_t>(piece)) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(static_cast<std::int64_t>(piece), volume.fatSize - at));
      bytes.Read(first + at, std::span(a).first(count));
      bytes.Read(first + k * volume.fatSize + at, std::span(b).first(count));
      if (!std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(count), b.begin())) {
        return false;
      }
    }
  }
  return true;
}

void CheckVolume(const DumpImage& dump, const DumpImage& written, const std::string& path,
                 std::span<const std::uint8_t> content) {
  PagedVolumeBytes oldBytes = dump.Volume();
  PagedVolumeBytes newBytes = written.Volume();
  const VolumeTree oldTree = ReadVolumeTree(oldBytes, dump.Boot());
  const VolumeTree newTree = ReadVolumeTree(newBytes, written.Boot());
  if (!newTree.Readable()) {
    Fail(InjectionCheck::Chains, "its volume cannot be read");
  }
  const FatVolume& volume = newTree.volume;
  // Only live nodes are mapped, by path, so each old node can be looked up in the new tree by
  // name.
  std::map<std::string, const VolumeNode*> newNodes;
  for (const VolumeNode& node : newTree.nodes) {
    if (!node.deleted) {
      newNodes.emplace(PathOf(newTree, NodeIndex(newTree, node)), &node);
    }
  }

  const auto target = newNodes.find(path);
  if (target == newNodes.end() || target->second->size != content.size()) {
    Fail(InjectionCheck::FileBytes, path + " is missing or has another size");
  }
  bool whole = false;
  if (FileBytes(newBytes, volume, *target->second, whole) !=
          std::vector<std::uint8_t>(content.begin(), content.end()) ||
      !whole) {
    Fail(InjectionCheck::FileBytes, path + " reads back other bytes");
  }

  // Directories need only keep their size and first cluster; files must also read the same bytes.
  // A file that was already cut short passes only if it stays cut short in the same way.
  for (const VolumeNode& node : oldTree.nodes) {
    const std::string nodePath = PathOf(oldTree, NodeIndex(oldTree, node));
    if (node.deleted || nodePath == path) {
      continue;
    }
    const auto found = newNodes.find(nodePath);
    if (found == newNodes.end() || found->second->size != node.size ||
        found->second->firstCluster != node.firstCluster) {
      Fail(InjectionCheck::OtherFiles, nodePath + " is missing or changed");
    }
    if (!node.directory) {
      bool oldWhole = false;
      bool newWhole = false;
      if (FileBytes(oldBytes, oldTree.volume, node, oldWhole) !=
              FileBytes(newBytes, volume, *found->second, newWhole) ||
          oldWhole != newWhole) {
        Fail(InjectionCheck::OtherFiles, nodePath + " reads other bytes");
      }
    }
  }

  // Damage the old dump already had is tolerated; only problems new to the written dump fail.
  const auto oldProblems = ProblemsOf(oldTree);
  for (const auto& problem : ProblemsOf(newTree)) {
    if (!oldProblems.contains(problem)) {
      Fail(InjectionCheck::Chains, "new damage at " + problem.second);
    }
  }
  // One cluster beyond what the size needs is asked for, so a chain that runs past the file fails.
  // With 5000 bytes and 4096-byte clusters, 3 are asked for and exactly 2 must come back with the
  // chain ended. Empty content skips this.
  const ClusterChain chain = FollowChain(newBytes, volume, target->second->firstCluster,
                                         ClustersFor(content.size(), volume) + 1);
  if (!content.empty() && (chain.end != ChainEnd::Ended ||
                           chain.clusters.size() != ClustersFor(content.size(), volume))) {
    Fail(InjectionCheck::Chains, "the chain of " + path + " does not fit its size");
  }
  // The tables must agree only when they agreed in the old dump.
  if (TablesEqual(oldBytes, dump.Boot(), oldTree.volume) &&
      !TablesEqual(newBytes, written.Boot(), volume)) {
    Fail(InjectionCheck::Tables, "the copies of the allocation table differ");
  }
}

std::vector<std::uint8_t> Loaded(DumpImage& image, std::size_t index) {
  MemoryStream stream;
  image.LoadEntry(static_cast<int>(index), stream);
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

// The list's entries: the one replaced reads as the request says, every other as before.
void CheckEntries(DumpImage& dump, DumpImage& written, int position,
                  std::span<const std::uint8_t> content) {
  // The length is checked first, because the loop loads each index from both dumps.
  if (written.Entries().size() != dump.Entries().size()) {
    Fail(InjectionCheck::OtherFiles, "the list has another length");
  }
  // Position counts from 1: position 1 is index 0.
  const auto replaced = static_cast<std::size_t>(position - 1);
  for (std::size_t i = 0; i < dump.Entries().size(); ++i) {
    const std::vector<std::uint8_t> before = Loaded(dump, i);
    const std::vector<std::uint8_t> after = Loaded(written, i);
    if (i != replaced) {
      // In a directory table, an untouched entry must also keep its name.
      if (after != before ||
          (dump.IsDirectoryTable() && written.Entries()[i].name != dump.Entries()[i].name)) {
        Fail(InjectionCheck::OtherFiles, "entry " + std::to_string(i + 1) + " changed");
      }
      continue;
    }
    // A run keeps its bytes after the new ones; a record is the new bytes alone.
    std::vector<std::uint8_t> expected(content.begin(), content.end());
    // With 100 old bytes and 60 new ones, expected is the 60 new bytes followed by old bytes 60 to
    // 99, 100 bytes in all.
    if (!dump.IsDirectoryTable() && before.size() > expected.size()) {
      expected.insert(expected.end(), before.begin() + static_cast<std::ptrdiff_t>(content.size()),
                      before.end());
    }
    // The loader mends one byte of one firmware file, whatever the dump holds there.
    if (written.Entries()[i].name == CorrectedFileName && expected.size() > CorrectionOffset) {
      expected[CorrectionOffset] = CorrectionValue;
    }
    if (after != expected) {
      Fail(InjectionCheck::FileBytes, "entry " + std::to_string(position) + " reads other bytes");
    }
  }
}

}  // namespace

void CheckInjectedDump(DumpImage& dump, const std::string& newDumpPath,
                       const InjectionRequest& request, bool volumeFile) {
  DumpImage written;
  written.Open(newDumpPath);
  // A change of kind fails before any content comparison, since both checks read the written dump
  // as the old dump's kind.
  if (written.IsDirectoryTable() != dump.IsDirectoryTable()) {
    Fail(InjectionCheck::OtherFiles, "the dump's kind changed");
  }
  if (volumeFile) {
    CheckVolume(dump, written, request.target.volumePath, request.content);
  } else {
    CheckEntries(dump, written, request.target.entry, request.content);
  }
}
