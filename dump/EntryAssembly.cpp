#include "EntryAssembly.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "AllocationEntries.h"

namespace {

void Notify(const std::function<void()>& callback) {
  if (callback) {
    callback();
  }
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// How many clusters of the chain are read: every one up to the first that starts beyond the end
// of the dump.
std::size_t LoadedClusterCount(const std::vector<std::uint32_t>& clusters,
                               const PageGeometry& geometry, std::int64_t dumpSize) {
  std::size_t count = 0;
  for (; count < clusters.size(); ++count) {
    const std::int64_t position = geometry.ClusterFileOffset(clusters[count]);
    if (position > dumpSize || position < 0) {
      break;
    }
  }
  return count;
}

// Fills out with the clusters, 1024 bytes each, each at its own place. Clusters that follow one
// another in the dump are read in one go; a cluster repeated right after itself (a free run of
// the table reads as cluster 0 again and again) is copied from the copy before it. A read that
// gives fewer bytes than a dump of dumpSize bytes holds there means the dump shrank since it was
// opened: that is its end, and filling stops. Returns the bytes filled up to there (out.size()
// when the dump held what it promised).
std::size_t FillClusters(DumpReader& reader, const PageGeometry& geometry,
                         std::span<const std::uint32_t> clusters, std::span<std::uint8_t> out,
                         std::int64_t dumpSize, const LoadProgress& progress) {
  constexpr auto clusterBytes = static_cast<std::size_t>(ClusterSize);
  std::size_t i = 0;
  while (i < clusters.size()) {
    const std::size_t at = i * clusterBytes;
    if (i > 0 && clusters[i] == clusters[i - 1]) {
      std::memcpy(out.data() + at, out.data() + at - clusterBytes, clusterBytes);
      ++i;
      Notify(progress.step);
      continue;
    }
    const std::int64_t position = geometry.ClusterFileOffset(clusters[i]);
    std::int64_t next = geometry.DataPositionAfter(position, ClusterSize);
    std::size_t end = i + 1;
    while (end < clusters.size() &&
           geometry.DataPosition(geometry.ClusterFileOffset(clusters[end])) == next) {
      next = geometry.DataPositionAfter(next, ClusterSize);
      ++end;
    }
    const std::span<std::uint8_t> run = out.subspan(at, (end - i) * clusterBytes);
    const std::size_t delivered = reader.ReadDataAt(geometry, position, run);
    const auto promised = static_cast<std::size_t>(geometry.DataBytesBefore(
        geometry.DataPosition(position), static_cast<std::int64_t>(run.size()), dumpSize));
    if (delivered < promised) {
      return at + delivered;
    }
    for (; i < end; ++i) {
      Notify(progress.step);
    }
  }
  return out.size();
}

// Sizes the stream once and fills it in place, never at the stream's position (a paint of the
// hex view may move it during the load). Returns the bytes filled (see FillClusters); the stream
// ends there.
std::size_t AssembleClusters(DumpReader& reader, const PageGeometry& geometry,
                             const std::vector<std::uint32_t>& clusters, MemoryStream& stream,
                             const LoadProgress& progress) {
  const std::int64_t dumpSize = reader.Size();
  const std::size_t count = LoadedClusterCount(clusters, geometry, dumpSize);
  stream.Clear();
  stream.SetSizeToOverwrite(static_cast<std::int64_t>(count) *
                            ClusterSize);  // each byte is set below
  const std::size_t filled = FillClusters(reader, geometry, std::span(clusters).first(count),
                                          stream.WritableBytes(), dumpSize, progress);
  stream.SetSize(static_cast<std::int64_t>(filled));
  return filled;
}

// The extent of an entry whose reads stopped short at the `delivered`th byte: the dump shrank.
EntryExtent ShrunkTo(EntryExtent extent, std::int64_t delivered) {
  extent.available = std::min(extent.available, delivered);
  extent.dumpShrank = true;
  return extent;
}

// What the assembly of chain delivers from a dump of dumpSize bytes: every cluster up to the
// first that starts beyond the end, as far as the dump holds its bytes.
EntryExtent ChainExtent(const ClusterList& chain, const PageGeometry& geometry,
                        std::int64_t dumpSize) {
  EntryExtent extent;
  extent.promised = static_cast<std::int64_t>(chain.length) * ClusterSize;
  extent.promiseOpen = chain.open;
  for (const std::uint32_t cluster : chain.clusters) {
    const std::int64_t position = geometry.ClusterFileOffset(cluster);
    if (position > dumpSize) {
      break;
    }
    extent.available += geometry.DataBytesBefore(position, ClusterSize, dumpSize);
  }
  return extent;
}

void ApplyCorrection(const std::string& name, MemoryStream& stream) {
  if (name == CorrectedFileName) {
    stream.WriteAt(CorrectionOffset, &CorrectionValue, 1);  // a shorter stream grows with zeros
  }
}

}  // namespace

ClusterList CollectClusters(DumpReader& reader, const PageGeometry& geometry,
                            const BootSector& bootSector, std::uint32_t firstCluster) {
  ClusterList chain{{firstCluster}, true, 1};
  auto& clusters = chain.clusters;
  const std::int64_t entryPosition = geometry.DataToFileOffset(
      std::int64_t{bootSector.ReservedSectors} * bootSector.BytesPerSector +
          std::int64_t{firstCluster} * AllocationEntrySize,
      AllocationPageSize);
  // A file never has more clusters than the dump has room for; this bounds a list of repeated
  // (free) entries in a damaged table.
  const auto capacity = static_cast<std::size_t>(reader.Size() / ClusterSize + 1);
  reader.Seek(entryPosition);
  std::int64_t readSize = BytesToPageEnd(entryPosition, AllocationPageSize);
  while (true) {
    const auto delivered =
        static_cast<std::int64_t>(reader.ReadIntoBuffer(static_cast<std::size_t>(readSize)));
    const std::int64_t entries = (readSize - AllocationSpareSize) / AllocationEntrySize;
    for (std::int64_t i = 0; i < entries; ++i) {
      const std::int64_t p = i * AllocationEntrySize;
      if (p + AllocationEntrySize > delivered) {
        return chain;  // the end of the file: nothing more to collect
      }
      const std::uint32_t value = ListEntryAt(reader.ReadBuffer(), static_cast<std::size_t>(p));
      if (EndsRun(value)) {
        chain.open = false;
        return chain;
      }
      // Past the capacity the chain is only counted, so that its length stays the table's.
      ++chain.length;
      if (clusters.size() < capacity) {
        clusters.push_back(value);
      }
    }
    if (delivered < readSize) {
      return chain;
    }
    readSize = AllocationPageSize;
  }
}

EntryLoad LoadChainEntry(DumpReader& reader, const PageGeometry& geometry,
                         const BootSector& bootSector, const DumpEntry& entry, MemoryStream& stream,
                         const LoadProgress& progress) {
  const std::int64_t dumpSize = reader.Size();
  const ClusterList chain = CollectClusters(reader, geometry, bootSector, entry.firstCluster);

  if (progress.start) {
    progress.start(chain.clusters.size());
  }
  const std::size_t filled = AssembleClusters(reader, geometry, chain.clusters, stream, progress);
  Notify(progress.finish);

  EntryExtent extent = ChainExtent(chain, geometry, dumpSize);
  if (filled < LoadedClusterCount(chain.clusters, geometry, dumpSize) *
                   static_cast<std::size_t>(ClusterSize)) {
    extent = ShrunkTo(extent, static_cast<std::int64_t>(filled));
  }
  ApplyCorrection(entry.name, stream);
  stream.Seek(0);
  return {true, ShouldPreview(entry), LoadRefusal::None, extent};
}

EntryExtent WriteChainEntry(DumpReader& reader, const PageGeometry& geometry,
                            const BootSector& bootSector, const DumpEntry& entry,
                            const BlockWriter& write) {
  const std::int64_t dumpSize = reader.Size();
  const ClusterList chain = CollectClusters(reader, geometry, bootSector, entry.firstCluster);
  const std::size_t count = LoadedClusterCount(chain.clusters, geometry, dumpSize);
  constexpr std::size_t clustersPerBlock =
      StreamedBlockSize / static_cast<std::size_t>(ClusterSize);
  std::vector<std::uint8_t> block(std::min(count, clustersPerBlock) *
                                  static_cast<std::size_t>(ClusterSize));
  const bool corrected = entry.name == CorrectedFileName;
  std::int64_t written = 0;
  EntryExtent extent = ChainExtent(chain, geometry, dumpSize);
  for (std::size_t i = 0; i < count; i += clustersPerBlock) {
    const std::span<const std::uint32_t> clusters =
        std::span(chain.clusters).subspan(i, std::min(clustersPerBlock, count - i));
    const std::span<std::uint8_t> out =
        std::span(block).first(clusters.size() * static_cast<std::size_t>(ClusterSize));
    const std::size_t filled = FillClusters(reader, geometry, clusters, out, dumpSize, {});
    if (corrected && CorrectionOffset >= written &&
        CorrectionOffset < written + static_cast<std::int64_t>(filled)) {
      out[static_cast<std::size_t>(CorrectionOffset - written)] = CorrectionValue;
    }
    write(out.first(filled));
    written += static_cast<std::int64_t>(filled);
    if (filled < out.size()) {
      extent = ShrunkTo(extent, written);
      break;
    }
  }
  if (corrected && written <= CorrectionOffset) {
    // As the load does: a shorter entry grows with zeros up to the corrected byte.
    const std::vector<std::uint8_t> gap(static_cast<std::size_t>(CorrectionOffset - written), 0);
    write(gap);
    write(std::span(&CorrectionValue, 1));
  }
  return extent;
}

namespace {

// Reads a directory-table entry with counted reads, size data bytes from its offset, and hands
// them to write piece by piece (at most a page each). The pieces end where the dump ends, or
// where a read gave fewer bytes than the dump's size promised. Returns the bytes handed over and
// whether the dump shrank.
std::pair<std::int64_t, bool> ReadDirectoryPieces(DumpReader& reader, const PageGeometry& geometry,
                                                  const DumpEntry& entry,
                                                  const BlockWriter& write) {
  const std::int64_t offset = entry.fileOffset;
  const std::int64_t size = entry.size;
  const std::int64_t dumpSize = reader.Size();
  reader.Seek(offset);

  const std::int64_t r = offset % geometry.PageSize;
  const std::int64_t pages = (r + size) / geometry.PageDataSize;
  std::int64_t i = 0;
  std::int64_t copied = 0;
  std::int64_t handed = 0;
  std::int64_t position = offset;
  while (copied < size) {
    std::int64_t ask = 0;
    std::int64_t keep = 0;
    if (pages == 0 || i == pages) {
      ask = size - copied;  // the last piece: only the bytes still missing
      keep = ask;
    } else if (i == 0) {
      ask = geometry.PageSize - r;  // the rest of the first page
      keep = ask - geometry.PageSpareSize;
    } else {
      ask = geometry.PageSize;  // a whole middle page
      keep = geometry.PageDataSize;
    }
    ++i;
    const auto delivered =
        static_cast<std::int64_t>(reader.ReadIntoBuffer(static_cast<std::size_t>(ask)));
    const std::int64_t kept = std::min(keep, delivered);
    if (kept > 0) {
      write(reader.ReadBuffer().first(static_cast<std::size_t>(kept)));
      handed += kept;
    }
    copied += std::max<std::int64_t>(keep, 0);
    if (delivered < ask) {
      // the dump ends inside the entry: the pieces end with it
      return {handed, delivered < std::clamp<std::int64_t>(dumpSize - position, 0, ask)};
    }
    position += ask;
  }
  return {handed, false};
}

}  // namespace

EntryLoad LoadDirectoryEntry(DumpReader& reader, const PageGeometry& geometry,
                             const DumpEntry& entry, MemoryStream& stream) {
  stream.Clear();
  // Appended at the stream's end and not at its position: the hex view's paints move the
  // position, and one may run during a load.
  const auto [handed, shrank] = ReadDirectoryPieces(
      reader, geometry, entry,
      [&stream](std::span<const std::uint8_t> piece) { stream.WriteAt(stream.Size(), piece); });
  stream.Seek(0);
  const EntryExtent extent = MeasureDirectoryEntry(geometry, entry, reader.Size());
  return {true, ShouldPreview(entry), LoadRefusal::None,
          shrank ? ShrunkTo(extent, handed) : extent};
}

EntryExtent WriteDirectoryEntry(DumpReader& reader, const PageGeometry& geometry,
                                const DumpEntry& entry, const BlockWriter& write) {
  // The pieces are at most a page: they are gathered into blocks, so a large entry costs few
  // writes.
  std::vector<std::uint8_t> block;
  block.reserve(StreamedBlockSize);
  const auto [handed, shrank] =
      ReadDirectoryPieces(reader, geometry, entry, [&](std::span<const std::uint8_t> piece) {
        if (block.size() + piece.size() > StreamedBlockSize) {
          write(block);
          block.clear();
        }
        block.insert(block.end(), piece.begin(), piece.end());
      });
  write(block);
  const EntryExtent extent = MeasureDirectoryEntry(geometry, entry, reader.Size());
  return shrank ? ShrunkTo(extent, handed) : extent;
}

EntryExtent MeasureChainEntry(DumpReader& reader, const PageGeometry& geometry,
                              const BootSector& bootSector, const DumpEntry& entry) {
  return ChainExtent(CollectClusters(reader, geometry, bootSector, entry.firstCluster), geometry,
                     reader.Size());
}

EntryExtent MeasureDirectoryEntry(const PageGeometry& geometry, const DumpEntry& entry,
                                  std::int64_t dumpSize) {
  return {entry.size, geometry.DataBytesBefore(entry.fileOffset, entry.size, dumpSize),
          entry.recordCut};
}

bool ShouldPreview(const DumpEntry& entry) {
  const bool directory = entry.kind == DumpKind::DirectoryTable;
  const std::string key = entry.KeyText();
  const auto excluded = [&](const auto& list) {
    return std::find(list.begin(), list.end(), key) != list.end();
  };
  if (directory ? excluded(PreviewExcludedOffsets) : excluded(PreviewExcludedClusters)) {
    return false;
  }
  const std::string name = directory ? TrimBlanks(entry.name) : entry.name;
  return !Contains(name, ".gz") && Contains(name, ".bmp");
}
