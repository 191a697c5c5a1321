#include "AllocationTableScan.h"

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
      const std::uint32_t value =
          LittleEndianAt(buffer, static_cast<std::size_t>(p), 4) & AllocationEntryMask;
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
  for (DumpEntry& entry : entries) {
    reader.Seek(entry.fileOffset);
    reader.ReadIntoBuffer(NamingHeadSize);
    entry.name = NameForContent(reader.ReadBuffer().first(NamingHeadSize), entry.position);
    entry.named = true;
  }
}
