/*
 * Compares two dumps in two passes that fill one DumpComparison: first the stored files, matched
 * by key, then the raw bytes page by page in the first dump's geometry. FilesToCompare names both
 * dumps' files the same way. CompareFiles runs the file pass before PageComparer. The byte pass
 * reads 512 pages at a time from each image and counts differing data and spare bytes. Only with
 * listPages does it record each page and its owners in each dump.
 */
#include "DumpComparison.h"

#include <algorithm>
#include <map>
#include <span>

#include "FileDigests.h"
#include "PageOwners.h"

namespace {

// Pages are compared this many at a time.
constexpr std::int64_t kPagesPerRead = 512;

std::uint32_t Crc32Of(const MemoryStream& stream) {
  return DigestsOf(stream.Bytes()).crc32;
}

FileChange Change(FileChange::Kind kind, const std::string& label) {
  FileChange change;
  change.kind = kind;
  change.label = label;
  return change;
}

// emplace keeps the first of equal keys, so a later new file with the same key is never matched
// and is reported Added. Old files are visited in order, so changes lists them first, then the
// unmatched new files in their order.
void CompareFileContents(ComparedFiles& files, DumpComparison& result) {
  std::map<std::string, std::size_t> newByKey;
  const std::vector<StoredFile>& oldFiles = files.oldFiles.Files();
  const std::vector<StoredFile>& newFiles = files.newFiles.Files();
  for (std::size_t i = 0; i < newFiles.size(); ++i) {
    newByKey.emplace(newFiles[i].key, i);
  }
  std::vector<bool> newMatched(newFiles.size(), false);
  MemoryStream oldBytes;
  MemoryStream newBytes;
  for (std::size_t i = 0; i < oldFiles.size(); ++i) {
    // Loaded before the lookup, because a Removed file also reports its size and CRC.
    files.oldFiles.Load(i, oldBytes);
    const auto found = newByKey.find(oldFiles[i].key);
    if (found == newByKey.end()) {
      FileChange removed = Change(FileChange::Kind::Removed, oldFiles[i].label);
      removed.oldFile = i;
      removed.oldSize = oldBytes.Size();
      removed.oldCrc32 = Crc32Of(oldBytes);
      result.changes.push_back(std::move(removed));
      continue;
    }
    const std::size_t j = found->second;
    newMatched[j] = true;
    files.newFiles.Load(j, newBytes);
    const auto oldSpan = oldBytes.Bytes();
    const auto newSpan = newBytes.Bytes();
    // The four-iterator std::equal also requires equal lengths, so a file that only grew counts as
    // Changed.
    if (std::equal(oldSpan.begin(), oldSpan.end(), newSpan.begin(), newSpan.end())) {
      ++result.unchanged;
      continue;
    }
    FileChange changed = Change(FileChange::Kind::Changed, oldFiles[i].label);
    changed.oldFile = i;
    changed.newFile = j;
    changed.oldSize = oldBytes.Size();
    changed.newSize = newBytes.Size();
    changed.oldCrc32 = Crc32Of(oldBytes);
    changed.newCrc32 = Crc32Of(newBytes);
    result.changes.push_back(std::move(changed));
  }
  for (std::size_t j = 0; j < newFiles.size(); ++j) {
    if (!newMatched[j]) {
      files.newFiles.Load(j, newBytes);
      FileChange added = Change(FileChange::Kind::Added, newFiles[j].label);
      added.newFile = j;
      added.newSize = newBytes.Size();
      added.newCrc32 = Crc32Of(newBytes);
      result.changes.push_back(std::move(added));
    }
  }
}

// The distinct owners of the data offsets [start, end) at which differs is true.
std::vector<std::string> OwnersOf(const PageOwners& owners, std::int64_t start,
                                  std::span<const std::uint8_t> differs) {
  // Walks the owner stretches that cover [start, end), clipping each to end, and names a stretch's
  // owner once if any of its bytes differs; names keep first-seen order. Example: start 1000, 16
  // flags, one stretch ending at 1008 and the next past 1016. If only offset 1010 differs, only
  // the second owner is named. Each stretch must end after at for the walk to advance.
  std::vector<std::string> names;
  const auto end = start + static_cast<std::int64_t>(differs.size());
  for (std::int64_t at = start; at < end;) {
    const PageOwners::Stretch stretch = owners.OwnerAt(at);
    const std::int64_t stop = std::min(stretch.end, end);
    const bool any = std::any_of(differs.begin() + (at - start), differs.begin() + (stop - start),
                                 [](std::uint8_t d) { return d != 0; });
    if (any && std::find(names.begin(), names.end(), stretch.owner) == names.end()) {
      names.push_back(stretch.owner);
    }
    at = stop;
  }
  return names;
}

class PageComparer {
 public:
  PageComparer(ComparedFiles& files, const ComparisonOptions& options, DumpComparison& result)
      : oldImage_(files.oldFiles.Image()),
        newImage_(files.newFiles.Image()),
        geometry_(oldImage_.Geometry()),
        result_(result) {
    if (options.listPages) {
      oldOwners_.emplace(files.oldFiles);
      newOwners_.emplace(files.newFiles);
    }
  }

