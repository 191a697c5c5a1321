#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BootSector.h"
#include "DumpEntry.h"
#include "DumpReader.h"
#include "EntryAssembly.h"
#include "MemoryStream.h"
#include "PageGeometry.h"

// The recognition text at the start of a directory-table image (17 bytes, no terminator).
inline constexpr std::string_view DirectoryTableSignature = "TITAN FILE SYSTEM";

// The state of the open dump, as the main window keeps it: the path, the kind, the page
// geometry, the shared read buffer, the boot sector record, the allocation table's offset and
// the file list as structured entries. Every operation reopens the dump from the stored path.
class DumpImage {
 public:
  // Opens the dump at path: recognises its kind from the first 17 bytes, sets the geometry,
  // reads the boot sector and scans the allocation table (naming every entry), or lists the
  // directory table, and closes the dump. Throws IoError; what was listed before the failure
  // stays in Entries().
  void Open(const std::string& path);

  // Operations of the opening, each opening the dump again and leaving it open.
  void ReadBootSector(std::int64_t position);
  void ScanAllocationTable(std::int64_t fatOffset);  // clears the list, scans and names
  void ListDirectoryTable();                         // clears the list and fills it

  // Loads the entry at zero-based index into stream (what a click on the list does), dispatching
  // on the kind. An index outside the list loads nothing: a directory-table image gives the
  // reason in EntryLoad::refusal, an allocation-table image returns {loaded = false} alone.
  EntryLoad LoadEntry(int index, MemoryStream& stream, const LoadProgress& progress = {});
  EntryLoad LoadChainEntry(int index, MemoryStream& stream, const LoadProgress& progress = {});
  // selectedIndex is what the list reports: -1 when no line is selected. The three refusals
  // (empty list, no selection, index beyond the last line) leave stream untouched.
  EntryLoad LoadDirectoryEntry(int selectedIndex, MemoryStream& stream);

  const std::string& DumpPath() const { return path_; }  // the DumpFile path
  bool IsDirectoryTable() const { return kind_ == DumpKind::DirectoryTable; }
  DumpKind Kind() const { return kind_; }
  const PageGeometry& Geometry() const { return geometry_; }
  const BootSector& Boot() const { return bootSector_; }
  std::int64_t FatOffset() const { return fatOffset_; }
  std::span<const std::uint8_t> ReadBuffer() const { return reader_.ReadBuffer(); }

  // The value boxes of the parameter tab ("0" everywhere until an allocation-table image is
  // opened; a directory-table image leaves them as they were).
  const std::vector<BootSectorValue>& BootSectorValues() const { return bootSectorValues_; }

  // The file list: structured entries and their line texts (Windows-1252).
  const std::vector<DumpEntry>& Entries() const { return entries_; }
  std::vector<std::string> ListLines() const;

  // Closes the dump (a load leaves it open until the next operation reopens it).
  void Close() { reader_.Close(); }

 private:
  bool RecognizeDirectoryTable();

  std::string path_;
  DumpKind kind_ = DumpKind::AllocationTable;
  PageGeometry geometry_;
  DumpReader reader_;
  BootSector bootSector_;
  std::int64_t fatOffset_ = 0;
  std::vector<BootSectorValue> bootSectorValues_ = InitialBootSectorTexts();
  std::vector<DumpEntry> entries_;
};

// Why LoadDirectoryEntry would refuse selectedIndex of a list of entryCount lines.
LoadRefusal DirectoryLoadRefusal(int selectedIndex, std::size_t entryCount);
