/*
 * Builds synthetic NAND dumps for tests. MakeDump seeds one generator and passes it by reference
 * to MakePage for each kind in turn, so a dump's random bytes depend only on the seed and the
 * sequence of kinds. RandomBytes gives standalone seeded buffers.
 */
#include "FlashFixtures.h"

#include "NandEcc.h"

std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(random());
  }
  return bytes;
}

std::vector<std::uint8_t> MakePage(const PageGeometry& geometry, PageKind kind,
                                   const std::optional<EccPlace>& place, std::mt19937& random) {
  const auto dataSize = static_cast<std::size_t>(geometry.PageDataSize);
  // Every page starts as all 0xFF, so Erased needs no work and Zeros only clears the data run,
  // which leaves the spare bytes at 0xFF.
  std::vector<std::uint8_t> page(static_cast<std::size_t>(geometry.PageSize), 0xFF);
  switch (kind) {
    case PageKind::Erased:
      break;
    case PageKind::Zeros:
      std::fill_n(page.begin(), dataSize, 0);
      break;
    case PageKind::Data:
      for (std::uint8_t& byte : page) {
        byte = static_cast<std::uint8_t>(random());
      }
      if (place) {
        // The codes are computed over the data run only and overwrite 21 of the random spare
        // bytes, starting spareOffset bytes past the data run.
        HammingCodes(std::span(page).first(dataSize), place->order,
                     std::span(page).subspan(dataSize + place->spareOffset, 21));
      }
      break;
  }
  return page;
}

std::vector<std::uint8_t> MakeDump(const PageGeometry& geometry, const std::vector<PageKind>& kinds,
                                   const std::optional<EccPlace>& place, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> dump;
  for (const PageKind kind : kinds) {
    const std::vector<std::uint8_t> page = MakePage(geometry, kind, place, random);
    dump.insert(dump.end(), page.begin(), page.end());
  }
  return dump;
}
