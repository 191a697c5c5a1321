#include "FatDirectoryEntry.h"

#include <algorithm>
#include <array>

namespace {

// Unicode code points of the bytes 0x80 to 0xFF of DOS code page 850, in which short names are
// stored (the code page mtools and most DOS systems in Western Europe and Brazil use).
constexpr std::array<char16_t, 128> kCodePage850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  //
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  //
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  //
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  //
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  //
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  //
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  //
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  //
};

// Where the 13 UTF-16 units of a long-name part lie in its entry.
constexpr std::array<std::size_t, 13> kLongNameUnitOffsets = {1,  3,  5,  7,  9,  14, 16,
                                                              18, 20, 22, 24, 28, 30};
constexpr std::size_t kUnitsPerPart = kLongNameUnitOffsets.size();
constexpr int kMaxParts = 20;  // 260 units: room for the longest name of 255
constexpr std::ptrdiff_t kMaxLongNameUnits = 255;
constexpr std::uint8_t kLastPartFlag = 0x40;
constexpr std::uint8_t kOrdinalMask = 0x1F;
constexpr std::uint8_t kLowerCaseBase = 0x08;
constexpr std::uint8_t kLowerCaseExtension = 0x10;
constexpr std::uint8_t kReservedAttributes = 0xC0;
constexpr std::uint8_t kKanjiLeadByte = 0x05;  // stands for a first name byte of 0xE5
constexpr char16_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// The lower-case form of the capital letters of ASCII and Latin-1 (the multiplication sign aside).
char32_t LowerCase(char32_t c) {
  const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  return capital ? c + 0x20 : c;
}

void AppendShortNameByte(std::string& out, std::uint8_t byte, bool lowerCase) {
  // A separator in a crafted short name would make the name read as a path.
  if (byte == '/') {
    out += '_';
    return;
  }
  const char32_t c = byte >= 0x80 ? kCodePage850[byte - 0x80] : byte;
  AppendUtf8(out, lowerCase ? LowerCase(c) : c);
}

// The bytes of one part of the 8.3 name without the blanks that pad it.
std::span<const std::uint8_t> Trimmed(std::span<const std::uint8_t> bytes) {
  std::size_t size = bytes.size();
  while (size > 0 && bytes[size - 1] == ' ') {
    --size;
  }
  return bytes.first(size);
}

std::uint16_t Word(EntryBytes entry, std::size_t at) {
  return static_cast<std::uint16_t>(entry[at] | entry[at + 1] << 8);
}

void CopyUnits(EntryBytes part, std::span<char16_t, kUnitsPerPart> units) {
  for (std::size_t i = 0; i < kUnitsPerPart; ++i) {
    units[i] = static_cast<char16_t>(Word(part, kLongNameUnitOffsets[i]));
  }
}

// Where part `ordinal` of a name of units.size() / kUnitsPerPart parts goes: part 1 holds the
// first 13 units. Nothing for an ordinal the name has no place for.
std::optional<std::span<char16_t, kUnitsPerPart>> PartUnits(std::span<char16_t> units,
                                                            int ordinal) {
  const auto parts = static_cast<int>(units.size() / kUnitsPerPart);
  if (ordinal < 1 || ordinal > parts) {
    return std::nullopt;
  }
  return units.subspan(static_cast<std::size_t>(ordinal - 1) * kUnitsPerPart)
      .first<kUnitsPerPart>();
}

// The units up to the terminating 0x0000 as UTF-8.
std::string NameOf(std::span<const char16_t> units) {
  const auto end = std::find(units.begin(), units.end(), char16_t{0});
  return Utf16ToUtf8(units.first(static_cast<std::size_t>(end - units.begin())));
}

}  // namespace

bool IsPlausibleShortEntry(EntryBytes entry) {
  if ((entry[11] & kReservedAttributes) != 0 || entry[0] == ' ') {
    return false;
  }
  for (std::size_t i = 0; i < 11; ++i) {
    if (entry[i] < 0x20 && !(i == 0 && entry[i] == kKanjiLeadByte)) {
      return false;
    }
  }
  return true;
}

bool IsDotEntry(EntryBytes entry) {
  const auto name = entry.first<11>();
  const bool dot = name[0] == '.' && std::all_of(name.begin() + 1, name.end(),
                                                 [](std::uint8_t b) { return b == ' '; });
  const bool dotDot =
      name[0] == '.' && name[1] == '.' &&
      std::all_of(name.begin() + 2, name.end(), [](std::uint8_t b) { return b == ' '; });
  return dot || dotDot;
}

std::string ShortNameText(EntryBytes entry, std::optional<std::uint8_t> firstByte) {
  std::array<std::uint8_t, 8> base{};
  std::copy_n(entry.begin(), base.size(), base.begin());
  base[0] = firstByte.value_or(base[0]);
  if (base[0] == kKanjiLeadByte) {
    base[0] = DeletedMark;
  }
  const auto extension = Trimmed(entry.subspan(8, 3));
  std::string text;
  for (const std::uint8_t byte : Trimmed(base)) {
    AppendShortNameByte(text, byte, (entry[12] & kLowerCaseBase) != 0);
  }
  if (!extension.empty()) {
    text += '.';
    for (const std::uint8_t byte : extension) {
      AppendShortNameByte(text, byte, (entry[12] & kLowerCaseExtension) != 0);
    }
  }
  return text;
}

