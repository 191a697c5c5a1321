// md4fw strings FILE|DUMP [--entry N] [--table T.tbl | --encoding NAME] [--min N] [--json]: the
// game text in a file or an entry, read through a translation table or a character encoding,
// one string per line with its offset.
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "CharacterEncoding.h"
#include "InputBytes.h"
#include "Md4fw.h"
#include "NumberOptions.h"
#include "QorSysLib.h"
#include "StringScan.h"
#include "TableFile.h"
#include "TerminalText.h"
#include "TranslationTable.h"
#include "VolumeCommands.h"

namespace {

// entry 0 reads the file itself. An empty table means the encoding is used.
struct StringsOptions {
  std::string path;
  int entry = 0;  // a position in the dump's list, from 1; 0 reads the file itself
  std::string table;
  // Used only when table is empty, since --encoding excludes --table.
  std::string encoding = "windows-1252";
  std::size_t minCharacters = DefaultMinCharacters;
  bool json = false;
};

// One message for each TableProblem; LoadTable puts the path and line number before it. The >> 20
// shows a byte limit in MiB; for example, 4194304 shows as 4.
std::string ProblemText(const TableWarning& warning) {
  switch (warning.problem) {
    case TableProblem::NotAnEntry:
      return "not an entry (HEX=text, *HEX or /HEX); ignored";
    case TableProblem::NotHexadecimal:
      return "the bytes are not hexadecimal digits; ignored";
    case TableProblem::OddDigits:
      return "the bytes have an odd number of hexadecimal digits; ignored";
    case TableProblem::TooManyBytes:
      return "more than " + std::to_string(MaxEntryBytes) + " bytes; ignored";
    case TableProblem::NoText:
      return "no text after '='; ignored";
    case TableProblem::NotUtf8:
      return "the text is not UTF-8; ignored";
    case TableProblem::ControlCharacter:
      return "the text holds a control character; ignored";
    case TableProblem::TextTooLong:
      return "the text is longer than " + std::to_string(MaxEntryTextBytes) + " bytes; ignored";
    case TableProblem::Duplicate:
      // For Duplicate, other is the line of the entry that stays.
      return "these bytes have an entry on line " + std::to_string(warning.other) +
             " already, which stays; ignored";
    case TableProblem::TooManyEntries:
      return "the table has more than " + std::to_string(MaxTableEntries) +
             " entries; this line and the rest are ignored";
    case TableProblem::FileTooLarge:
      return "the table is larger than " + std::to_string(MaxTableFileBytes >> 20) +
             " MiB; only its lines within that are read";
    case TableProblem::TooManyWarnings:
      // Here other is a count of lines, not a line number.
      return std::to_string(warning.other) + " more lines were ignored";
  }
  return "";
}

// Every warning is printed before the entries are checked, so a table that turns out empty still
// shows why.
std::unique_ptr<TextCodec> LoadTable(const std::string& path) {
  const TableFile file = ReadTableFile(path);
  Console& console = CurrentConsole();
  const std::string shownPath = PrintableText(path);
  for (const TableWarning& warning : file.warnings) {
    console.err << "md4fw: warning: " << shownPath;
    if (warning.line > 0) {
      console.err << ':' << warning.line;
    }
    console.err << ": " << ProblemText(warning) << '\n';
  }
  // A table whose every line was ignored fails here, after its warnings.
  if (file.entries.empty()) {
    throw CommandError("the table \"" + path + "\" has no entries");
  }
  // Entries are taken only from lines the reader accepted; ignored lines never reach the table.
  return std::make_unique<TranslationTable>(file.entries);
}

std::unique_ptr<TextCodec> ChosenCodec(const StringsOptions& options) {
  if (!options.table.empty()) {
    return LoadTable(options.table);
  }
  // The unchecked dereference relies on --encoding's IsMember check, which admits only names drawn
  // from Encodings.
  return std::make_unique<EncodingCodec>(*EncodingNamed(options.encoding));
}

// A string on one line: line breaks as \n, and on a terminal no control character.
std::string LineText(const FoundString& found, bool terminal) {
  // Only '\n' is escaped, as a backslash and n, so each string stays on one line. Other control
  // characters are left to PrintableText, on a terminal only.
  std::string text;
  for (const char c : found.text) {
    if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  // The offset is given in 8 hexadecimal digits, followed by two spaces, as the help describes.
  return HexText64(static_cast<std::uint64_t>(found.offset), 8) + "  " +
         (terminal ? PrintableText(text) : text) + '\n';
}

// JSON records one per line as they are found, so that memory does not grow with the data.
class JsonArray {
 public:
  // Opens the array at construction, so an array is printed even when no string is found; Finish
  // must be called once to close it.
  explicit JsonArray(const Console& console) : console_(console) { console_.out << '['; }
  void Add(const nlohmann::ordered_json& record) {
    const std::string text =
        record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // A comma goes before every record but the first, so the array stays valid JSON while it is
    // written record by record.
    console_.out << (empty_ ? "\n  " : ",\n  ")
                 << (console_.outIsTerminal ? TerminalJson(text) : text);
    empty_ = false;
  }
  // With no record, "[]" is completed on one line.
  void Finish() { console_.out << (empty_ ? "]\n" : "\n]\n"); }

 private:
  // Held by reference, so the console must outlive the array.
  const Console& console_;
  bool empty_ = true;
};

void Run(const StringsOptions& options) {
  const std::unique_ptr<TextCodec> codec = ChosenCodec(options);
  const InputBytes input = InputOf(options.path, options.entry);
  WarnIfCutShort(input, options.entry);
  Console& console = CurrentConsole();
  // Made only with --json; when it is null, the callback prints lines instead.
  std::unique_ptr<JsonArray> json;
  if (options.json) {
    json = std::make_unique<JsonArray>(console);
  }
  // Each string is printed from the callback as it is found, so no string is kept.
  StringScan scan(*codec, options.minCharacters, [&](const FoundString& found) {
    if (json) {
      // The text goes in unescaped; the JSON writer escapes its line breaks, so readers get real
      // ones.
      json->Add({{"offset", found.offset}, {"size", found.size}, {"text", found.text}});
    } else {
      console.out << LineText(found, console.outIsTerminal);
    }
  });
  // The input is read in pieces, so memory does not grow with the size of the file or entry.
  ReadInPieces(input, [&scan](std::span<const std::uint8_t> piece) { scan.Feed(piece); });
  scan.Finish();
  if (json) {
    // Closes the array only after scan.Finish, so records reported by Finish land inside it.
    json->Finish();
  }
}

// Names in the order of Encodings. They serve both the IsMember check and the help, so the two
// always agree.
std::vector<std::string> EncodingNameList() {
  std::vector<std::string> names;
  for (const EncodingInfo& info : Encodings) {
    names.emplace_back(info.name);
  }
  return names;
}

// Joins the names with ", " for the help and the option's description.
std::string EncodingNames() {
  std::string names;
  for (const std::string& name : EncodingNameList()) {
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

// Built from the same constants that the table reader and the scan check, so the limits it quotes
// match the code.
std::string HelpText() {
  return "Lists the game text in a file, or in an entry of a dump, read through a translation\n"
         "table or a character encoding: one line per string, its offset in 8 hexadecimal\n"
         "digits, two spaces, then its text in UTF-8. A string ends at an end token, at a byte\n"
         "the table or encoding does not know (for an encoding: a control character or a byte\n"
         "that starts no character), or at the end of the data; line breaks show as \\n.\n"
         "Strings of fewer than --min characters are left out (a table's word counts its\n"
         "letters, a line break one). A string is given in parts of at most " +
         std::to_string(MaxStringTextBytes >> 10) +
         " KiB of text,\n"
         "each with its own offset.\n"
         "Without --entry the file itself is read (any file, not only a dump); with --entry the\n"
         "entry at that list position is loaded from the dump as the window loads it, and\n"
         "offsets count from the start of the entry.\n"
         "\n"
         "A table file (\"Thingy\" form) is UTF-8, one entry per line: HEX=text, where HEX is\n"
         "1 to " +
         std::to_string(MaxEntryBytes) +
         " bytes in hexadecimal (a letter, a pair, a word); *HEX or *HEX=text is a\n"
         "line break; /HEX or /HEX=text an end token; lines starting with # or // are\n"
         "comments. At each byte the longest entry that matches is taken. A line that cannot\n"
         "be read is a warning on standard error with its line number, and the rest of the\n"
         "table is used; a table that cannot be opened, or has no entries, is a failure (exit\n"
         "status 1). Only the first " +
         std::to_string(MaxTableFileBytes >> 20) + " MiB and " + std::to_string(MaxTableEntries) +
         " entries of a table are read.\n"
         "\n"
         "Encodings: " +
         EncodingNames() +
         " (without regard to case); windows-1252 is the\n"
         "default, as in the window. Shift-JIS is read as code page 932, the form games and\n"
         "Windows write.\n"
         "\n"
         "With --json, prints an array of records {offset, size, text}, one per line, the texts\n"
         "with real line breaks. On a terminal, control characters show as '?'; piped, the\n"
         "text is exact UTF-8. --entry may be written in decimal or with 0x in hexadecimal.";
}

}  // namespace

// Registers the subcommand and ties each option to options, which the callback reads after
// parsing.
void RegisterStringsCommand(CLI::App& app) {
  auto options = std::make_shared<StringsOptions>();
  CLI::App* command = app.add_subcommand("strings", HelpText());
  command->add_option("FILE", options->path, "the file or flash dump to read")->required();
  command->add_option("--entry", options->entry, "read entry N of the dump's list (from 1)")
      ->transform(HexListPosition());
  CLI::Option* table =
      command->add_option("--table", options->table, "read through this table file (*.tbl)");
  // IsMember with ignore_case lets --encoding accept a name in any case. excludes makes CLI11
  // refuse --encoding together with --table.
  command
      ->add_option("--encoding", options->encoding,
                   "read in this encoding (default windows-1252): " + EncodingNames())
      ->check(CLI::IsMember(EncodingNameList(), CLI::ignore_case))
      ->excludes(table);
  command
      ->add_option("--min", options->minCharacters,
                   "leave out strings of fewer characters (default " +
                       std::to_string(DefaultMinCharacters) + ", from 1 to " +
                       std::to_string(MaxMinCharacters) + ")")
      ->check(CLI::Range(std::size_t{1}, MaxMinCharacters));
  command->add_flag("--json", options->json, "print JSON records instead of lines");
  command->callback([options] { Run(*options); });
}
