#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "VolumeBytes.h"

// The entries of the allocation table and the two ways they are read. An entry is a
// little-endian 32-bit word; entry k describes cluster k. The two readers take different values
// from the same word, and both are needed:
// - The file list reads the low 24 bits and takes every value from 0xFFFFF0 up as the end of a
//   run. It reads the table as a sequence of runs, not as chains, and which entries end a run
//   decides the list's positions, and with them the names the firmware's position tables give:
//   a 28-bit reading would move the positions and rename files.
// - The volume's own directories are read along FAT32 chains, which take the low 28 bits as the
//   file system defines them (the top four bits are reserved): 0 is a free cluster, 0x0FFFFFF7 a
//   bad one, 0x0FFFFFF8 and up end the chain, anything else names the next cluster.
// They part on the words whose low 24 bits are 0xFFFFF0 or more, such as the bad-cluster mark
// or a cluster number like 0x00FFFFF5 (a run ends there, a chain goes on), and on the words with
// any of bits 24 to 27 set, such as 0x01000005 (cluster 5 for the list, 0x1000005 for a chain).

inline constexpr std::int64_t AllocationEntrySize = 4;

// ---- The file list's 24-bit entries ----

inline constexpr std::uint32_t ListEntryMask = 0xFFFFFF;
inline constexpr std::uint32_t ListRunEnd = 0xFFFFF0;  // masked values from here end a run

// The list's entry at byte offset of bytes, whose four bytes the caller knows bytes holds.
inline std::uint32_t ListEntryAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const std::uint8_t* word = bytes.data() + offset;
  return (std::uint32_t{word[0]} | std::uint32_t{word[1]} << 8 | std::uint32_t{word[2]} << 16 |
          std::uint32_t{word[3]} << 24) &
         ListEntryMask;
}

inline bool EndsRun(std::uint32_t listEntry) {
  return listEntry >= ListRunEnd;
}

// The list scan rules out whole blocks of entries at once: most entries continue their run, and
// a test without branches is one the compiler does several entries at a time.
inline constexpr std::uint32_t ListEntriesPerBlock = 64;

// Whether any of the ListEntriesPerBlock entries from entry first of bytes ends a run; bytes must
// hold all of them.
inline bool AnyRunEnds(std::span<const std::uint8_t> bytes, std::uint32_t first) {
  if constexpr (std::endian::native != std::endian::little) {
    return true;  // the entries are little-endian words: let the exact test look at each
  }
  constexpr std::uint32_t endBits = ListRunEnd & ListEntryMask;
  std::array<std::uint32_t, ListEntriesPerBlock> words;
  std::memcpy(words.data(), bytes.data() + std::size_t{first} * AllocationEntrySize, sizeof words);
  std::uint32_t ends = 0;
  for (const std::uint32_t word : words) {
    ends += (word & endBits) == endBits ? 1 : 0;
  }
  return ends != 0;
}

// ---- The FAT32 chains' 28-bit entries ----

inline constexpr std::uint32_t ChainEntryMask = 0x0FFFFFFF;
inline constexpr std::uint32_t ChainBadCluster = 0x0FFFFFF7;
inline constexpr std::uint32_t ChainEndFrom = 0x0FFFFFF8;  // values from here end a chain

// The chain entry of cluster in the table at volume offset tableOffset; nothing when the volume
// bytes end before it.
std::optional<std::uint32_t> ReadChainEntry(VolumeBytes& bytes, std::int64_t tableOffset,
                                            std::uint32_t cluster);
