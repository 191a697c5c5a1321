/*
 * Keeps the open dump's state and routes each operation by kind. Open reads the first bytes to
 * choose the kind, then sets the geometry, judges the dump and fills the list; the
 * allocation-table path reads the boot sector first, because the judgement, the table offset and
 * the scan all take it. Loads, writes and measures hand the shared reader, geometry and boot
 * sector to free functions of the same names, and NeededRegions turns the geometry into file
 * stretches.
 */
#include "DumpImage.h"

#include <algorithm>
#include <array>

#include "AllocationTableScan.h"
#include "DirectoryTableListing.h"
#include "FatVolume.h"

void DumpImage::Open(const std::string& path) {
  reader_.Open(path);
  path_ = path;
  // A directory-table image skips ReadBootSector, so bootSector_, fatOffset_ and the value boxes
  // keep what the previous dump left in them.
  if (RecognizeDirectoryTable()) {
    kind_ = DumpKind::DirectoryTable;
    geometry_ = DirectoryTableGeometry(geometry_);
    doubt_ = JudgeDump(reader_, kind_, bootSector_, geometry_);
    ListDirectoryTable();
  } else {
    kind_ = DumpKind::AllocationTable;
    geometry_ = AllocationTableGeometry();
    // Must follow the geometry assignment: ReadBootSector uses geometry_ for the value texts and
    // the table offset.
    ReadBootSector(geometry_.BootSectorOffset);
    doubt_ = JudgeDump(reader_, kind_, bootSector_, geometry_);
    ScanAllocationTable(fatOffset_);
  }
}

bool DumpImage::RecognizeDirectoryTable() {
  reader_.Seek(0);
  std::array<std::uint8_t, DirectoryTableSignature.size()> head{};
  // All 17 bytes must come from the dump, so a file shorter than the signature is never taken for
  // a directory table.
  const std::size_t delivered = reader_.ReadInto(head);
  return delivered == head.size() &&
         std::equal(head.begin(), head.end(), DirectoryTableSignature.begin(),
                    [](std::uint8_t byte, char letter) { return byte == std::uint8_t(letter); });
}

void DumpImage::ReadBootSector(std::int64_t position) {
  reader_.Seek(position);
  // A whole buffer is read, but only the first BootSectorFieldBytes go to the parser; zero-filled
  // bytes past the end parse as zero fields.
  reader_.ReadIntoBuffer(DumpReader::ReadBufferSize);  // bytes past the end of the dump read 0
  bootSector_ = ParseBootSector(reader_.ReadBuffer().first(BootSectorFieldBytes));
  bootSectorValues_ = BootSectorTexts(bootSector_, geometry_);
  fatOffset_ = ComputeRegionOffsets(bootSector_, geometry_).Fat;
}

void DumpImage::ScanAllocationTable(std::int64_t fatOffset) {
  // The free functions append, so the old list is cleared first; the :: qualifier calls the free
  // function, not this member.
  entries_.clear();
  ::ScanAllocationTable(reader_, geometry_, fatOffset, entries_);
  ::NameListEntries(reader_, entries_);
}

void DumpImage::ListDirectoryTable() {
  entries_.clear();
  ::ListDirectoryTable(reader_, geometry_, entries_);
}

EntryLoad DumpImage::LoadEntry(int index, MemoryStream& stream, const LoadProgress& progress) {
  return IsDirectoryTable() ? LoadDirectoryEntry(index, stream)
                            : LoadChainEntry(index, stream, progress);
}

EntryLoad DumpImage::LoadChainEntry(int index, MemoryStream& stream, const LoadProgress& progress) {
  // Unlike the directory path, an out-of-range index gives a default EntryLoad with no refusal
  // reason.
  if (index < 0 || index >= static_cast<int>(entries_.size())) {
    return {};
  }
  return ::LoadChainEntry(reader_, geometry_, bootSector_,
                          entries_[static_cast<std::size_t>(index)], stream, progress);
}

