// What reaches a terminal of a name read from a dump: control characters and the bidirectional
// controls, which would show a name's text reordered ("txt.exe" shown as "exe.txt"), never do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TerminalText.h"
#include "VolumeCommands.h"

namespace {

TEST(TerminalTextTest, ControlAndBidirectionalCharactersNeverReachATerminal) {
  struct TextCase {
    std::string utf8;
    std::string printable;  // as tree shows it
    std::string json;       // a JSON string's text as it goes to a terminal
  };
  const std::vector<TextCase> cases = {
      {"plain.txt", "plain.txt", "plain.txt"},
      {"a\x1b[2Jb", "a?[2Jb", "a\x1b[2Jb"},  // JSON writers escape C0 themselves
      {"\xC2\x9B"
       "1m",
       "?1m", "\\u009B1m"},                                               // C1: CSI
      {"evil\xE2\x80\xAEtxt.exe", "evil?txt.exe", "evil\\u202Etxt.exe"},  // U+202E
      {"\xE2\x80\xAA\xE2\x80\xAD", "??", "\\u202A\\u202D"},               // U+202A, U+202D
      {"x\xE2\x81\xA6y\xE2\x81\xA9", "x?y?", "x\\u2066y\\u2069"},         // isolates
      {"\xE2\x80\xA9\xE2\x81\xA5\xE2\x80\x8F", "\xE2\x80\xA9\xE2\x81\xA5\xE2\x80\x8F",
       "\xE2\x80\xA9\xE2\x81\xA5\xE2\x80\x8F"},       // neighbours of the ranges stay
      {"cut\xE2\x80", "cut\xE2\x80", "cut\xE2\x80"},  // a sequence cut short is not read past
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(PrintableText(c.utf8), c.printable) << c.utf8;
    EXPECT_EQ(TerminalJson(c.utf8), c.json) << c.utf8;
  }
}

}  // namespace
