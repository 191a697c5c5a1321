/*
 * Reads one FAT32 chain entry: the four little-endian bytes at the cluster's slot in the table,
 * masked to the low 28 bits, or nothing after a short read.
 */
#include "AllocationEntries.h"

std::optional<std::uint32_t> ReadChainEntry(VolumeBytes& bytes, std::int64_t tableOffset,
                                            std::uint32_t cluster) {
  std::array<std::uint8_t, AllocationEntrySize> word{};
  if (bytes.Read(tableOffset + std::int64_t{cluster} * AllocationEntrySize, word) < word.size()) {
    return std::nullopt;
  }
  return (std::uint32_t{word[0]} | std::uint32_t{word[1]} << 8 | std::uint32_t{word[2]} << 16 |
          std::uint32_t{word[3]} << 24) &
         ChainEntryMask;
}
