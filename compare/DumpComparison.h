#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DumpImage.h"
#include "StoredFiles.h"

// Two dumps side by side: the files that were added, removed or changed, and the pages whose
// bytes differ, data and spare bytes counted apart.

struct FileChange {
  enum class Kind { Added, Removed, Changed };
  Kind kind = Kind::Changed;
  std::string label;  // as StoredFile::label of the dump that holds it (the first for Changed)
  std::size_t oldFile = 0;  // index into the first dump's files (Removed, Changed)
  std::size_t newFile = 0;  // index into the second dump's files (Added, Changed)
  std::optional<std::int64_t> oldSize;
  std::optional<std::int64_t> newSize;
  std::optional<std::uint32_t> oldCrc32;
  std::optional<std::uint32_t> newCrc32;
};

struct PageDifference {
  std::int64_t fileOffset = 0;  // of the page's first byte
  std::int64_t dataBytes = 0;   // differing bytes of its data run
  std::int64_t spareBytes = 0;  // differing bytes of its spare run
  // The files or regions the page's differing data bytes belong to in the first dump (all of
  // its data run's when only spare bytes differ), and in the second where it differs.
  std::vector<std::string> owners;
  std::vector<std::string> newOwners;
};

// The dumps compared byte for byte, page by page, in the first dump's page geometry. A byte that
// only one of them holds (they differ in size) counts as differing.
struct RawDifference {
  std::int64_t oldSize = 0;
  std::int64_t newSize = 0;
  std::int64_t pages = 0;  // pages with any differing byte
  std::int64_t dataBytes = 0;
  std::int64_t spareBytes = 0;

  bool Same() const { return pages == 0; }
};

struct DumpComparison {
  FileNaming naming = FileNaming::ListEntries;
  std::vector<FileChange> changes;  // the first dump's files in order, then the added ones
  std::int64_t unchanged = 0;
  RawDifference raw;
  std::vector<PageDifference> pages;  // only when asked for

  bool Same() const { return changes.empty() && raw.Same(); }
};

struct ComparisonOptions {
  bool listPages = false;
};

// The files of each dump, named alike: by their volume paths when both dumps hold a volume tree
// that can be read, else as their lists name them (see StoredFile::key). Both images must stay
// open. Throws IoError.
struct ComparedFiles {
  StoredFiles oldFiles;
  StoredFiles newFiles;
};
ComparedFiles FilesToCompare(DumpImage& oldImage, DumpImage& newImage);

// Compares the files (each loaded once) and the dumps' bytes. Throws IoError.
DumpComparison CompareFiles(ComparedFiles& files, const ComparisonOptions& options = {});
DumpComparison CompareDumps(DumpImage& oldImage, DumpImage& newImage,
                            const ComparisonOptions& options = {});
