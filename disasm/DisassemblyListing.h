#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The linear listing that md4fw disasm writes and the hex view's listing window shows: from an
// offset on, one line per instruction with its offset, its bytes and its text.

enum class ListingCpu : std::uint8_t { M68000, Z80 };

struct ListingLine {
  std::int64_t offset = 0;
  std::size_t length = 0;      // bytes from this line's offset to the next line's
  std::string text;            // the whole line in Windows-1252, without a line end
  std::size_t textColumn = 0;  // where the decoder's text begins in it; all before is ASCII
};

// Copies up to 16 bytes of the data from position on into window; returns how many it copied.
using ListingReader = std::function<std::size_t(std::int64_t position, std::uint8_t* window)>;

// Lines from offset on while it lies before size, count of them at most (a negative count runs
// to the end), each handed to emit as it is made. An instruction of length 0 (a pattern the
// decoder does not size) moves on by 2 bytes for the 68000 and by 1 for the Z80; bytes past the
// end of the data decode as zeros. The decoders work in an instruction window of the listing's
// own, so the one the hex view keeps for stepping is left alone.
void ListInstructions(ListingCpu cpu, std::int64_t size, const ListingReader& read,
                      std::int64_t offset, std::int64_t count,
                      const std::function<void(const ListingLine&)>& emit);

// The same over bytes held in memory, the lines gathered.
std::vector<ListingLine> ListInstructions(ListingCpu cpu, std::span<const std::uint8_t> bytes,
                                          std::int64_t offset, std::int64_t count);
