/*
 * Tests for reading FAT directory entries: the text of an 8.3 short name under its case flags and
 * code page, the assembly and checksum check of long-name parts, the recovery of deleted long
 * names, UTF-16 to UTF-8 conversion, timestamps and plausibility checks. The helpers build raw
 * entries byte by byte. For each entry a LongNameParts is fed parts in directory order, then
 * Finish is called with the short entry's checksum; the test expects Finish to leave it empty for
 * the next entry.
 */
#include "FatDirectoryEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Entry = std::array<std::uint8_t, DirectoryEntrySize>;

// The 11-byte padded name fills bytes 0 to 10 and byte 11 is the archive attribute. Byte 12 holds
// the case flags: in the cases below 0x08 lowercases the base name and 0x10 the extension.
Entry ShortEntry(const std::string& name11, std::uint8_t caseFlags = 0) {
  Entry entry{};
  std::copy(name11.begin(), name11.end(), entry.begin());
  entry[11] = FatAttribute::Archive;
  entry[12] = caseFlags;
  return entry;
}

std::uint8_t ChecksumOf(const Entry& entry) {
  // The checksum covers only the 11 name bytes, so the attribute and case bytes never change it.
  return ShortNameChecksum(std::span<const std::uint8_t, 11>(entry.data(), 11));
}

// The parts of a long name as a directory stores them: the last part first.
std::vector<Entry> LongNameEntries(const std::u16string& name, std::uint8_t checksum) {
  // Byte positions of the 13 UTF-16 units in a long-name entry, in three runs that leave bytes 11
  // to 13 and 26 to 27 free.
  constexpr int kOffsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  std::u16string units = name;
  // A name that does not fill its last part gets one 0 terminator, then 0xFFFF padding. The
  // three-part name below has 32 units, so it gets a 0 at index 32 and six 0xFFFF up to 39. An
  // exact multiple of 13 gets neither.
  if (units.size() % 13 != 0) {
    units.push_back(0);
  }
  while (units.size() % 13 != 0) {
    units.push_back(0xFFFF);
  }
  const int parts = static_cast<int>(units.size() / 13);
  std::vector<Entry> entries;
  // Counting ordinals down puts the highest part first, and only that part carries the 0x40
  // last-part flag.
  for (int ordinal = parts; ordinal >= 1; --ordinal) {
    Entry part{};
    part[0] = static_cast<std::uint8_t>(ordinal | (ordinal == parts ? 0x40 : 0));
    part[11] = FatAttribute::LongNamePart;
    part[13] = checksum;
    for (int i = 0; i < 13; ++i) {
      // Part n holds units (n-1)*13 to (n-1)*13+12, each stored low byte first.
      const char16_t unit = units[static_cast<std::size_t>((ordinal - 1) * 13 + i)];
      part[static_cast<std::size_t>(kOffsets[i])] = static_cast<std::uint8_t>(unit);
      part[static_cast<std::size_t>(kOffsets[i] + 1)] = static_cast<std::uint8_t>(unit >> 8);
    }
    entries.push_back(part);
  }
  return entries;
}

TEST(FatDirectoryEntry, ShortNamesReadAsTheSystemShowsThem) {
  struct Case {
    std::string name11;
    std::uint8_t caseFlags;
    std::string text;
  };
  const Case cases[] = {
      {"README  TXT", 0, "README.TXT"},
      {"README  TXT", 0x08, "readme.TXT"},
      {"README  TXT", 0x10, "README.txt"},
      {"README  TXT", 0x18, "readme.txt"},
      {"MAKEFILE   ", 0, "MAKEFILE"},
      {"A B     C  ", 0, "A B.C"},
      {"\x05XEMPLO TXT", 0, "\xC3\x95XEMPLO.TXT"},  // 0x05 stands for 0xE5, which is O tilde
      {"\x90T      TXT", 0x08, "\xC3\xA9t.TXT"},    // code page 850: 0x90 is E acute
      {"N\xC7O        ", 0, "N\xC3\x83O"},          // 0xC7 is A tilde
      {"A/B     C/D", 0, "A_B.C_D"},                // a name, never a path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name11);
    EXPECT_EQ(ShortNameText(ShortEntry(c.name11, c.caseFlags)), c.text);
  }
}

