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

// Appends the first count bytes of the read buffer to stream, at its end and not at its
// position: the hex view's paints move the position, and one may run during a load.
void AppendFromBuffer(const DumpReader& reader, std::int64_t count, MemoryStream& stream) {
  if (count > 0) {
    stream.WriteAt(stream.Size(), reader.ReadBuffer().first(static_cast<std::size_t>(count)));
  }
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

// Sizes the stream once and writes each cluster at its own place in it, never at the stream's
// position (a paint of the hex view may move it during the load). Clusters that follow one
// another in the dump are read in one go; a cluster repeated right after itself (a free run of
// the table reads as cluster 0 again and again) is copied from the copy before it.
void AssembleClusters(DumpReader& reader, const PageGeometry& geometry,
                      const std::vector<std::uint32_t>& clusters, MemoryStream& stream,
                      const LoadProgress& progress) {
  const std::size_t count = LoadedClusterCount(clusters, geometry, reader.Size());
  constexpr auto clusterBytes = static_cast<std::size_t>(ClusterSize);
  stream.Clear();
  stream.SetSizeToOverwrite(
      static_cast<std::int64_t>(count * clusterBytes));  // each byte is set below
  const std::span<std::uint8_t> bytes = stream.WritableBytes();
  std::size_t i = 0;
  while (i < count) {
    const std::size_t at = i * clusterBytes;
    if (i > 0 && clusters[i] == clusters[i - 1]) {
      std::memcpy(bytes.data() + at, bytes.data() + at - clusterBytes, clusterBytes);
      ++i;
      Notify(progress.step);
      continue;
    }
    const std::int64_t position = geometry.ClusterFileOffset(clusters[i]);
    std::int64_t next = geometry.DataPositionAfter(position, ClusterSize);
    std::size_t end = i + 1;
    while (end < count &&
           geometry.DataPosition(geometry.ClusterFileOffset(clusters[end])) == next) {
      next = geometry.DataPositionAfter(next, ClusterSize);
      ++end;
    }
    reader.ReadDataAt(geometry, position, bytes.subspan(at, (end - i) * clusterBytes));
    for (; i < end; ++i) {
      Notify(progress.step);
    }
  }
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
  AssembleClusters(reader, geometry, chain.clusters, stream, progress);
  Notify(progress.finish);

  ApplyCorrection(entry.name, stream);
  stream.Seek(0);
  return {true, ShouldPreview(entry), LoadRefusal::None, ChainExtent(chain, geometry, dumpSize)};
}

EntryLoad LoadDirectoryEntry(DumpReader& reader, const PageGeometry& geometry,
                             const DumpEntry& entry, MemoryStream& stream) {
  const std::int64_t offset = entry.fileOffset;
  const std::int64_t size = entry.size;
  reader.Seek(offset);

  const std::int64_t r = offset % geometry.PageSize;
  const std::int64_t pages = (r + size) / geometry.PageDataSize;
  std::int64_t i = 0;
  std::int64_t copied = 0;
  stream.Clear();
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
    AppendFromBuffer(reader, std::min(keep, delivered), stream);
    copied += std::max<std::int64_t>(keep, 0);
    if (delivered < ask) {
      break;  // the dump ends inside the entry: the stream ends with it
    }
  }
  stream.Seek(0);
  return {true, ShouldPreview(entry), LoadRefusal::None,
          MeasureDirectoryEntry(geometry, entry, reader.Size())};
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
