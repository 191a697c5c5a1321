#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Applies a BPS patch to source, written plainly from the format's description and apart from
// the writer: it checks the magic, the sizes, every action's bounds and all three CRC32s, and
// throws std::runtime_error naming the first fault.
std::vector<std::uint8_t> ApplyBps(std::span<const std::uint8_t> source,
                                   std::span<const std::uint8_t> patch);
