/*
 * Finds where each page's spare bytes hold the Hamming codes of its data. SampledRuns picks runs
 * of whole pages, and DetectEcc reads each run into one reused buffer and passes every page to
 * PlaceTally. PlaceTally computes a page's codes once in the first byte order and gets the second
 * order by swapping the first two bytes of each 3-byte code. It then counts, for every spare
 * offset and both orders, the pages whose spare bytes match. EccMatches is the check for a single
 * page at a known place.
 */
#include "EccDetection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Index 0 is the order HammingCodes computes. matches_ is laid out offset by offset with this
// order inside each, and max_element returns the first maximum, so ties go to the lowest offset
// and then to Linux.
constexpr std::array<EccByteOrder, 2> kOrders = {EccByteOrder::Linux, EccByteOrder::SmartMedia};

// A place is found when it checks on at least this share of the counted pages.
constexpr std::int64_t kRequiredPercent = 99;

// The pages read: all of them for a dump that has no more than the sample holds, otherwise
// DetectionRuns runs of neighbouring pages spread evenly from the first page to the last.
struct PageRun {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

std::vector<PageRun> SampledRuns(std::int64_t pageCount) {
  std::vector<PageRun> runs;
  // With 256 runs of 32 pages the sample covers 8192 pages. A dump of 100 pages gives runs
  // starting at 0, 32, 64 and 96, of 32, 32, 32 and 4 pages.
  if (pageCount <= DetectionRuns * DetectionRunPages) {
    for (std::int64_t first = 0; first < pageCount; first += DetectionRunPages) {
      runs.push_back({first, std::min(DetectionRunPages, pageCount - first)});
    }
    return runs;
  }
  // Run starts go from 0 to lastStart inclusive, so the last run ends on the last page. Because
  // pageCount exceeds 8192 here, consecutive starts lie at least 32 apart and runs never overlap.
  // For example, 10000 pages gives lastStart 9968, and run 1 starts at 9968 / 255 = 39.
  const std::int64_t lastStart = pageCount - DetectionRunPages;
  for (std::int64_t run = 0; run < DetectionRuns; ++run) {
    runs.push_back({lastStart * run / (DetectionRuns - 1), DetectionRunPages});
  }
  return runs;
}

bool AllFF(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0xFF; });
}

// Tallies, for every place, the counted pages it checks on.
class PlaceTally {
 public:
  // Holds two counters per offset, one for each order. It also holds two code buffers of codeBytes
  // each, which are overwritten for every page.
  PlaceTally(std::size_t places, std::size_t codeBytes)
      : codeBytes_(codeBytes), matches_(places * kOrders.size(), 0), codes_(kOrders.size()) {
    for (auto& codes : codes_) {
      codes.resize(codeBytes);
    }
  }

  void Count(std::span<const std::uint8_t> data, std::span<const std::uint8_t> spare) {
    // The orders differ only in which line parity byte comes first.
    HammingCodes(data, kOrders[0], codes_[0]);
    codes_[1] = codes_[0];
    for (std::size_t code = 0; code < codeBytes_; code += EccCodeSize) {
      std::swap(codes_[1][code], codes_[1][code + 1]);
    }
    // A skipped page is left out of pages_ as well, so the 99% share is taken only of the pages
    // that can tell places apart.
    if (AllFF(codes_[0])) {
      return;
    }
    ++pages_;
    const std::size_t places = matches_.size() / kOrders.size();
    // Offsets run from 0 to the spare size minus codeBytes, so memcmp stays inside a spare span of
    // PageSpareSize bytes.
    for (std::size_t offset = 0; offset < places; ++offset) {
      for (std::size_t order = 0; order < kOrders.size(); ++order) {
        if (std::memcmp(spare.data() + offset, codes_[order].data(), codeBytes_) == 0) {
          ++matches_[offset * kOrders.size() + order];
        }
      }
    }
  }

