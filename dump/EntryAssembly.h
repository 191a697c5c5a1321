#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "BootSector.h"
#include "DumpEntry.h"
#include "DumpReader.h"
#include "MemoryStream.h"
#include "PageGeometry.h"

// First-cluster texts of allocation-table bitmaps that are never previewed.
inline constexpr std::array<std::string_view, 21> PreviewExcludedClusters = {
    "0022F8", "0026B6", "0026BE", "0026FF", "002708", "002749", "002751",
    "002793", "00279B", "0027DC", "0027E5", "00B881", "00ED03", "00ED10",
    "00ED52", "00ED5F", "00EDA1", "00EDAE", "00EDEF", "00EDFD", "00EE3E"};

// Offset texts of directory-table entries that are never previewed.
inline constexpr std::array<std::string_view, 12> PreviewExcludedOffsets = {
    "017689F6", "018720AE", "01C5F762", "01C6231A", "01C64D92", "01C6780A",
    "01C80F0A", "01C84D7A", "01C88AAA", "01C8C91A", "01C9064A", "01C6A282"};

// The one firmware file that is patched after loading: one byte at a fixed stream offset.
inline constexpr std::string_view CorrectedFileName = "domino.bms.gz";
inline constexpr std::int64_t CorrectionOffset = 8263;
inline constexpr std::uint8_t CorrectionValue = 146;

// Progress of a load, for the cluster progress bar. Each callback may be empty.
struct LoadProgress {
  std::function<void(std::size_t clusterCount)> start;  // maximum := number of clusters
  std::function<void()> step;                           // one cluster read
  std::function<void()> finish;                         // back to 0
};

// Why a load of a directory-table entry was refused; the front ends say it in their own words.
enum class LoadRefusal { None, EmptyList, NoSelection, InvalidSelection };

// What a load did.
struct EntryLoad {
  bool loaded = false;   // the stream holds the entry (false: refused, stream untouched)
  bool preview = false;  // show the stream as a bitmap (a .bmp not on the exclusion lists)
  LoadRefusal refusal = LoadRefusal::None;
};

// The cluster list of an allocation-table entry: its first cluster, then the values of the
// consecutive allocation-table entries from its own entry on, up to but not including the first
// end-of-chain entry. Collecting stops at the end of the file, and never collects more clusters
// than the dump can hold. The dump must be open.
std::vector<std::uint32_t> CollectClusters(DumpReader& reader, const PageGeometry& geometry,
                                           const BootSector& bootSector,
                                           std::uint32_t firstCluster);

// Assembles an allocation-table entry into stream (emptied first): every cluster of its list,
// 1024 bytes each, spare bytes dropped; a cluster that starts beyond the end of the dump ends
// the assembly; bytes of a cluster the dump does not hold are zero. Applies the correction of
// CorrectedFileName and leaves the stream at position 0. Opens the dump from path.
EntryLoad LoadChainEntry(DumpReader& reader, const std::string& path, const PageGeometry& geometry,
                         const BootSector& bootSector, const DumpEntry& entry, MemoryStream& stream,
                         const LoadProgress& progress = {});

// Assembles a directory-table entry into stream (emptied first): size data bytes from its
// offset, spare bytes dropped. The stream ends where the dump ends when the entry's stretch
// runs past it. Leaves the stream at position 0. Opens the dump from path.
EntryLoad LoadDirectoryEntry(DumpReader& reader, const std::string& path,
                             const PageGeometry& geometry, const DumpEntry& entry,
                             MemoryStream& stream);

// True for a bitmap to preview: the name (blanks trimmed for directory entries) holds ".bmp"
// and not ".gz", and the entry's key text is not on its kind's exclusion list.
bool ShouldPreview(const DumpEntry& entry);
