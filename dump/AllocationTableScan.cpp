#include "AllocationTableScan.h"

#include <array>

#include "ContentNaming.h"

namespace {

DumpEntry ChainEntry(const PageGeometry& geometry, std::uint32_t firstCluster) {
  DumpEntry entry;
  entry.kind = DumpKind::AllocationTable;
  entry.firstCluster = firstCluster;
  entry.fileOffset = geometry.DataToFileOffset(
      geometry.DataAreaStart + static_cast<std::int64_t>(firstCluster) * ClusterSize,
      AllocationPageSize);
  return entry;
}

void AppendChainEntry(const PageGeometry& geometry, std::uint32_t runStart,
                      std::vector<DumpEntry>& entries) {
  DumpEntry entry = ChainEntry(geometry, runStart);
  entry.position = static_cast<int>(entries.size()) + 1;
  entries.push_back(std::move(entry));
}

// The masked table entry at offset, whose four bytes the caller knows the buffer holds.
std::uint32_t TableEntryAt(std::span<const std::uint8_t> buffer, std::size_t offset) {
  const std::uint8_t* bytes = buffer.data() + offset;
  return (std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
          std::uint32_t{bytes[3]} << 24) &
         AllocationEntryMask;
}

}  // namespace

void ScanAllocationTable(DumpReader& reader, const PageGeometry& geometry, std::int64_t fatOffset,
                         std::vector<DumpEntry>& entries) {
  reader.Seek(fatOffset);
  std::int64_t readSize = BytesToPageEnd(fatOffset, AllocationPageSize);
  std::int64_t readSum = 0;
  std::int64_t scanTotal = 0;
  std::uint32_t entryCount = 0;
  std::uint32_t runStart = 0;
  std::uint32_t lastIndex = 0;
  while (scanTotal < ScanTotalLimit) {
    readSum += readSize;
    scanTotal += readSum;
    const std::size_t delivered = reader.ReadIntoBuffer(static_cast<std::size_t>(readSize));
    const auto buffer = reader.ReadBuffer();
    const std::int64_t dataPart = readSize - AllocationSpareSize;
    // Only entries the dump holds are examined: a short dump adds no phantom entries.
    for (std::int64_t p = 0; p < dataPart && p + AllocationEntrySize <= std::int64_t(delivered);
         p += AllocationEntrySize) {
      lastIndex = entryCount;
      const std::uint32_t value = TableEntryAt(buffer, static_cast<std::size_t>(p));
      ++entryCount;
      if (value >= EndOfChain) {
        AppendChainEntry(geometry, runStart, entries);
        runStart = entryCount;
      }
    }
    scanTotal += readSize;
    readSize = AllocationPageSize;
    if (scanTotal >= ScanTotalLimit && lastIndex > 0) {
      AppendChainEntry(geometry, runStart, entries);  // the run in progress, even when empty
    }
  }
}

void NameListEntries(DumpReader& reader, std::vector<DumpEntry>& entries) {
  // Each name needs only the head of its entry: read just those bytes, past the read-ahead.
  std::array<std::uint8_t, NamingHeadSize> head{};
  for (DumpEntry& entry : entries) {
    reader.ReadAt(entry.fileOffset, head);
    entry.name = NameForContent(head, entry.position);
    entry.named = true;
  }
}
