/*
 * Checks the DAT reader and writer. What WriteDatafile writes must read back through ParseDatafile
 * with names and digests intact, and DATs in other tools' forms must parse. A table of hostile
 * texts must each throw DatafileError with a message that points at the fault, and ReadDatafile
 * must refuse a file larger than MaxDatafileBytes.
 */
#include "Datafile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "IndependentDigests.h"

namespace {

namespace fs = std::filesystem;

std::string Dat(const std::string& roms) {
  return "<?xml version=\"1.0\"?>\n<datafile>\n<game name=\"fw\">\n" + roms +
         "</game>\n</datafile>\n";
}

// Names with XML's own characters and letters beyond ASCII come back as they went in, with
// every hash; the header names the tool.
TEST(Datafile, WhatIsWrittenReadsBack) {
  // The names hold XML's special characters and a non-ASCII letter; "vazio" comes first, so its
  // content is empty.
  const std::vector<std::string> names = {"Dir_3/a&b <c> \"d\" 'e'.bin", "m\u00fasica.mid",
                                          "vazio"};
  std::vector<DatRomDigests> roms;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The content for rom i is i × 1000 copies of letter 'a' + i: no bytes, then 1000 'b', then
    // 2000 'c'.
    const std::string content(i * 1000, static_cast<char>('a' + i));
    roms.push_back(
        {names[i], DigestsOf(std::span(reinterpret_cast<const std::uint8_t*>(content.data()),
                                       content.size()))});
  }
  std::ostringstream out;
  // The game name "fw & co" needs escaping as well, and it must come back with its ampersand.
  WriteDatafile(out, {"fw", "fw (files)", "1.0", "md4fw", "made by md4fw"}, "fw & co", roms);

  const Datafile dat = ParseDatafile(out.str());
  EXPECT_EQ(dat.header.name, "fw");
  EXPECT_EQ(dat.header.version, "1.0");
  EXPECT_EQ(dat.header.author, "md4fw");
  ASSERT_EQ(dat.games.size(), 1u);
  EXPECT_EQ(dat.games[0].name, "fw & co");
  ASSERT_EQ(dat.games[0].roms.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const DatRom& rom = dat.games[0].roms[i];
    const ExpectedDigests expected =
        ExpectedDigestsOf(std::string(i * 1000, static_cast<char>('a' + i)));
    EXPECT_EQ(rom.name, names[i]);
    EXPECT_EQ(rom.size, expected.size);
    EXPECT_EQ(Crc32Text(*rom.crc32), expected.crc32);
    EXPECT_EQ(HexDigits(*rom.md5), expected.md5);
    EXPECT_EQ(HexDigits(*rom.sha1), expected.sha1);
    // The rom reads back without a sha256, although DigestsOf was given all the content.
    EXPECT_FALSE(rom.sha256);
  }
}

// DAT files of other tools: a DOCTYPE naming the Logiqx DTD (never loaded), upper-case
// hexadecimal, fields left out, machines in place of games, elements we do not know.
TEST(Datafile, ReadsWhatOtherToolsWrite) {
  // The input runs over six lines. A machine element counts as a game, unknown elements are
  // skipped, and the backslash in sub\b.bin is accepted.
  const Datafile dat = ParseDatafile(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile><header><name>Set</name><clrmamepro/></header>\n"
      "<machine name=\"one\"><description>x</description><release name=\"r\"/>\n"
      "<rom name=\"A.BIN\" size=\"4\" crc=\"DEADBEEF\" sha256=\"" +
      std::string(64, 'A') +
      "\"/>\n"
      "<rom name=\"sub\\b.bin\"/></machine>\n"
      "<game name=\"two\"/></datafile>");
  ASSERT_EQ(dat.games.size(), 2u);
  ASSERT_EQ(dat.games[0].roms.size(), 2u);
  // Upper-case hexadecimal is read: crc "DEADBEEF" gives 0xDEADBEEF, and the 64 'A' digits of the
  // sha256 give 0xAA bytes.
  EXPECT_EQ(*dat.games[0].roms[0].crc32, 0xDEADBEEFu);
  EXPECT_EQ((*dat.games[0].roms[0].sha256)[0], 0xAA);
  EXPECT_FALSE(dat.games[0].roms[0].md5);
  EXPECT_EQ(dat.games[0].roms[1].line, 6);
  EXPECT_TRUE(dat.games[1].roms.empty());
}

