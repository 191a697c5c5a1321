#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The 32-byte entries of a FAT directory: short (8.3) entries and the parts of long names that
// precede them. Names come out in UTF-8.

inline constexpr std::size_t DirectoryEntrySize = 32;

namespace FatAttribute {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;
inline constexpr std::uint8_t System = 0x04;
inline constexpr std::uint8_t VolumeLabel = 0x08;
inline constexpr std::uint8_t Directory = 0x10;
inline constexpr std::uint8_t Archive = 0x20;
inline constexpr std::uint8_t LongNamePart = 0x0F;  // all four low bits: a part of a long name
}  // namespace FatAttribute

using EntryBytes = std::span<const std::uint8_t, DirectoryEntrySize>;

// The first name byte of an entry marks the end of the directory (0x00) or a deleted entry.
inline constexpr std::uint8_t EndOfDirectoryMark = 0x00;
inline constexpr std::uint8_t DeletedMark = 0xE5;

inline bool IsLongNamePart(EntryBytes entry) {
  return (entry[11] & 0x3F) == FatAttribute::LongNamePart;
}

// A short entry whose bytes could be one: no reserved attribute bit and no control character in
// the name (the first byte may be 0x05, which stands for 0xE5).
bool IsPlausibleShortEntry(EntryBytes entry);

// True for the "." and ".." entries of a folder.
bool IsDotEntry(EntryBytes entry);

// The 8.3 name as text: blanks that pad the name and the extension dropped, a dot between them
// when there is an extension, 0x05 read as 0xE5, the lower-case flags of byte 12 applied, the
// bytes decoded from DOS code page 850. firstByte replaces the first name byte when given (a
// deleted entry has lost it). A "/" becomes "_": a name never reads as a path.
std::string ShortNameText(EntryBytes entry, std::optional<std::uint8_t> firstByte = std::nullopt);

// The checksum a long name carries of the 11 name bytes of its short entry.
std::uint8_t ShortNameChecksum(std::span<const std::uint8_t, 11> name);

// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const char16_t> units);

struct FatTimestamp {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The modification time of a short entry (bytes 22-25); nothing when the date is not a date.
std::optional<FatTimestamp> ModificationTime(EntryBytes entry);

std::uint32_t FirstClusterOf(EntryBytes entry);
std::uint32_t FileSizeOf(EntryBytes entry);

// What came of the long-name parts gathered before a short entry.
enum class LongNameState {
  None,      // no parts: the entry has its short name only
  Valid,     // a complete sequence whose checksum matches the short entry
  Mismatch,  // a complete sequence with a checksum that is not the short entry's
  Broken,    // parts missing or out of order
};

// Gathers the parts of a long name as they come in a directory (the last part first, ordinals
// counting down to 1) and checks them against the short entry that follows.
class LongNameParts {
 public:
  void Add(EntryBytes part);
  // The state of the gathered parts against the short entry's checksum, and the name when it is
  // Valid. Starts over for the next entry.
  LongNameState Finish(std::uint8_t checksum, std::string& name);
  void Reset();
  bool Empty() const { return !started_; }

 private:
  std::vector<char16_t> units_;
  int expected_ = 0;  // the ordinal the next part must carry
  std::uint8_t checksum_ = 0;
  bool started_ = false;
  bool broken_ = false;
  bool mixedChecksums_ = false;
};

// Gathers the parts of a deleted long name, which have lost their ordinals: they stand in
// reverse order just before their short entry and share one checksum.
class DeletedLongNameParts {
 public:
  void Add(EntryBytes part);
  // The long name of a deleted short entry, when the parts before it belong to it: their checksum
  // matches the short name whose lost first byte is the long name's first letter, upper-cased.
  // Also gives that first byte. A name longer than 255 UTF-16 units is no long name. Starts over
  // for the next entry.
  std::optional<std::string> Finish(EntryBytes entry, std::uint8_t& firstByte);
  void Reset();

 private:
  std::vector<std::vector<char16_t>> parts_;
  std::uint8_t checksum_ = 0;
  bool overlong_ = false;  // more parts came than any long name has
};
