#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "ByteSource.h"
#include "NandEcc.h"
#include "PageGeometry.h"

// A place in the spare run of every page where Hamming codes of the page's data stand: the codes
// of the data run's blocks of 256 bytes, in block order and without gaps, from spareOffset on
// (21 bytes for the 1792 data bytes of both layouts), in the given byte order. Controllers that
// keep the codes of a page together lay them out so; a layout with gaps is not looked for.
struct EccPlace {
  std::size_t spareOffset = 0;
  EccByteOrder order = EccByteOrder::Linux;

  bool operator==(const EccPlace&) const = default;
};

// Bytes of codes a page of the geometry needs at its place: 3 for every 256 data bytes, or 0 when
// its data run is not a whole number of blocks (such a page carries no such codes).
std::size_t EccBytesPerPage(const PageGeometry& geometry);

// Whether the spare run holds, at place, the codes of data (a page's data run).
bool EccMatches(std::span<const std::uint8_t> data, std::span<const std::uint8_t> spare,
                const EccPlace& place);

struct EccDetection {
  std::optional<EccPlace> place;   // the place found, or none
  EccPlace bestPlace;              // the place that checked on the most pages, found or not
  std::int64_t pagesChecked = 0;   // sampled pages whose codes can tell one place from another
  std::int64_t pagesMatching = 0;  // of those, the pages bestPlace checks on
};

// At most this many pages of a dump are read: in runs of DetectionRunPages neighbouring pages,
// spread evenly over the dump, so detection takes the same short time on a dump of any size.
inline constexpr std::int64_t DetectionRunPages = 32;
inline constexpr std::int64_t DetectionRuns = 256;

// Looks for Hamming codes that the dump carries in its spare bytes: every place in the spare run
// where the codes fit, in both byte orders, is tested against the sampled whole pages. A page
// counts only when its codes are not all FF: an erased page, and one whose codes happen to read
// FF FF FF (zeros, for one), fits a spare run that was never written just as well as one with
// codes, so it cannot tell the two apart. The place that checks on the most counted pages (the
// lowest offset, Linux's order first, among equals) is the one found when it checks on at least
// 99% of them.
EccDetection DetectEcc(const PageGeometry& geometry, const ByteSource& dump);