// One refused input: what names the case, text is the input, and message must appear in the error.
struct HostileDat {
  const char* what;
  std::string text;
  std::string message;  // a part of the error's message
};

class HostileDatafile : public testing::TestWithParam<HostileDat> {};

// Passes only if ParseDatafile throws DatafileError with the expected part in its message;
// returning normally fails the case.
TEST_P(HostileDatafile, IsRefusedWithAClearMessage) {
  const HostileDat& c = GetParam();
  try {
    ParseDatafile(c.text);
    FAIL() << "accepted";
  } catch (const DatafileError& error) {
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

// Each entity repeats the one before it ten times, so &c; would grow to 1000 letters. The parser
// must refuse the entity declarations themselves.
const std::string kLaughs =
    "<?xml version=\"1.0\"?><!DOCTYPE datafile [<!ENTITY a \"aaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
    "<datafile><game name=\"&c;\"/></datafile>";

// The cut-short case keeps the first 60 characters: 22 for the declaration line, 11 for datafile,
// 17 for game, then the 10 characters of "<rom name=".
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDatafile,
    testing::Values(
        HostileDat{"empty", "", "line 1:"},
        HostileDat{"cut short", Dat("<rom name=\"a\" size=\"1\"/>").substr(0, 60), "line"},
        HostileDat{"mismatched tag", "<datafile><game name=\"x\"></datafile>",
                   "line 1: mismatched tag"},
        HostileDat{"another format", "<?xml version=\"1.0\"?>\n<html/>", "root element is <html>"},
        HostileDat{"climbing", Dat("<rom name=\"../../etc/passwd\"/>\n"), "line 4: the rom name"},
        HostileDat{"climbing inside", Dat("<rom name=\"a/../../b\"/>"), "climbs"},
        HostileDat{"climbing with backslashes", Dat("<rom name=\"a\\..\\..\\b\"/>"), "climbs"},
        HostileDat{"absolute", Dat("<rom name=\"/etc/passwd\"/>"), "climbs"},
        HostileDat{"drive letter", Dat("<rom name=\"C:\\x\"/>"), "climbs"},
        HostileDat{"no name", Dat("<rom size=\"1\"/>"), "a rom without a name"},
        HostileDat{"size not a number", Dat("<rom name=\"a\" size=\"-1\"/>"), "size \"-1\""},
        HostileDat{"crc too short", Dat("<rom name=\"a\" crc=\"abc\"/>"), "crc \"abc\" is not 8"},
        HostileDat{"md5 not hexadecimal",
                   Dat("<rom name=\"a\" md5=\"" + std::string(32, 'g') + "\"/>"), "md5"},
        HostileDat{"sha1 with a sign",
                   Dat("<rom name=\"a\" sha1=\"+" + std::string(39, '0') + "\"/>"), "sha1"},
        HostileDat{"entities", kLaughs, "declares entities"},
        HostileDat{"control character", Dat("<rom name=\"a&#1;\"/>"), "line 4:"}),
    [](const testing::TestParamInfo<HostileDat>& param) {
      // Every character in what that is not a letter or digit becomes an underscore, since test
      // names allow only those, so "cut short" becomes "cut_short".
      std::string name = param.param.what;
      for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// A file larger than any DAT of a dump is refused before it is read.
TEST(Datafile, AHugeFileIsRefusedUnread) {
  // The process id in the name keeps parallel runs from sharing the file.
  const fs::path path =
      fs::path(testing::TempDir()) / ("md4-huge-" + std::to_string(::getpid()) + ".dat");
  std::ofstream(path) << Dat("");
  // The file starts as a valid DAT and is then padded with zero bytes to one byte over
  // MaxDatafileBytes, so only its size can make ReadDatafile throw.
  fs::resize_file(path, MaxDatafileBytes + 1);  // sparse: costs no disk
  EXPECT_THROW(ReadDatafile(path.string()), DatafileError);
  fs::remove(path);
}

}  // namespace