TEST(FatDirectoryEntry, LongNamesAreCheckedPartByPart) {
  const Entry entry = ShortEntry("RELATO~1TXT");
  const std::uint8_t checksum = ChecksumOf(entry);
  const std::u16string name = u"Relat\u00f3rio de vendas \U0001F3B5 final.txt";  // three parts
  struct Case {
    const char* what;
    std::vector<Entry> parts;
    LongNameState state;
  };
  std::vector<Entry> good = LongNameEntries(name, checksum);
  std::vector<Entry> missing = good;
  missing.erase(missing.begin() + 1);
  std::vector<Entry> swapped = good;
  std::swap(swapped[1], swapped[2]);
  std::vector<Entry> mixed = good;
  // Flipping one bit of one part's checksum byte is expected to give Mismatch, not Broken.
  mixed[2][13] ^= 1;
  std::vector<Entry> orphans = LongNameEntries(u"left behind by another name", 0x11);
  // Dropping the vector's last element removes the other name's part numbered 1, so that name
  // never completes. The 0x40-flagged first part of the good name that follows is expected to
  // start over and give Valid.
  orphans.pop_back();  // never met its short entry
  orphans.insert(orphans.end(), good.begin(), good.end());
  // A part numbered 0, or one more after the name's first part: parts the name has no place for.
  const auto withPart = [&](std::uint8_t firstByte) {
    std::vector<Entry> parts = good;
    Entry extra = good.back();
    extra[0] = firstByte;
    parts.push_back(extra);
    return parts;
  };
  std::vector<Entry> lastNumberedZero = good;
  lastNumberedZero.front()[0] = 0x40;
  std::vector<Entry> tooManyParts = good;
  tooManyParts.front()[0] = 0x40 | 21;
  const Case cases[] = {
      {"whole", good, LongNameState::Valid},
      {"a part numbered 0 after the whole name", withPart(0x20), LongNameState::Broken},
      {"a part numbered 0 with the high bit", withPart(0x80), LongNameState::Broken},
      {"a part numbered 1 again after the whole name", withPart(0x01), LongNameState::Broken},
      {"a part numbered 31 after the whole name", withPart(0x1F), LongNameState::Broken},
      {"a last part numbered 0", lastNumberedZero, LongNameState::Broken},
      {"more parts than a name can have", tooManyParts, LongNameState::Broken},
      {"none", {}, LongNameState::None},
      {"a part missing", missing, LongNameState::Broken},
      {"parts out of order", swapped, LongNameState::Broken},
      {"one part with another checksum", mixed, LongNameState::Mismatch},
      {"another entry's name", LongNameEntries(name, checksum ^ 0x40), LongNameState::Mismatch},
      {"after the parts of a name that was cut off", orphans, LongNameState::Valid},
      {"the first part alone", {good.back()}, LongNameState::Broken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh collector per case, so no case sees parts left by an earlier one.
    LongNameParts parts;
    for (const Entry& part : c.parts) {
      parts.Add(part);
    }
    std::string text;
    EXPECT_EQ(parts.Finish(checksum, text), c.state);
    if (c.state == LongNameState::Valid) {
      EXPECT_EQ(text, "Relat\xC3\xB3rio de vendas \xF0\x9F\x8E\xB5 final.txt");
    }
    EXPECT_TRUE(parts.Empty());  // ready for the next entry
  }
}

TEST(FatDirectoryEntry, UnpairedSurrogatesBecomeReplacementCharacters) {
  // 0xD800 is a high surrogate followed by 'b', and 0xDC00 is a low surrogate with nothing before
  // it. Each becomes U+FFFD, the bytes EF BF BD.
  const std::u16string units = {u'a', 0xD800, u'b', 0xDC00};
  EXPECT_EQ(Utf16ToUtf8(units),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(FatDirectoryEntry, ADeletedLongNameIsKeptOnlyWhenItsChecksumFitsTheEntry) {
  Entry entry = ShortEntry("ARQUIV~1TXT");
  const std::uint8_t checksum = ChecksumOf(entry);
  // Marking the short entry and every part as deleted also overwrites each part's ordinal byte.
  // The test expects Finish to still join the parts, and to give back the short entry's lost first
  // byte, 'A' here, for ShortNameText to use.
  entry[0] = DeletedMark;
  std::vector<Entry> parts = LongNameEntries(u"arquivo apagado.txt", checksum);
  for (Entry& part : parts) {
    part[0] = DeletedMark;
  }
  DeletedLongNameParts deleted;
  for (const Entry& part : parts) {
    deleted.Add(part);
  }
  std::uint8_t firstByte = 0;
  EXPECT_EQ(deleted.Finish(entry, firstByte), "arquivo apagado.txt");
  EXPECT_EQ(firstByte, 'A');
  EXPECT_EQ(ShortNameText(entry, firstByte), "ARQUIV~1.TXT");

  const Entry other = ShortEntry("\xE5UTRO   TXT");
  // The same parts are fed again, since Finish consumed them. They are expected to be rejected
  // because their checksum is not that of the other short name.
  for (const Entry& part : parts) {
    deleted.Add(part);
  }
  EXPECT_EQ(deleted.Finish(other, firstByte), std::nullopt);
}

TEST(FatDirectoryEntry, TimesAndPlausibility) {
  Entry entry = ShortEntry("FOTO    JPG");
  // 2024-03-15 13:45:58: date (44 << 9 | 3 << 5 | 15), time (13 << 11 | 45 << 5 | 29).
  entry[22] = 0xBD;
  entry[23] = 0x6D;
  entry[24] = 0x6F;
  entry[25] = 0x58;
  const auto stamp = ModificationTime(entry);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->year, 2024);
  EXPECT_EQ(stamp->month, 3);
  EXPECT_EQ(stamp->day, 15);
  EXPECT_EQ(stamp->hour, 13);
  EXPECT_EQ(stamp->minute, 45);
  EXPECT_EQ(stamp->second, 58);
  // An all-zero date field has month 0, which gives no timestamp.
  EXPECT_FALSE(ModificationTime(ShortEntry("SEM DATA   ")).has_value());  // month 0

  EXPECT_TRUE(IsPlausibleShortEntry(entry));
  Entry erased{};
  // An entry filled with 0xFF sets reserved attribute bits.
  erased.fill(0xFF);
  EXPECT_FALSE(IsPlausibleShortEntry(erased));  // reserved attribute bits
  // A control byte inside the name makes the entry implausible.
  EXPECT_FALSE(IsPlausibleShortEntry(ShortEntry("A\x01      TXT")));
  EXPECT_TRUE(IsDotEntry(ShortEntry("..         ")));
  EXPECT_FALSE(IsDotEntry(ShortEntry("..A        ")));
}

}  // namespace
