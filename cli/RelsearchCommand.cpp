// md4fw relsearch FILE|DUMP TEXT [--entry N] [--json] [--tbl]: relative search, which finds text
// in an unknown encoding by the distances between its letters and proposes the table each hit
// implies.
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>

#include "InputBytes.h"
#include "Md4fw.h"
#include "NumberOptions.h"
#include "QorSysLib.h"
#include "RelativeSearch.h"
#include "TerminalText.h"
#include "VolumeCommands.h"

namespace {

// entry stays 0 when --entry is absent, since HexListPosition refuses 0 itself.
struct RelsearchOptions {
  std::string path;
  std::string text;
  int entry = 0;  // a position in the dump's list, from 1; 0 reads the file itself
  bool json = false;
  bool tableFiles = false;
};

// The words for each width: in the lines, and in JSON.
struct WidthWords {
  ValueWidth width;
  const char* line;
  int bits;
  const char* byteOrder;  // nullptr for bytes
  // The digit count is 2 for bytes and 4 for words, so a value's hexadecimal text has a fixed
  // width.
  std::uint8_t digits;    // of a value in hexadecimal
};

// One row for each ValueWidth; WordsOf searches it.
constexpr std::array<WidthWords, 3> Widths = {{
    {ValueWidth::Byte, "8-bit", 8, nullptr, 2},
    {ValueWidth::WordLittleEndian, "16-bit LE", 16, "little", 4},
    {ValueWidth::WordBigEndian, "16-bit BE", 16, "big", 4},
}};

// Searches the three rows in order; a width missing from the table falls back to the 8-bit row.
const WidthWords& WordsOf(ValueWidth width) {
  for (const WidthWords& words : Widths) {
    if (words.width == width) {
      return words;
    }
  }
  return Widths[0];
}

// Gives 8 hexadecimal digits, as the help promises.
std::string OffsetText(std::int64_t offset) {
  return HexText64(static_cast<std::uint64_t>(offset), 8);
}

// Each byte becomes two hexadecimal digits with no separator; {0x41, 0x00} gives "4100".
std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += HexText(byte, 2);
  }
  return text;
}

// Where each alphabet the hit anchors starts: "a=40 A=80", by the first letter of each case in
// the proposed table (a itself, unless its value would lie below 0).
std::string AnchorsText(const RelativeHit& hit) {
  // For each case, walks a to z (or A to Z) and stops at the first letter that has an entry. A
  // case with no entry adds nothing. For example, a table holding b=41 and B=81 but no a gives
  // "b=41 B=81".
  std::string text;
  for (const char first : {'a', 'A'}) {
    for (char letter = first; letter < first + 26; ++letter) {
      // An entry matches only when its text is exactly that one letter.
      const auto entry = std::find_if(
          hit.table.begin(), hit.table.end(),
          [letter](const ProposedEntry& e) { return e.text == std::string(1, letter); });
      if (entry != hit.table.end()) {
        text += (text.empty() ? "" : " ") + std::string(1, letter) + "=" +
                HexText(entry->value, WordsOf(hit.width).digits);
        break;
      }
    }
  }
  return text;
}

// ordered_json keeps the keys in insertion order, which is the order the help lists. byteOrder is
// left out for bytes.
nlohmann::ordered_json RecordOf(const RelativeHit& hit) {
  const WidthWords& words = WordsOf(hit.width);
  nlohmann::ordered_json record;
  record["offset"] = hit.offset;
  record["bits"] = words.bits;
  if (words.byteOrder != nullptr) {
    record["byteOrder"] = words.byteOrder;
  }
  nlohmann::ordered_json table = nlohmann::ordered_json::array();
  for (const ProposedEntry& entry : hit.table) {
    // Each value is turned back into the bytes of its width, so a 16-bit entry shows four
    // hexadecimal digits in its byte order.
    table.push_back(
        {{"bytes", HexBytes(ValueBytes(entry.value, hit.width))}, {"text", entry.text}});
  }
  record["table"] = std::move(table);
  record["tbl"] = TableFileText(hit);
  return record;
}

// first is shared across hits, so the JSON array opens with the first hit and separators go only
// between hits. Run closes the array.
void PrintHit(const RelativeHit& hit, const RelsearchOptions& options, bool& first) {
  Console& console = CurrentConsole();
  const bool terminal = console.outIsTerminal;
  if (options.json) {
    const std::string text =
        RecordOf(hit).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    console.out << (first ? "[\n  " : ",\n  ") << (terminal ? TerminalJson(text) : text);
  } else if (options.tableFiles) {
    // A blank line goes between tables, with none before the first.
    console.out << (first ? "" : "\n") << "# " << OffsetText(hit.offset) << "  "
                << WordsOf(hit.width).line << '\n';
    std::istringstream lines(TableFileText(hit));
    for (std::string line; std::getline(lines, line);) {
      // Only on a terminal are the lines passed through PrintableText; piped output keeps the
      // table text exactly.
      console.out << (terminal ? PrintableText(line) : line) << '\n';
    }
  } else {
    const std::string width = WordsOf(hit.width).line;
    // Pads the width to 9 characters, the length of "16-bit LE", so the anchors line up; "8-bit"
    // gets four spaces.
    console.out << OffsetText(hit.offset) << "  " << width << std::string(9 - width.size(), ' ')
                << "  " << AnchorsText(hit) << '\n';
  }
  first = false;
}