EntryLoad DumpImage::LoadDirectoryEntry(int selectedIndex, MemoryStream& stream) {
  // Checked before any read, so a refused load leaves stream untouched.
  const LoadRefusal refusal = DirectoryLoadRefusal(selectedIndex, entries_.size());
  if (refusal != LoadRefusal::None) {
    return {.refusal = refusal, .extent = {}};
  }
  return ::LoadDirectoryEntry(reader_, geometry_, entries_[static_cast<std::size_t>(selectedIndex)],
                              stream);
}

EntryExtent DumpImage::WriteEntry(std::size_t index, const BlockWriter& write) {
  // at() throws std::out_of_range for an index outside the list.
  const DumpEntry& entry = entries_.at(index);
  return IsDirectoryTable() ? ::WriteDirectoryEntry(reader_, geometry_, entry, write)
                            : ::WriteChainEntry(reader_, geometry_, bootSector_, entry, write);
}

EntryExtent DumpImage::MeasureEntry(std::size_t index) {
  const DumpEntry& entry = entries_.at(index);
  // A directory entry is measured from its record and the dump size alone, with no read.
  return IsDirectoryTable() ? MeasureDirectoryEntry(geometry_, entry, reader_.Size())
                            : MeasureChainEntry(reader_, geometry_, bootSector_, entry);
}

std::vector<DumpRegion> DumpImage::NeededRegions() const {
  if (IsDirectoryTable()) {
    // Starts empty at the first file's data; each entry with a nonzero size pushes the end just
    // past the file offset of its last byte, so zero-size entries add nothing.
    DumpRegion files{DumpRegion::Kind::DataArea, FirstFileDataOffset, FirstFileDataOffset};
    for (const DumpEntry& entry : entries_) {
      if (entry.size > 0) {
        files.end =
            std::max(files.end, geometry_.AdvanceFileOffset(entry.fileOffset, entry.size - 1) + 1);
      }
    }
    return {files};
  }
  // Regions of the volume are data-stream stretches counted from the boot sector; each ends
  // just past the file offset of its last byte.
  const auto region = [this](DumpRegion::Kind kind, std::int64_t start, std::int64_t end) {
    // start and end are data-stream offsets counted from the boot sector; converting end - 1 keeps
    // a trailing spare run out of the region.
    const std::int64_t first = geometry_.DataToFileOffset(start, AllocationPageSize);
    const std::int64_t last = geometry_.DataToFileOffset(end - 1, AllocationPageSize);
    // When end is not past start the region is empty at first.
    return DumpRegion{kind, first, end > start ? last + 1 : first};
  };
  const std::int64_t sectorSize = bootSector_.BytesPerSector;
  // The table follows the reserved sectors; with 512-byte sectors and 32 reserved ones it starts
  // at data offset 16384.
  const std::int64_t tableStart = std::int64_t{bootSector_.ReservedSectors} * sectorSize;
  const std::int64_t totalSectors = TotalSectors(bootSector_);
  return {region(DumpRegion::Kind::AllocationTable, tableStart,
                 tableStart + std::int64_t{bootSector_.SectorsPerFat32} * sectorSize),
          region(DumpRegion::Kind::DataArea, geometry_.DataAreaStart, totalSectors * sectorSize)};
}

std::vector<std::string> DumpImage::ListLines() const {
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const DumpEntry& entry : entries_) {
    lines.push_back(entry.LineText());
  }
  return lines;
}

// The empty-list test comes first, so -1 on an empty list reports EmptyList rather than
// NoSelection.
LoadRefusal DirectoryLoadRefusal(int selectedIndex, std::size_t entryCount) {
  if (entryCount == 0) {
    return LoadRefusal::EmptyList;
  }
  if (selectedIndex < 0) {
    return LoadRefusal::NoSelection;
  }
  if (static_cast<std::size_t>(selectedIndex) >= entryCount) {
    return LoadRefusal::InvalidSelection;
  }
  return LoadRefusal::None;
}
