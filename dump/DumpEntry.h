#pragma once

#include <cstdint>
#include <string>

enum class DumpKind {
  AllocationTable,  // FAT-style volume; entries are runs of the allocation table
  DirectoryTable    // "TITAN FILE SYSTEM" image; entries are directory records
};

// One line of the file list, kept as its fields. Readers take the fields from here; LineText()
// renders the exact text the list shows (Windows-1252 bytes).
struct DumpEntry {
  DumpKind kind = DumpKind::AllocationTable;
  int position = 0;                // one-based position in the list
  std::uint32_t firstCluster = 0;  // allocation-table entries: index of the run's first entry
  std::int64_t fileOffset = 0;     // file offset of the entry's first data byte
  std::uint32_t size = 0;          // directory-table entries: the size of the record, in full
  std::string name;                // raw Windows-1252 bytes as found (empty until named)
  bool named = false;              // allocation-table entries: the naming pass has reached it
  bool recordCut = false;  // directory-table entries: the dump ends inside the record, so the
                           // size holds only the bytes that were there

  // Allocation table: "[ CCCCCC - OOOOOOOO ]", then " - " and the name once named.
  // Directory table:  "[ OOOOOOOO - SSSSSS ] " and the name as stored.
  // A number too wide for its field grows the field; it is never cut.
  std::string LineText() const;
  // The first-cluster text "CCCCCC" (allocation table) or the offset text "OOOOOOOO"
  // (directory table) that the preview exclusion lists are compared with.
  std::string KeyText() const;
};
