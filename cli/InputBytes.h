#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "EntryAssembly.h"

// The bytes a subcommand reads from FILE|DUMP [--entry N]: the file as it is, or the entry at
// list position N of the dump, loaded as the window loads it, so that offsets count from the
// start of the entry.
struct InputBytes {
  std::int64_t size = 0;
  // Copies up to count bytes from position on; returns how many (fewer at the end, none past it).
  std::function<std::size_t(std::int64_t position, std::uint8_t* buffer, std::size_t count)> read;
  // For an entry, how much of it the dump holds, and how md4fw names it in a warning.
  std::optional<EntryExtent> extent;
  std::string entryName;
};

// The file itself for entry position 0, else the entry of the dump at path. Fails with a plain
// message when the dump has no entry at that position or cannot load it.
InputBytes InputOf(const std::string& path, int entryPosition);

// Hands the bytes to consume in pieces, in order, holding one piece at a time.
void ReadInPieces(const InputBytes& input,
                  const std::function<void(std::span<const std::uint8_t>)>& consume);

// For an entry the dump holds only in part: a warning on standard error ("entry N "name" is cut
// short: ..."), and the run ends with exit status 3. Nothing for a file or a whole entry.
void WarnIfCutShort(const InputBytes& input, int entryPosition);