void Run(const RelsearchOptions& options) {
  RelativeText::Problem problem;
  const RelativeText text = *RelativeText::From(options.text, problem);  // checked by the option
  const InputBytes input = InputOf(options.path, options.entry);
  WarnIfCutShort(input, options.entry);
  bool first = true;
  // Each hit is printed from the callback as it is reported, so no hit is kept.
  RelativeSearch search(text, [&](const RelativeHit& hit) { PrintHit(hit, options, first); });
  ReadInPieces(input, [&search](std::span<const std::uint8_t> piece) { search.Feed(piece); });
  search.Finish();
  // With no hit, first is still true and "[]" is printed whole; otherwise only the closing bracket
  // is missing.
  if (options.json) {
    CurrentConsole().out << (first ? "[]\n" : "\n]\n");
  }
}

// Runs the same RelativeText::From that Run uses, so a TEXT it cannot take is refused while
// parsing, with its reason.
CLI::Validator SearchableText() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        RelativeText::Problem problem = RelativeText::Problem::None;
        RelativeText::From(text, problem);
        switch (problem) {
          case RelativeText::Problem::None:
            return "";
          case RelativeText::Problem::NotUtf8:
            return "the text is not UTF-8";
          case RelativeText::Problem::TooLong:
            return "the text is longer than " + std::to_string(MaxRelativeCharacters) +
                   " characters";
          case RelativeText::Problem::NoPair:
            return "the text needs two letters of the same case (a to z, or A to Z) to measure "
                   "the distance between";
        }
        // Reached only for a problem value outside the listed ones.
        return "";
      },
      "");
}

// The limit on TEXT is read from MaxRelativeCharacters, the same constant SearchableText checks.
std::string HelpText() {
  return "Relative search: finds text in an unknown encoding by the distances between its\n"
         "letters. Games keep a to z, and A to Z, in order in their fonts, so \"Hello\" lies\n"
         "wherever the values of e, l, l, o differ by +7, 0, +3, whatever value e has.\n"
         "Distances are measured between letters of the same case only; every other character\n"
         "(space, digit, punctuation, anything beyond ASCII) matches any value. Values are read\n"
         "as bytes, and as 16-bit words in either byte order from every byte offset. A place\n"
         "where two different characters of the text would share one value is no hit. TEXT\n"
         "needs two letters of one case and at most " +
         std::to_string(MaxRelativeCharacters) +
         " characters.\n"
         "\n"
         "Each hit is a line: the offset of the text's first character in 8 hexadecimal\n"
         "digits, the width (8-bit, 16-bit LE, 16-bit BE), then where each alphabet the text\n"
         "has letters of starts (a=40 A=80). Each hit implies a table: the whole alphabet of\n"
         "each such case, and the text's other characters where they have one value. With\n"
         "--tbl, each hit is printed as that table, in the form md4fw strings --table reads,\n"
         "under a comment line with its offset; save the one you want and read the text with\n"
         "it. With --json, prints an array of records {offset, bits, byteOrder, table: [{bytes,\n"
         "text}], tbl}, one per line.\n"
         "\n"
         "Without --entry the file itself is searched (any file, not only a dump); with --entry\n"
         "the entry at that list position is loaded from the dump as the window loads it, and\n"
         "offsets count from the start of the entry. --entry may be written in decimal or with\n"
         "0x in hexadecimal. A TEXT that starts with '-' follows \"--\".";
}

}  // namespace

void RegisterRelsearchCommand(CLI::App& app) {
  auto options = std::make_shared<RelsearchOptions>();
  CLI::App* command = app.add_subcommand("relsearch", HelpText());
  command->add_option("FILE", options->path, "the file or flash dump to search")->required();
  command->add_option("TEXT", options->text, "the text to look for, such as a word of the game")
      ->required()
      ->check(SearchableText());
  // The transform hands the int option a decimal string from 1 to INT_MAX.
  command->add_option("--entry", options->entry, "search entry N of the dump's list (from 1)")
      ->transform(HexListPosition());
  CLI::Option* json = command->add_flag("--json", options->json, "print JSON records");
  // CLI11 refuses --tbl together with --json.
  command->add_flag("--tbl", options->tableFiles, "print each hit's table as a table file")
      ->excludes(json);
  // Run reads options only after parsing has filled and checked them.
  command->callback([options] { Run(*options); });
}
