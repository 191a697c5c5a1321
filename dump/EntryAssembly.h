#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "BootSector.h"
#include "DumpEntry.h"
#include "DumpReader.h"
#include "FileReplacement.h"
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

// How much of an entry the dump holds. A dump cut short (an incomplete readout) or a record that
// claims more than the dump holds leaves entries that cannot be supplied in full; their bytes
// that exist are still loaded, and this tells the front ends what is missing.
struct EntryExtent {
  std::int64_t promised = 0;   // bytes the entry's directory record or cluster list promises
  std::int64_t available = 0;  // of those, the bytes the dump holds
  // The record or the allocation chain itself runs past what the dump holds (or past anything a
  // dump of its size could hold), so promised is only a lower bound.
  bool promiseOpen = false;
  // A read gave fewer bytes than the dump's size promised: the dump shrank after it was opened,
  // and the entry ends where the dump ended (available).
  bool dumpShrank = false;

  bool Complete() const { return !promiseOpen && !dumpShrank && available == promised; }
};

// What a load did.
struct EntryLoad {
  bool loaded = false;   // the stream holds the entry (false: refused, stream untouched)
  bool preview = false;  // show the stream as a bitmap (a .bmp not on the exclusion lists)
  LoadRefusal refusal = LoadRefusal::None;
  EntryExtent extent;  // of the entry loaded
};

// The cluster list of an allocation-table entry: its first cluster, then the values of the
// consecutive allocation-table entries from its own entry on, up to but not including the first
// end-of-chain entry. Collecting stops at the end of the file, which leaves the chain open. No
// more clusters are kept than the dump can hold (a free run of a damaged table would repeat
// cluster 0 without end); the rest of the chain is counted in length, so that the size the table
// promises stays known.
struct ClusterList {
  std::vector<std::uint32_t> clusters;
  bool open = false;       // no end-of-chain entry was reached
  std::size_t length = 0;  // clusters in the chain: clusters.size() and any counted past them
};
// The dump must be open.
ClusterList CollectClusters(DumpReader& reader, const PageGeometry& geometry,
                            const BootSector& bootSector, std::uint32_t firstCluster);

// Assembles an allocation-table entry into stream (emptied first): every cluster of its list,
// 1024 bytes each, spare bytes dropped; a cluster that starts beyond the end of the dump ends
// the assembly; bytes of a cluster the dump does not hold are zero. A read that gives fewer
// bytes than the dump's size at opening promised (the dump shrank) ends the stream there. Applies
// the correction of CorrectedFileName and leaves the stream at position 0. The dump must be open.
EntryLoad LoadChainEntry(DumpReader& reader, const PageGeometry& geometry,
                         const BootSector& bootSector, const DumpEntry& entry, MemoryStream& stream,
                         const LoadProgress& progress = {});

// Assembles a directory-table entry into stream (emptied first): size data bytes from its
// offset, spare bytes dropped. The stream ends where the dump ends when the entry's stretch
// runs past it, or where a read gave fewer bytes than the dump's size promised. Leaves the stream
// at position 0. The dump must be open.
EntryLoad LoadDirectoryEntry(DumpReader& reader, const PageGeometry& geometry,
                             const DumpEntry& entry, MemoryStream& stream);

// The same assemblies written block by block, as extraction streams them to a file: a buffer of
// at most StreamedBlockSize bytes, whatever the entry's size. The bytes are those the loads
// put into the stream. Returns the entry's extent.
inline constexpr std::size_t StreamedBlockSize = 1 << 20;
EntryExtent WriteChainEntry(DumpReader& reader, const PageGeometry& geometry,
                            const BootSector& bootSector, const DumpEntry& entry,
                            const BlockWriter& write);
EntryExtent WriteDirectoryEntry(DumpReader& reader, const PageGeometry& geometry,
                                const DumpEntry& entry, const BlockWriter& write);

// What a load of the entry would find, without assembling it: the allocation-table entry's
// cluster list is collected (the dump must be open), the directory-table entry's stretch is
// compared with the dump's size.
EntryExtent MeasureChainEntry(DumpReader& reader, const PageGeometry& geometry,
                              const BootSector& bootSector, const DumpEntry& entry);
EntryExtent MeasureDirectoryEntry(const PageGeometry& geometry, const DumpEntry& entry,
                                  std::int64_t dumpSize);

// True for a bitmap to preview: the name (blanks trimmed for directory entries) holds ".bmp"
// and not ".gz", and the entry's key text is not on its kind's exclusion list.
bool ShouldPreview(const DumpEntry& entry);