  EccDetection Result() const {
    EccDetection detection;
    detection.pagesChecked = pages_;
    const auto best = std::max_element(matches_.begin(), matches_.end());
    if (best == matches_.end()) {
      return detection;
    }
    const auto index = static_cast<std::size_t>(best - matches_.begin());
    detection.bestPlace = {index / kOrders.size(), kOrders[index % kOrders.size()]};
    detection.pagesMatching = *best;
    // The share is tested in integers. With 1000 counted pages, 990 matches gives 99000 >= 99000
    // and is found, while 989 is not. With no counted pages, bestPlace is still filled but place
    // stays empty.
    if (pages_ > 0 && *best * 100 >= pages_ * kRequiredPercent) {
      detection.place = detection.bestPlace;
    }
    return detection;
  }

 private:
  std::size_t codeBytes_;
  std::vector<std::int64_t> matches_;             // by offset, then order
  std::vector<std::vector<std::uint8_t>> codes_;  // the page's codes in each order
  std::int64_t pages_ = 0;
};

}  // namespace

// With 256-byte blocks and 3-byte codes, 2048 data bytes give 8 blocks and 24 code bytes.
std::size_t EccBytesPerPage(const PageGeometry& geometry) {
  if (geometry.PageDataSize <= 0 || geometry.PageDataSize % EccBlockSize != 0) {
    return 0;
  }
  return static_cast<std::size_t>(geometry.PageDataSize) / EccBlockSize * EccCodeSize;
}

bool EccMatches(std::span<const std::uint8_t> data, std::span<const std::uint8_t> spare,
                const EccPlace& place) {
  if (data.size() % EccBlockSize != 0) {
    return false;
  }
  const std::size_t codeBytes = data.size() / EccBlockSize * EccCodeSize;
  // The offset is compared first so the unsigned subtraction cannot wrap when the place starts
  // past the spare run.
  if (place.spareOffset > spare.size() || spare.size() - place.spareOffset < codeBytes) {
    return false;
  }
  std::vector<std::uint8_t> codes(codeBytes);
  HammingCodes(data, place.order, codes);
  return std::equal(codes.begin(), codes.end(),
                    spare.begin() + static_cast<std::ptrdiff_t>(place.spareOffset));
}

EccDetection DetectEcc(const PageGeometry& geometry, const ByteSource& dump) {
  const std::size_t codeBytes = EccBytesPerPage(geometry);
  // Detection needs pages that are exactly data plus spare, because each page below is split at
  // dataSize.
  if (codeBytes == 0 || geometry.PageSpareSize < static_cast<std::int64_t>(codeBytes) ||
      geometry.PageSize != geometry.PageDataSize + geometry.PageSpareSize) {
    return {};
  }
  const auto pageSize = static_cast<std::size_t>(geometry.PageSize);
  const auto dataSize = static_cast<std::size_t>(geometry.PageDataSize);
  // One place for each offset where the codes fit. For example, 64 spare bytes and 24 code bytes
  // give 41 offsets, each tested in both orders.
  PlaceTally tally(static_cast<std::size_t>(geometry.PageSpareSize) - codeBytes + 1, codeBytes);

  std::vector<std::uint8_t> pages(pageSize * DetectionRunPages);
  // Integer division drops a trailing partial page, so only whole pages are sampled.
  for (const PageRun& run : SampledRuns(dump.size / geometry.PageSize)) {
    const std::span<std::uint8_t> runBytes =
        std::span(pages).first(pageSize * static_cast<std::size_t>(run.count));
    ReadExactly(dump, run.first * geometry.PageSize, runBytes);
    for (std::size_t page = 0; page < static_cast<std::size_t>(run.count); ++page) {
      const std::span<const std::uint8_t> bytes = runBytes.subspan(page * pageSize, pageSize);
      tally.Count(bytes.first(dataSize), bytes.subspan(dataSize));
    }
  }
  return tally.Result();
}
