#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "FileDigests.h"

// Logiqx XML datafiles ("DAT files"), the catalogue format ROM managers read: a header, then
// games, each a list of roms with their names, sizes and hashes. Names are UTF-8 paths with '/'
// between folders, relative to the game.

struct DatHeader {
  std::string name;
  std::string description;
  std::string version;
  std::string author;
  std::string comment;
};

struct DatRom {
  std::string name;
  std::optional<std::int64_t> size;
  std::optional<std::uint32_t> crc32;
  std::optional<std::array<std::uint8_t, 16>> md5;
  std::optional<std::array<std::uint8_t, 20>> sha1;
  std::optional<std::array<std::uint8_t, 32>> sha256;
  int line = 0;  // where the DAT gives it
};

struct DatGame {
  std::string name;
  std::vector<DatRom> roms;
  int line = 0;
};

struct Datafile {
  DatHeader header;
  std::vector<DatGame> games;
};

// A DAT file that cannot be read as one: not well-formed XML, not a datafile, a rom whose
// fields are not what they must be, a name that climbs out of its game, too large. The message
// names the line.
class DatafileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A DAT file is read whole, up to this size; one that is larger is refused.
inline constexpr std::int64_t MaxDatafileBytes = 64 << 20;
// Of all its games together, at most this many roms are read; one that names more is refused.
inline constexpr std::size_t MaxDatafileRoms = 1 << 20;

// Reads a DAT file from text. Entity declarations are refused and nothing outside the text is
// ever loaded (no external DTD or entity). Throws DatafileError.
Datafile ParseDatafile(std::string_view text);
// Reads the DAT file at path. Throws IoError, or DatafileError (also for one over
// MaxDatafileBytes).
Datafile ReadDatafile(const std::string& path);

struct DatRomDigests {
  std::string name;
  FileDigests digests;
};

// Writes a datafile with one game of roms: name, size, crc, md5 and sha1 each.
void WriteDatafile(std::ostream& out, const DatHeader& header, const std::string& gameName,
                   std::span<const DatRomDigests> roms);
