#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BootSector.h"
#include "DumpEntry.h"
#include "DumpReader.h"
#include "DumpRecognition.h"
#include "EntryAssembly.h"
#include "FileIdentity.h"
#include "MemoryStream.h"
#include "PageGeometry.h"
#include "VolumeBytes.h"

// The recognition text at the start of a directory-table image (17 bytes, no terminator).
inline constexpr std::string_view DirectoryTableSignature = "TITAN FILE SYSTEM";

// A stretch of the dump file that the dump's own geometry says it holds: file offsets from
// start up to, not including, end.
struct DumpRegion {
  enum class Kind { AllocationTable, DataArea };
  Kind kind = Kind::DataArea;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// The state of the open dump, as the main window keeps it: the path, the kind, the page
// geometry, the shared read buffer, the boot sector record, the allocation table's offset and
// the file list as structured entries. The dump is opened once and held open until another dump
// is opened or it is closed: every operation reads that one open file.
class DumpImage {
 public:
  // Opens the dump at path: recognises its kind from the first 17 bytes, sets the geometry,
  // reads the boot sector and scans the allocation table (naming every entry), or lists the
  // directory table, and keeps the dump open. Throws IoError: when the dump cannot be opened
  // nothing changes (the dump open before stays open); what was listed before a later failure
  // stays in Entries().
  void Open(const std::string& path);

  // Operations of the opening, on the open dump.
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

  // Writes the entry at zero-based index (inside the list) block by block, the bytes its load
  // would put into a stream, through a buffer of at most StreamedBlockSize bytes. Returns its
  // extent.
  EntryExtent WriteEntry(std::size_t index, const BlockWriter& write);

  // How much of the entry at zero-based index (inside the list) the dump holds, as its load
  // would find it, without loading it.
  EntryExtent MeasureEntry(std::size_t index);

  // The regions the dump's geometry needs. An allocation-table image: its allocation table as
  // long as the boot sector makes it, and its data area from cluster 0 to the end of the volume
  // the boot sector gives. A directory-table image: the files' data, from the first file's data
  // to the end of the last listed entry's. A region that ends past DumpSize() is cut short.
  std::vector<DumpRegion> NeededRegions() const;

  const std::string& DumpPath() const { return path_; }  // the DumpFile path
  std::int64_t DumpSize() const { return reader_.Size(); }
  // The open dump, whatever name it is reached by: what an extraction must never replace.
  FileIdentity DumpIdentity() const { return reader_.Identity(); }
  bool IsDirectoryTable() const { return kind_ == DumpKind::DirectoryTable; }
  // Whether the open file looks like a dump at all (see JudgeDump); its list is noise if not.
  DumpDoubt Doubt() const { return doubt_; }
  DumpKind Kind() const { return kind_; }
  const PageGeometry& Geometry() const { return geometry_; }
  const BootSector& Boot() const { return bootSector_; }
  std::int64_t FatOffset() const { return fatOffset_; }
  // The volume of an allocation-table image, read through the open dump (see PagedVolumeBytes).
  PagedVolumeBytes Volume() const { return {reader_, geometry_}; }
  // The open dump itself, spare bytes and all, for reads at an offset (comparing, hashing,
  // collecting a run's clusters).
  const DumpReader& Reader() const { return reader_; }
  DumpReader& Reader() { return reader_; }

  // The value boxes of the parameter tab ("0" everywhere until an allocation-table image is
  // opened; a directory-table image leaves them as they were).
  const std::vector<BootSectorValue>& BootSectorValues() const { return bootSectorValues_; }

  // The file list: structured entries and their line texts (Windows-1252).
  const std::vector<DumpEntry>& Entries() const { return entries_; }
  std::vector<std::string> ListLines() const;

  // Closes the dump.
  void Close() { reader_.Close(); }

 private:
  bool RecognizeDirectoryTable();

  std::string path_;
  DumpKind kind_ = DumpKind::AllocationTable;
  PageGeometry geometry_;
  DumpReader reader_;
  BootSector bootSector_;
  std::int64_t fatOffset_ = 0;
  DumpDoubt doubt_ = DumpDoubt::None;
  std::vector<BootSectorValue> bootSectorValues_ = InitialBootSectorTexts();
  std::vector<DumpEntry> entries_;
};

// Why LoadDirectoryEntry would refuse selectedIndex of a list of entryCount lines.
LoadRefusal DirectoryLoadRefusal(int selectedIndex, std::size_t entryCount);
