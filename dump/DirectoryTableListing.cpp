#include "DirectoryTableListing.h"

#include <algorithm>
#include <vector>

bool IsBlankName(const std::string& name) {
  return name.find_first_not_of(' ') == std::string::npos;
}

DumpEntry DecodeDirectoryRecord(std::span<const std::uint8_t> block, std::size_t p,
                                const PageGeometry& geometry, std::int64_t& runningOffset) {
  std::uint8_t record[DirectoryRecordSize] = {};
  CopyFromBuffer(record, block, p);
  const std::span<const std::uint8_t> nameBytes(record, DirectoryNameSize);
  const auto nameEnd = std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0});

  DumpEntry entry;
  entry.kind = DumpKind::DirectoryTable;
  entry.name.assign(nameBytes.begin(), nameEnd);
  entry.size = LittleEndianAt(record, DirectoryNameSize, 4);
  entry.fileOffset = runningOffset;
  runningOffset = geometry.AdvanceFileOffset(runningOffset, entry.size);
  return entry;
}

void ListDirectoryTable(DumpReader& reader, const PageGeometry& geometry,
                        std::vector<DumpEntry>& entries) {
  const auto blockSize = static_cast<std::size_t>(geometry.PageDataSize);
  const auto headSize = static_cast<std::size_t>(geometry.PageDataSize - geometry.DirectoryStart);
  std::vector<std::uint8_t> block(blockSize);
  std::vector<std::uint8_t> spare(static_cast<std::size_t>(geometry.PageSpareSize));
  const std::span<std::uint8_t> blockSpan = block;

  reader.Seek(geometry.DirectoryStart);
  std::int64_t runningOffset = FirstFileDataOffset;
  bool stop = false;
  while (!reader.Eof() && !stop) {
    // A data run's worth of directory bytes, from DirectoryStart of one data run to
    // DirectoryStart of the next: the rest of this data run, its spare run (dropped), the head of
    // the next data run.
    // The bytes the reads deliver in full are the directory bytes the dump holds.
    const std::size_t head = reader.ReadInto(blockSpan.first(headSize));
    const std::size_t spareRead = reader.ReadInto(spare);
    const std::size_t tail = reader.ReadInto(blockSpan.subspan(headSize));
    const std::size_t held = head + (spareRead == spare.size() ? tail : 0);
    for (std::size_t p = 0; p < blockSize && !stop; p += DirectoryRecordSize) {
      DumpEntry entry = DecodeDirectoryRecord(block, p, geometry, runningOffset);
      stop = IsBlankName(entry.name);
      if (!stop) {
        entry.position = static_cast<int>(entries.size()) + 1;
        entry.recordCut = p + DirectoryRecordSize > held;
        entries.push_back(std::move(entry));
      }
    }
  }
}
