#include "ContentNaming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectoryEntryIndexes.h"
#include "TextEncoding.h"

namespace {

struct NamingCase {
  std::vector<std::uint8_t> head;
  int position;
  std::string expectedUtf8;
};

std::vector<std::uint8_t> Gzip(std::string_view storedName) {
  std::vector<std::uint8_t> head = {0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3};
  head.insert(head.end(), storedName.begin(), storedName.end());
  head.push_back(0);
  return head;
}

TEST(ContentNamingTest, SignaturesAndPositionTablesDecideTheName) {
  const std::vector<NamingCase> cases = {
      {Gzip("domino.bms"), 5, "domino.bms.gz"},
      {Gzip(""), 5, ".gz"},
      {{'B', 'M', 1}, 25, "0019-Arquivo.bmp"},  // signature first: not System.ini
      {{'B', 'M'}, 179, "hit_area0.bmp"},
      {{'B', 'M'}, 631, "Selected_Music.bmp"},
      {{'B', 'M'}, 182, "00B6-Arquivo.bmp"},
      {{'I', 'D', '3'}, 581, "umamusica.mp3"},
      {{'I', 'D', '3'}, 612, "youvegot.mp3"},
      {{'I', 'D', '3'}, 1, "0001-Arquivo.mp3"},
      {{'R', 'I', 'F', 'F'}, 603, "wrong_note_09.wav"},
      {{'R', 'I', 'F', 'F'}, 595, "wrong_note.wav"},
      {{'R', 'I', 'F', 'F'}, 605, "025D-Arquivo.WAV"},
      {{'M', 'Z'}, 37, "0025-Arquivo.executável"},
      {{'4', '0', '8'}, 37, "allright.txt"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 3, "0003-Raiz.bin"},
      {{0xFF, 0xFF, 0xFF, 0x00}, 3, "0003-Outros.bin"},
      {{0x1F, 0x00}, 25, "System.ini"},  // the first byte alone never decides
      {{'B', 'X'}, 26, "001A-Outros.bin"},
      {{'R', 'I', 'F'}, 27, "001B-Outros.bin"},
      {{}, 37, "0025-Diretório.bin"},
      {{}, 726, "02D6-Diretório.bin"},
      {{}, 582, "umamusica.txt"},
      {{}, 613, "youvegot.txt"},
      {{'B', 'M'}, 582, "0246-Arquivo.bmp"},
      {{}, 0x12345, "12345-Outros.bin"},  // the position text grows, never cut
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameForContent(c.head, c.position), Utf8ToWindows1252(c.expectedUtf8))
        << c.expectedUtf8;
  }
}

// A gzip header with the given flags (byte 3), then the bytes that follow the fixed part.
std::vector<std::uint8_t> GzipHeader(std::uint8_t flags, std::vector<std::uint8_t> rest) {
  std::vector<std::uint8_t> head = {0x1F, 0x8B, 8, flags, 0, 0, 0, 0, 0, 3};
  head.insert(head.end(), rest.begin(), rest.end());
  return head;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(ContentNamingTest, AGzipNameIsReadOnlyWhereItsHeaderStoresOne) {
  constexpr std::uint8_t name = 0x08;
  constexpr std::uint8_t extra = 0x04;
  const std::vector<std::uint8_t> extraThenName = {4,   0,   'a', 'b', 'c', 'd', 's', 'o',
                                                   'n', 'g', '.', 'w', 'a', 'v', 0};
  std::vector<std::uint8_t> longExtra = {200, 0};
  longExtra.resize(54, 'x');
  const std::vector<NamingCase> cases = {
      // gzip -n: no name stored; the compressed bytes after the header are no name.
      {GzipHeader(0, {0xBD, 0xD6, '1', 'H', '\n', 0x82, '4'}), 5, "0005-Outros.bin.gz"},
      {GzipHeader(0, {}), 25, "System.ini.gz"},
      {GzipHeader(0, {}), 37, "0025-Diretório.bin.gz"},
      {GzipHeader(extra, {2, 0, 'x', 'y'}), 6, "0006-Outros.bin.gz"},
      // The name follows the extra field.
      {GzipHeader(name | extra, extraThenName), 5, "song.wav.gz"},
      // An extra field that runs past the bytes read for naming leaves no name to read.
      {GzipHeader(name | extra, longExtra), 5, "0005-Outros.bin.gz"},
      // Other flags (text, header CRC, comment) do not move the name.
      {GzipHeader(name | 0x01 | 0x02 | 0x10, Bytes(std::string_view("a.txt\0", 6))), 5, "a.txt.gz"},
      // Control characters in a stored name never reach the list line.
      {GzipHeader(name, Bytes(std::string_view("a\nb\x7F\x81"
                                               "c\0",
                                               7))),
       5, "a_b__c.gz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NameForContent(c.head, c.position), Utf8ToWindows1252(c.expectedUtf8))
        << c.expectedUtf8;
  }
}

TEST(ContentNamingTest, AGzipNameWithoutAZeroByteEndsWithTheHead) {
  std::vector<std::uint8_t> head(64, 'a');
  head[0] = 0x1F;
  head[1] = 0x8B;
  head[3] = 0x08;  // a stored name
  EXPECT_EQ(NameForContent(head, 1), std::string(54, 'a') + ".gz");
  // A longer buffer is cut to the 64 bytes read for naming.
  head.resize(200, 'b');
  EXPECT_EQ(NameForContent(head, 1), std::string(54, 'a') + ".gz");
}

TEST(ContentNamingTest, BytesMatchStopsAtTheEndOfTheBuffer) {
  const std::vector<std::uint8_t> buffer = {'B', 'M'};
  const std::vector<std::uint8_t> longer = {'B', 'M', 'P'};
  EXPECT_TRUE(BytesMatch(buffer, 0, std::span<const std::uint8_t>()));
  EXPECT_TRUE(BytesMatch(buffer, 0, buffer));
  EXPECT_FALSE(BytesMatch(buffer, 0, longer));
  EXPECT_FALSE(BytesMatch(buffer, 1, buffer));
  EXPECT_TRUE(BytesMatch(longer, 1, std::vector<std::uint8_t>{'M', 'P'}));
}

TEST(ContentNamingTest, DirectoryEntryIndexesHoldTheFortyNinePositions) {
  EXPECT_EQ(DirectoryEntryIndexes.size(), 49u);
  EXPECT_TRUE(std::is_sorted(DirectoryEntryIndexes.begin(), DirectoryEntryIndexes.end()));
  EXPECT_TRUE(IsDirectoryEntryIndex(37));
  EXPECT_TRUE(IsDirectoryEntryIndex(726));
  EXPECT_FALSE(IsDirectoryEntryIndex(36));
  EXPECT_EQ(PositionText(37), "0025");
}

}  // namespace
