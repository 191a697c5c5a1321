/*
 * Parses a translation table file, line by line, into entries and warnings. ParseTableFile caps
 * the input size, strips a leading byte order mark and splits the lines. ReadLine turns one line
 * into an entry or a problem through ReadHex and CheckText, and duplicates are caught by each
 * entry's bytes. Warnings caps how many warnings are kept and must be finished once at the end.
 * ReadTableFile reads at most one byte past the size cap from any descriptor and hands the bytes
 * to ParseTableFile.
 */
#include "TableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>

#include "IoError.h"
#include "Utf8Text.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view Blanks = " \t";

// The entry's kind by the line's first character.
struct EntryForm {
  char prefix;
  TokenKind kind;
  bool needsText;  // the '=' and a text are required
};

// A line starting with neither prefix is a Text entry, which needs its '=' and a text.
constexpr EntryForm Forms[] = {
    {'*', TokenKind::LineBreak, false},
    {'/', TokenKind::End, false},
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::string_view TrimmedLeft(std::string_view text) {
  const auto first = text.find_first_not_of(Blanks);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view TrimmedRight(std::string_view text) {
  const auto last = text.find_last_not_of(Blanks);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

bool IsIgnored(std::string_view line) {
  return line.empty() || line.starts_with('#') || line.starts_with("//");
}

// One line's entry, or the problem that keeps it out.
struct LineReading {
  std::optional<TableProblem> problem;
  TableEntry entry;
};

// The checks run in this order, so "4G1" is NotHexadecimal rather than OddDigits. The length is
// checked before any byte is pushed, so at most MaxEntryBytes are appended; "8141" appends 0x81
// then 0x41.
std::optional<TableProblem> ReadHex(std::string_view hex, std::vector<std::uint8_t>& bytes) {
  if (hex.empty()) {
    return TableProblem::NotAnEntry;
  }
  if (!std::all_of(hex.begin(), hex.end(), [](char c) { return HexValue(c) >= 0; })) {
    return TableProblem::NotHexadecimal;
  }
  if (hex.size() % 2 != 0) {
    return TableProblem::OddDigits;
  }
  if (hex.size() > 2 * MaxEntryBytes) {
    return TableProblem::TooManyBytes;
  }
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
  }
  return std::nullopt;
}

std::optional<TableProblem> CheckText(std::string_view text) {
  if (text.size() > MaxEntryTextBytes) {
    return TableProblem::TextTooLong;
  }
  const auto codePoints = CodePointsOf(text);
  if (!codePoints) {
    return TableProblem::NotUtf8;
  }
  if (std::any_of(codePoints->begin(), codePoints->end(), IsControlCodePoint)) {
    return TableProblem::ControlCharacter;
  }
  return std::nullopt;
}

// line must not be empty, since front() is read; ParseTableFile passes only left-trimmed lines
// that are not ignored. "*0A" gives a LineBreak with bytes {0x0A} and no text, "41 = A" gives
// bytes {0x41} and the text " A", and "41" alone is NotAnEntry.
LineReading ReadLine(std::string_view line) {
  LineReading reading;
  TableEntry& entry = reading.entry;
  bool needsText = true;
  const auto form = std::find_if(std::begin(Forms), std::end(Forms),
                                 [&line](const EntryForm& f) { return line.front() == f.prefix; });
  if (form != std::end(Forms)) {
    entry.kind = form->kind;
    needsText = form->needsText;
    line.remove_prefix(1);
  }
  const auto equals = line.find('=');
  if (equals == std::string_view::npos && needsText) {
    reading.problem = TableProblem::NotAnEntry;
    return reading;
  }
  // Without '=', substr(0, npos) is the whole rest of the line, as for "*0A". Blanks around the
  // digits are allowed.
  reading.problem = ReadHex(TrimmedRight(TrimmedLeft(line.substr(0, equals))), entry.bytes);
  if (reading.problem || equals == std::string_view::npos) {
    return reading;
  }
  // The text is not trimmed, so spaces after '=' are part of it.
  const std::string_view text = line.substr(equals + 1);
  if (text.empty() && needsText) {
    reading.problem = TableProblem::NoText;
    return reading;
  }
  reading.problem = CheckText(text);
  entry.text = text;
  return reading;
}

// Collects the warnings, keeping the first MaxTableWarnings and counting the rest.
class Warnings {
 public:
  explicit Warnings(std::vector<TableWarning>& kept) : kept_(kept) {}
  void Add(std::size_t line, TableProblem problem, std::size_t other = 0) {
    if (kept_.size() < MaxTableWarnings) {
      kept_.push_back({line, problem, other});
    } else {
      ++dropped_;
    }
  }
  // Appends one more entry, so the list can hold MaxTableWarnings + 1 warnings. Call it once,
  // after the last Add.
  void Finish() {
    if (dropped_ > 0) {
      kept_.push_back({0, TableProblem::TooManyWarnings, dropped_});
    }
  }

 private:
  std::vector<TableWarning>& kept_;
  std::size_t dropped_ = 0;
};

}  // namespace

TableFile ParseTableFile(std::string_view bytes) {
  TableFile table;
  Warnings warnings(table.warnings);
  if (bytes.size() > MaxTableFileBytes) {
    warnings.Add(0, TableProblem::FileTooLarge);
    // Only whole lines are read.
    bytes = bytes.substr(0, MaxTableFileBytes);
    // Cuts back to just after the last line feed. If there is none, rfind gives npos and npos + 1
    // wraps to 0, so nothing is read.
    bytes = bytes.substr(0, bytes.rfind('\n') + 1);
  }
  // The mark is stripped after the cut, and only at the very start.
  if (bytes.starts_with(ByteOrderMark)) {
    bytes.remove_prefix(ByteOrderMark.size());
  }
  std::unordered_map<std::string, std::size_t> lineOfBytes;
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    const auto newline = bytes.find('\n');
    std::string_view line = bytes.substr(0, newline);
    bytes.remove_prefix(newline == std::string_view::npos ? bytes.size() : newline + 1);
    // Every line is counted, blank and comment lines too, so a warning gives the file's own line.
    ++lineNumber;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    // Trimmed before the check, so indented comments and lines of blanks alone are ignored.
    line = TrimmedLeft(line);
    if (IsIgnored(line)) {
      continue;
    }
    // Checked before the line is parsed, so any further line that is not ignored, even a bad one,
    // stops the reading.
    if (table.entries.size() == MaxTableEntries) {
      warnings.Add(lineNumber, TableProblem::TooManyEntries);
      break;
    }
    LineReading reading = ReadLine(line);
    if (reading.problem) {
      warnings.Add(lineNumber, *reading.problem);
      continue;
    }
    // Keyed by the bytes alone, so "0A=x" and "*0A" are duplicates of each other. A line that
    // failed earlier claims no bytes.
    const std::string key(reading.entry.bytes.begin(), reading.entry.bytes.end());
    const auto [place, added] = lineOfBytes.emplace(key, lineNumber);
    if (!added) {
      warnings.Add(lineNumber, TableProblem::Duplicate, place->second);
      continue;
    }
    reading.entry.line = lineNumber;
    table.entries.push_back(std::move(reading.entry));
  }
  warnings.Finish();
  return table;
}

TableFile ReadTableFile(const std::string& path) {
  // O_CLOEXEC keeps the descriptor from being inherited by programs this process later executes.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    throw IoError("Cannot open table", errno, path);
  }
  struct stat status {};
  if (::fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
    // If fstat fails, status stays zeroed, so S_ISDIR is false and errno is reported.
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(file);
    throw IoError("Cannot open table", error, path);
  }
  // One byte more than is read, so that a larger file is told from one of exactly the limit.
  std::string bytes(MaxTableFileBytes + 1, '\0');
  std::size_t filled = 0;
  // Reads until end of file or until the buffer is full. Short reads, as from a pipe, just loop.
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file, bytes.data() + filled, bytes.size() - filled);
    // A read interrupted by a signal is retried.
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      const int error = errno;
      ::close(file);
      throw IoError("Cannot read table", error, path);
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  ::close(file);
  // A file longer than the cap leaves filled at MaxTableFileBytes + 1, which ParseTableFile
  // reports as FileTooLarge.
  bytes.resize(filled);
  return ParseTableFile(bytes);
}
