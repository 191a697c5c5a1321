// Feeds arbitrary bytes to the DAT file reader: whatever the file holds, it is read or refused
// with a DatafileError, never a crash; what it gives keeps the caps, and no rom name it lets
// through climbs out of its folder.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Datafile.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool HasPart(std::string_view name, std::string_view part) {
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == part) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Datafile dat = ParseDatafile(text);
    std::size_t roms = 0;
    for (const DatGame& game : dat.games) {
      for (const DatRom& rom : game.roms) {
        ++roms;
        Check(!rom.name.empty());
        Check(!rom.name.starts_with('/') && !rom.name.starts_with('\\'));
        Check(!HasPart(rom.name, ".."));
        Check(!rom.size || *rom.size >= 0);
      }
    }
    Check(roms <= MaxDatafileRoms);
  } catch (const DatafileError&) {
  }
  return 0;
}
