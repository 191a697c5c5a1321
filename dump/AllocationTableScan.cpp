#include "AllocationTableScan.h"

#include <algorithm>
#include <array>

#include "AllocationEntries.h"
#include "ContentNaming.h"

namespace {

DumpEntry ChainEntry(const PageGeometry& geometry, std::uint32_t firstCluster) {
  DumpEntry entry;
  entry.kind = DumpKind::AllocationTable;
  entry.firstCluster = firstCluster;
  entry.fileOffset = geometry.ClusterFileOffset(firstCluster);
  return entry;
}

void AppendChainEntry(const PageGeometry& geometry, std::uint32_t runStart,
                      std::vector<DumpEntry>& entries) {
  DumpEntry entry = ChainEntry(geometry, runStart);
  entry.position = static_cast<int>(entries.size()) + 1;
  entries.push_back(std::move(entry));
}

// The sizes of the scan's reads: the rest of the table's first page, then whole pages, until
// the scan's running total reaches ScanTotalLimit. The total adds, for every read, the bytes
// read so far and the read itself.
std::vector<std::int64_t> ScanReads(std::int64_t firstRead) {
  std::vector<std::int64_t> reads;
  std::int64_t readSize = firstRead;
  std::int64_t readSum = 0;
  std::int64_t scanTotal = 0;
  while (scanTotal < ScanTotalLimit) {
    reads.push_back(readSize);
    readSum += readSize;
    scanTotal += readSum + readSize;
    readSize = AllocationPageSize;
  }
  return reads;
}

// The bytes a read delivered, as a span that never reaches past the buffer: every entry the scan
// takes lies inside it.
std::span<const std::uint8_t> DeliveredBytes(std::span<const std::uint8_t> buffer,
                                             std::int64_t start, std::int64_t delivered) {
  const auto from =
      std::min(buffer.size(), static_cast<std::size_t>(std::max<std::int64_t>(start, 0)));
  const auto count = std::min(buffer.size() - from,
                              static_cast<std::size_t>(std::max<std::int64_t>(delivered, 0)));
  return buffer.subspan(from, count);
}

// How many entries of a read are examined: those that start in its data part (dataPart bytes)
// and lie whole within the delivered bytes.
std::uint32_t EntriesToExamine(std::int64_t dataPart, std::span<const std::uint8_t> delivered) {
  if (dataPart <= 0) {
    return 0;
  }
  const std::int64_t starting = (dataPart + AllocationEntrySize - 1) / AllocationEntrySize;
  const auto whole = static_cast<std::int64_t>(delivered.size()) / AllocationEntrySize;
  return static_cast<std::uint32_t>(std::min(starting, whole));
}

}  // namespace

void ScanAllocationTable(DumpReader& reader, const PageGeometry& geometry, std::int64_t fatOffset,
                         std::vector<DumpEntry>& entries) {
  // The pages follow each other, so they are read many at a time into the read buffer: a chunk
  // from the start of a read, refilled when the next read does not lie whole inside it.
  std::int64_t chunkStart = 0;
  std::int64_t chunkEnd = 0;
  std::int64_t chunkDelivered = 0;
  std::int64_t readStart = 0;
  std::uint32_t entryCount = 0;
  std::uint32_t runStart = 0;
  std::uint32_t lastIndex = 0;
  for (const std::int64_t readSize : ScanReads(BytesToPageEnd(fatOffset, AllocationPageSize))) {
    if (readStart + readSize > chunkEnd) {
      chunkStart = readStart;
      chunkEnd = chunkStart + static_cast<std::int64_t>(DumpReader::ReadBufferSize);
      chunkDelivered = static_cast<std::int64_t>(
          reader.ReadIntoBufferAt(fatOffset + chunkStart, DumpReader::ReadBufferSize));
    }
    const auto page = DeliveredBytes(
        reader.ReadBuffer(), readStart - chunkStart,
        std::clamp<std::int64_t>(chunkDelivered - (readStart - chunkStart), 0, readSize));
    readStart += readSize;
    // Only entries the dump holds are examined: a short dump adds no phantom entries.
    const std::uint32_t count = EntriesToExamine(readSize - AllocationSpareSize, page);
    for (std::uint32_t block = 0; block < count; block += ListEntriesPerBlock) {
      const std::uint32_t blockEnd = std::min(count, block + ListEntriesPerBlock);
      if (blockEnd - block == ListEntriesPerBlock && !AnyRunEnds(page, block)) {
        continue;
      }
      for (std::uint32_t i = block; i < blockEnd; ++i) {
        if (EndsRun(ListEntryAt(page, std::size_t{i} * AllocationEntrySize))) {
          AppendChainEntry(geometry, runStart, entries);
          runStart = entryCount + i + 1;
        }
      }
    }
    if (count > 0) {
      entryCount += count;
      lastIndex = entryCount - 1;
    }
  }
  if (lastIndex > 0) {
    AppendChainEntry(geometry, runStart, entries);  // the run in progress, even when empty
  }
}

void NameListEntries(DumpReader& reader, std::vector<DumpEntry>& entries) {
  // Each name needs only the head of its entry: read just those bytes, past the read-ahead.
  std::array<std::uint8_t, NamingHeadSize> head{};
  // Heads lie all over the dump: on a cold cache, ask for all of them at once, so the disk
  // serves them together rather than one after the other.
  for (const DumpEntry& entry : entries) {
    reader.WillRead(entry.fileOffset, NamingHeadSize);
  }
  for (DumpEntry& entry : entries) {
    reader.ReadAt(entry.fileOffset, head);
    entry.name = NameForContent(head, entry.position);
    entry.named = true;
  }
}
