/*
 * Writes selected dump entries as files into a folder, optionally into one subfolder per directory
 * position. ExtractEntries first checks every index, then opens an ExtractionFolder. For each
 * entry it picks a subfolder, cuts the name, and streams the entry's bytes through the writer
 * callback into the folder's Save, recording path, size and extent. The other overloads turn a
 * whole-stream loader into a writer or pass every index. Progress is reported as (done, total)
 * pairs, starting with 0.
 */
#include "Extraction.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "DirectoryEntryIndexes.h"
#include "ExtractionFolder.h"

namespace {

// Names longer than this are cut, not refused.
constexpr std::size_t kMaxEntryNameLength = 255;

}  // namespace

std::string ExtractionEntryName(const DumpEntry& entry) {
  return entry.name.substr(0, kMaxEntryNameLength);
}

std::string FolderNameFor(int position, DumpKind kind, bool ignoreStructure) {
  if (kind == DumpKind::DirectoryTable || ignoreStructure) {
    return "";
  }
  // The folder opened last carries over to every entry up to the next directory position.
  const auto after =
      std::upper_bound(DirectoryEntryIndexes.begin(), DirectoryEntryIndexes.end(), position);
  if (after == DirectoryEntryIndexes.begin()) {
    return "";
  }
  return "Dir_" + std::to_string(*(after - 1));
}

std::vector<ExtractedFile> ExtractEntries(const std::string& folder,
                                          std::optional<FileIdentity> dump,
                                          std::span<const DumpEntry> entries,
                                          std::span<const std::size_t> indexes, DumpKind kind,
                                          bool ignoreStructure, const EntryWriter& writeEntry,
                                          const ExtractionProgress& progress) {
  // Every index is checked before the folder is opened, so a bad one throws with nothing written;
  // the message names it one-based.
  for (const std::size_t index : indexes) {
    if (index >= entries.size()) {
      throw std::out_of_range("no entry " + std::to_string(index + 1) + " in the list");
    }
  }
  ExtractionFolder target(folder, dump);
  std::vector<ExtractedFile> written;
  const std::size_t total = indexes.size();
  if (progress) {
    progress(0, total);
  }
  for (const std::size_t index : indexes) {
    const DumpEntry& entry = entries[index];
    // The +1 turns the zero-based index into the one-based position that FolderNameFor compares.
    std::string subfolder = FolderNameFor(static_cast<int>(index) + 1, kind, ignoreStructure);
    // When the subfolder cannot be opened, the entry goes into the main folder instead.
    if (!subfolder.empty() && !target.OpenSubfolder(subfolder)) {
      subfolder.clear();
    }
    const std::string name = ExtractionEntryName(entry);
    EntryExtent extent;
    std::int64_t size = 0;
    // size counts the bytes as they pass through to the folder's writer, block by block.
    const SavedFile saved = target.Save(subfolder, name, [&](const BlockWriter& write) {
      extent = writeEntry(index, [&](std::span<const std::uint8_t> block) {
        write(block);
        size += static_cast<std::int64_t>(block.size());
      });
    });
    // A refused save reports size 0, whatever was counted, and keeps its error code.
    written.push_back({index, saved.path, saved.refusedError == 0 ? size : 0, extent,
                       saved.sidesteppedDump, saved.refusedError});
    if (progress) {
      progress(written.size(), total);
    }
  }
  return written;
}

namespace {

// A loader as a writer: the loaded stream is written whole.
EntryWriter WriterOf(const EntryLoader& loadEntry) {
  // The writer holds loadEntry by reference, so it is valid only while loadEntry lives; each
  // overload uses it within its own call.
  return [&loadEntry](std::size_t index, const BlockWriter& write) {
    const LoadedEntry loaded = loadEntry(index);
    write(loaded.stream.Bytes());
    return loaded.extent;
  };
}

std::vector<std::size_t> EveryIndex(std::size_t count) {
  std::vector<std::size_t> indexes(count);
  // Fills 0 to count − 1, so ExtractAll extracts the entries in list order.
  std::iota(indexes.begin(), indexes.end(), std::size_t{0});
  return indexes;
}

}  // namespace

std::vector<ExtractedFile> ExtractEntries(const std::string& folder,
                                          std::optional<FileIdentity> dump,
                                          std::span<const DumpEntry> entries,
                                          std::span<const std::size_t> indexes, DumpKind kind,
                                          bool ignoreStructure, const EntryLoader& loadEntry,
                                          const ExtractionProgress& progress) {
  return ExtractEntries(folder, dump, entries, indexes, kind, ignoreStructure, WriterOf(loadEntry),
                        progress);
}

std::vector<ExtractedFile> ExtractAll(const std::string& folder, std::optional<FileIdentity> dump,
                                      std::span<const DumpEntry> entries, DumpKind kind,
                                      bool ignoreStructure, const EntryLoader& loadEntry,
                                      const ExtractionProgress& progress) {
  return ExtractEntries(folder, dump, entries, EveryIndex(entries.size()), kind, ignoreStructure,
                        WriterOf(loadEntry), progress);
}

std::vector<ExtractedFile> ExtractAll(const std::string& folder, std::optional<FileIdentity> dump,
                                      std::span<const DumpEntry> entries, DumpKind kind,
                                      bool ignoreStructure, const EntryWriter& writeEntry,
                                      const ExtractionProgress& progress) {
  return ExtractEntries(folder, dump, entries, EveryIndex(entries.size()), kind, ignoreStructure,
                        writeEntry, progress);
}
