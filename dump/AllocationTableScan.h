#pragma once

#include <cstdint>
#include <vector>

#include "DumpEntry.h"
#include "DumpReader.h"
#include "PageGeometry.h"

// Scan extent: the scan stops once its total reaches this value (238 or 239 reads).
inline constexpr std::int64_t ScanTotalLimit = 58720256;

// Reads the allocation table's pages from fatOffset (the dump must be open) and appends
// one unnamed entry to entries for every run of entries that ends in an end-of-chain entry,
// then the run in progress when the scan stops. The table is taken as a sequence, chains are
// not followed. Entries the dump does not hold (it ends inside the extent) are not examined.
// Entries appended before an IoError stay in entries.
void ScanAllocationTable(DumpReader& reader, const PageGeometry& geometry, std::int64_t fatOffset,
                         std::vector<DumpEntry>& entries);

// Names every entry in list order from the first 64 bytes at its file offset (the dump must be
// open). Entries not reached when an IoError ends it stay unnamed.
void NameListEntries(DumpReader& reader, std::vector<DumpEntry>& entries);