std::uint8_t ShortNameChecksum(std::span<const std::uint8_t, 11> name) {
  std::uint8_t sum = 0;
  for (const std::uint8_t byte : name) {
    sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + byte);
  }
  return sum;
}

std::string Utf16ToUtf8(std::span<const char16_t> units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const bool low = unit >= 0xDC00 && unit < 0xE000;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      AppendUtf8(out, high || low ? kReplacement : unit);
    }
  }
  return out;
}

std::optional<FatTimestamp> ModificationTime(EntryBytes entry) {
  const std::uint16_t time = Word(entry, 22);
  const std::uint16_t date = Word(entry, 24);
  FatTimestamp stamp;
  stamp.year = 1980 + (date >> 9);
  stamp.month = (date >> 5) & 0x0F;
  stamp.day = date & 0x1F;
  stamp.hour = time >> 11;
  stamp.minute = (time >> 5) & 0x3F;
  stamp.second = (time & 0x1F) * 2;
  if (stamp.month < 1 || stamp.month > 12 || stamp.day < 1 || stamp.hour > 23 ||
      stamp.minute > 59 || stamp.second > 59) {
    return std::nullopt;
  }
  return stamp;
}

std::uint32_t FirstClusterOf(EntryBytes entry) {
  return std::uint32_t{Word(entry, 20)} << 16 | Word(entry, 26);
}

std::uint32_t FileSizeOf(EntryBytes entry) {
  return std::uint32_t{Word(entry, 28)} | std::uint32_t{Word(entry, 30)} << 16;
}

// ---- long names ----

void LongNameParts::Add(EntryBytes part) {
  const int ordinal = part[0] & kOrdinalMask;
  if ((part[0] & kLastPartFlag) != 0) {
    // A new name starts; parts of an earlier one that never met their entry are dropped.
    Reset();
    started_ = true;
    if (ordinal < 1 || ordinal > kMaxParts) {
      broken_ = true;
      return;
    }
    units_.assign(static_cast<std::size_t>(ordinal) * kUnitsPerPart, char16_t{0xFFFF});
    checksum_ = part[13];
    expected_ = ordinal;
  } else if (!started_ || broken_ || expected_ < 1 || ordinal != expected_) {
    // Only the part the name expects next belongs to it: a part after the name's first (ordinal
    // 1), or numbered out of turn, breaks the name.
    started_ = true;
    broken_ = true;
    return;
  } else if (part[13] != checksum_) {
    mixedChecksums_ = true;
  }
  const auto slot = PartUnits(units_, ordinal);
  if (!slot) {
    broken_ = true;
    return;
  }
  CopyUnits(part, *slot);
  --expected_;
}

LongNameState LongNameParts::Finish(std::uint8_t checksum, std::string& name) {
  LongNameState state = LongNameState::Valid;
  if (!started_) {
    state = LongNameState::None;
  } else if (broken_ || expected_ != 0 || units_.empty() || units_[0] == 0) {
    state = LongNameState::Broken;
  } else if (mixedChecksums_ || checksum_ != checksum) {
    state = LongNameState::Mismatch;
  } else {
    name = NameOf(units_);
  }
  Reset();
  return state;
}

void LongNameParts::Reset() {
  units_.clear();
  expected_ = 0;
  checksum_ = 0;
  started_ = false;
  broken_ = false;
  mixedChecksums_ = false;
}

void DeletedLongNameParts::Add(EntryBytes part) {
  if (!parts_.empty() && part[13] != checksum_) {
    parts_.clear();  // parts of another name
    overlong_ = false;
  }
  checksum_ = part[13];
  if (parts_.size() >= static_cast<std::size_t>(kMaxParts)) {
    overlong_ = true;  // longer than any long name: kept no further, and no name at the end
    return;
  }
  std::vector<char16_t> units(kUnitsPerPart);
  CopyUnits(part, std::span(units).first<kUnitsPerPart>());
  parts_.push_back(std::move(units));
}

std::optional<std::string> DeletedLongNameParts::Finish(EntryBytes entry, std::uint8_t& firstByte) {
  std::vector<char16_t> units;
  for (auto part = parts_.rbegin(); part != parts_.rend(); ++part) {
    units.insert(units.end(), part->begin(), part->end());
  }
  const std::uint8_t checksum = checksum_;
  const bool overlong = overlong_;
  Reset();
  const auto length = std::find(units.begin(), units.end(), char16_t{0}) - units.begin();
  if (overlong || length > kMaxLongNameUnits) {
    return std::nullopt;
  }
  if (units.empty() || units[0] == 0 || units[0] >= 0x80) {
    return std::nullopt;
  }
  std::array<std::uint8_t, 11> name{};
  std::copy_n(entry.begin(), name.size(), name.begin());
  name[0] = static_cast<std::uint8_t>(units[0] >= 'a' && units[0] <= 'z' ? units[0] - 'a' + 'A'
                                                                         : units[0]);
  if (ShortNameChecksum(name) != checksum) {
    return std::nullopt;
  }
  firstByte = name[0];
  return NameOf(units);
}

void DeletedLongNameParts::Reset() {
  parts_.clear();
  checksum_ = 0;
  overlong_ = false;
}
