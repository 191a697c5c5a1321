#pragma once

#include <algorithm>
#include <array>

// The one-based list positions of an allocation-table image whose entries are directories of
// the firmware volume: they name those lines and open the Dir_<n> folders of an extraction.
inline constexpr std::array<int, 49> DirectoryEntryIndexes = {
    37,  47,  59,  70,  80,  92,  104, 115, 126, 137, 147, 159, 170, 188, 198, 209, 219,
    231, 242, 259, 273, 285, 300, 317, 333, 351, 368, 382, 402, 422, 444, 457, 468, 480,
    491, 505, 521, 538, 555, 569, 580, 594, 605, 627, 672, 691, 702, 716, 726};

constexpr bool IsDirectoryEntryIndex(int position) {
  return std::find(DirectoryEntryIndexes.begin(), DirectoryEntryIndexes.end(), position) !=
         DirectoryEntryIndexes.end();
}
