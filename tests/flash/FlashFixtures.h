#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "EccDetection.h"
#include "PageGeometry.h"

// Pages of synthetic dumps, built in code.
enum class PageKind {
  Data,    // random data, random spare bytes, codes at the place if there is one
  Erased,  // every byte 0xFF
  Zeros,   // zero data, spare bytes 0xFF: its codes read FF FF FF wherever they stand
};

// A page of the geometry; random bytes come from random.
std::vector<std::uint8_t> MakePage(const PageGeometry& geometry, PageKind kind,
                                   const std::optional<EccPlace>& place, std::mt19937& random);

// A dump of pages of these kinds, in turn.
std::vector<std::uint8_t> MakeDump(const PageGeometry& geometry, const std::vector<PageKind>& kinds,
                                   const std::optional<EccPlace>& place, unsigned seed = 25);

std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed);