  void Run() {
    RawDifference& raw = result_.raw;
    raw.oldSize = oldImage_.DumpSize();
    raw.newSize = newImage_.DumpSize();
    // Running to the larger size compares the longer dump's tail against nothing. Past the shorter
    // dump's end, ReadAt holds fewer bytes, and those bytes count as differing.
    const std::int64_t end = std::max(raw.oldSize, raw.newSize);
    const std::int64_t step = geometry_.PageSize * kPagesPerRead;
    std::vector<std::uint8_t> oldBlock(static_cast<std::size_t>(step));
    std::vector<std::uint8_t> newBlock(static_cast<std::size_t>(step));
    for (std::int64_t at = 0; at < end; at += step) {
      const auto count = static_cast<std::size_t>(std::min(step, end - at));
      const std::size_t oldHeld = oldImage_.Reader().ReadAt(at, std::span(oldBlock).first(count));
      const std::size_t newHeld = newImage_.Reader().ReadAt(at, std::span(newBlock).first(count));
      for (std::size_t page = 0; page < count;
           page += static_cast<std::size_t>(geometry_.PageSize)) {
        // The last block may end mid-page, so a page is cut at count.
        const std::size_t pageEnd =
            std::min(count, page + static_cast<std::size_t>(geometry_.PageSize));
        ComparePage(at, page, pageEnd, oldBlock, newBlock, oldHeld, newHeld);
      }
    }
  }

 private:
  void ComparePage(std::int64_t blockStart, std::size_t page, std::size_t pageEnd,
                   const std::vector<std::uint8_t>& oldBlock,
                   const std::vector<std::uint8_t>& newBlock, std::size_t oldHeld,
                   std::size_t newHeld) {
    // Whole-page equality is taken only when both dumps hold every byte of the page.
    if (pageEnd <= std::min(oldHeld, newHeld) &&
        std::equal(oldBlock.begin() + static_cast<std::ptrdiff_t>(page),
                   oldBlock.begin() + static_cast<std::ptrdiff_t>(pageEnd),
                   newBlock.begin() + static_cast<std::ptrdiff_t>(page))) {
      return;  // the common case, at memcmp's speed
    }
    // The page's first PageDataSize bytes are data and the rest are spare. differs_ covers just
    // the data run, and a cut page may have a shorter run or no spare bytes.
    const std::size_t dataEnd =
        std::min(pageEnd, page + static_cast<std::size_t>(geometry_.PageDataSize));
    differs_.assign(dataEnd - page, 0);
    PageDifference difference;
    difference.fileOffset = blockStart + static_cast<std::int64_t>(page);
    for (std::size_t i = page; i < pageEnd; ++i) {
      // A byte one dump lacks differs, whatever the other holds there.
      const bool bothHold = i < oldHeld && i < newHeld;
      if (bothHold && oldBlock[i] == newBlock[i]) {
        continue;
      }
      if (i < dataEnd) {
        ++difference.dataBytes;
        differs_[i - page] = 1;
      } else {
        ++difference.spareBytes;
      }
    }
    if (difference.dataBytes == 0 && difference.spareBytes == 0) {
      return;
    }
    RawDifference& raw = result_.raw;
    ++raw.pages;
    raw.dataBytes += difference.dataBytes;
    raw.spareBytes += difference.spareBytes;
    // Totals are always kept, but pages are stored only when owners were built, that is, with
    // listPages.
    if (oldOwners_) {
      NameOwners(difference);
      result_.pages.push_back(std::move(difference));
    }
  }

  void NameOwners(PageDifference& difference) {
    if (difference.dataBytes == 0) {
      differs_.assign(differs_.size(), 1);  // spare bytes only: the page's data run
    }
    // DataBefore turns the page's file offset into the data offset that the owner stretches are
    // counted in.
    const std::int64_t dataStart = geometry_.DataBefore(difference.fileOffset);
    difference.owners = OwnersOf(*oldOwners_, dataStart, differs_);
    std::vector<std::string> newOwners = OwnersOf(*newOwners_, dataStart, differs_);
    // newOwners stays empty when both dumps name the same owners.
    if (newOwners != difference.owners) {
      difference.newOwners = std::move(newOwners);
    }
  }

  const DumpImage& oldImage_;
  const DumpImage& newImage_;
  PageGeometry geometry_;
  DumpComparison& result_;
  std::optional<PageOwners> oldOwners_;
  std::optional<PageOwners> newOwners_;
  std::vector<std::uint8_t> differs_;  // per data byte of the page: 1 where it differs
};

}  // namespace

ComparedFiles FilesToCompare(DumpImage& oldImage, DumpImage& newImage) {
  std::optional<VolumeTree> oldTree = ReadableVolumeTree(oldImage);
  // The second tree is read only when the first dump has one, and trees are used only when both
  // dumps have one, so both are keyed alike.
  std::optional<VolumeTree> newTree = oldTree ? ReadableVolumeTree(newImage) : std::nullopt;
  if (oldTree && newTree) {
    return {StoredFiles(oldImage, std::move(*oldTree)), StoredFiles(newImage, std::move(*newTree))};
  }
  return {StoredFiles(oldImage), StoredFiles(newImage)};
}

DumpComparison CompareFiles(ComparedFiles& files, const ComparisonOptions& options) {
  DumpComparison result;
  // FilesToCompare gives both dumps the same naming, so the first dump's naming stands for both.
  result.naming = files.oldFiles.Naming();
  CompareFileContents(files, result);
  PageComparer(files, options, result).Run();
  return result;
}

DumpComparison CompareDumps(DumpImage& oldImage, DumpImage& newImage,
                            const ComparisonOptions& options) {
  ComparedFiles files = FilesToCompare(oldImage, newImage);
  return CompareFiles(files, options);
}
