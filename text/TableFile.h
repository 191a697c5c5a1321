#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TextCodec.h"

// Translation table files in the ROM hackers' "Thingy" form, read leniently: UTF-8 (a byte order
// mark is allowed), one entry per line, lines ending in LF or CRLF:
//   HEX=text     1 to 8 bytes (two hexadecimal digits each) written as text: one character, a
//                pair (DTE) or a word (MTE); the text is taken as it stands, spaces included
//   *HEX[=text]  a line break
//   /HEX[=text]  an end token: it ends a string
//   # or //      a comment; blank lines are ignored too
// A line that does not parse is a warning with its number and the rest loads. The file is never
// trusted: its size, the number of entries and of warnings, and each text are capped, so memory
// and time stay bounded whatever it holds.

inline constexpr std::size_t MaxTableFileBytes = 8 << 20;
inline constexpr std::size_t MaxTableEntries = 1 << 18;
inline constexpr std::size_t MaxEntryBytes = 8;
inline constexpr std::size_t MaxEntryTextBytes = 1024;
inline constexpr std::size_t MaxTableWarnings = 100;

struct TableEntry {
  std::vector<std::uint8_t> bytes;   // 1 to MaxEntryBytes
  TokenKind kind = TokenKind::Text;  // Text, LineBreak or End
  std::string text;                  // UTF-8 without control characters; empty only if not Text
  std::size_t line = 0;              // in the file, from 1
};

// What is wrong with a line; the front ends say it in their own words.
enum class TableProblem {
  NotAnEntry,        // neither HEX=text, *HEX nor /HEX
  NotHexadecimal,    // HEX holds something other than hexadecimal digits
  OddDigits,         // HEX has an odd number of digits
  TooManyBytes,      // HEX is longer than MaxEntryBytes bytes
  NoText,            // HEX= with nothing after the '='
  NotUtf8,           // the text is not UTF-8
  ControlCharacter,  // the text holds a control character (C0, DEL or C1)
  TextTooLong,       // the text is longer than MaxEntryTextBytes bytes
  Duplicate,         // the bytes have an entry already, on line `other`; the first one stays
  TooManyEntries,    // the table has more than MaxTableEntries entries; from this line on none
                     // is read
  FileTooLarge,      // the file is larger than MaxTableFileBytes; only that much is read (line 0)
  TooManyWarnings,   // more than MaxTableWarnings warnings: `other` more were not kept (line 0)
};

struct TableWarning {
  std::size_t line = 0;  // from 1; 0 for the file as a whole
  TableProblem problem = TableProblem::NotAnEntry;
  std::size_t other = 0;
};

struct TableFile {
  std::vector<TableEntry> entries;  // in the order of the file
  std::vector<TableWarning> warnings;
};

// Reads a table from the file's bytes.
TableFile ParseTableFile(std::string_view bytes);

// Reads the table file at path (up to MaxTableFileBytes, so any file, pipe or device will do).
// Throws IoError when it cannot be opened or read.
TableFile ReadTableFile(const std::string& path);
