/*
 * Reads Logiqx DAT XML into a Datafile through expat, and writes a one-game datafile. DatReader
 * registers static handlers that reach it through the parser's user data. Start and End track
 * element depth and which depth-2 element is open, so header fields gather text through field_ and
 * each checked rom joins the last game begun. A handler that meets bad input records a message and
 * stops the parser, and Parse then throws DatafileError naming the line.
 */
#include "Datafile.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <ostream>

#include "DumpFile.h"

namespace {

// ---- reading ----

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Built by appending: GCC 12's -O3 -Wrestrict misreads "\"" + std::string (a false positive).
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// Needs exactly 2*N hex digits, two per byte in order. from_chars takes either letter case and no
// sign, and the end check refuses a half-parsed pair. Example with N = 2: "0a1B" gives {0x0a,
// 0x1b}, while "0a1" and "0x1B" give nothing.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> HexBytes(std::string_view text) {
  std::array<std::uint8_t, N> bytes{};
  if (text.size() != 2 * N) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < N; ++i) {
    const char* first = text.data() + 2 * i;
    const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
    if (error != std::errc() || end != first + 2) {
      return std::nullopt;
    }
  }
  return bytes;
}

// True when a rom name, taken as a path with '/' or '\' between its parts, would leave the
// folder it is meant for: absolute, with a drive letter, or with a ".." part.
bool Climbs(std::string_view name) {
  // A letter then ':' counts as a drive, as in "C:" or "c:x", whether or not a separator follows.
  const bool driveLetter =
      name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) != 0;
  if (name.starts_with('/') || name.starts_with('\\') || driveLetter) {
    return true;
  }
  // Every part between separators is checked, the last one too: start may equal name.size(), and
  // end + 1 then passes it to end the loop. Example: "a/../b" has the part ".." and climbs, while
  // "a..b" does not.
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, end - start) == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

class DatReader {
 public:
  DatReader() : parser_(XML_ParserCreate("UTF-8")) {
    if (!parser_) {
      throw std::bad_alloc();
    }
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &DatReader::OnStart, &DatReader::OnEnd);
    XML_SetCharacterDataHandler(parser_.get(), &DatReader::OnText);
    XML_SetEntityDeclHandler(parser_.get(), &DatReader::OnEntityDeclaration);
  }

  Datafile Parse(std::string_view text) {
    // Fed in pieces: expat takes an int length.
    constexpr std::size_t kPiece = 1 << 20;
    // count is clamped so there is always one call with last set, even for empty text. For
    // example, 2.5 MiB goes in as 1 MiB, 1 MiB, then 0.5 MiB with last true.
    for (std::size_t at = 0;; at += kPiece) {
      const std::size_t count = std::min(kPiece, text.size() - std::min(at, text.size()));
      const bool last = at + count >= text.size();
      if (XML_Parse(parser_.get(), text.data() + at, static_cast<int>(count), last) !=
          XML_STATUS_OK) {
        // A message from Stop replaces expat's own error text, because the stop is what made
        // XML_Parse fail.
        Fail(error_.empty() ? XML_ErrorString(XML_GetErrorCode(parser_.get())) : error_);
      }
      if (last) {
        break;
      }
    }
    if (!sawRoot_) {
      throw DatafileError("not a Logiqx datafile: no <datafile> element");
    }
    return std::move(datafile_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) {
    throw DatafileError("line " + std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ": " +
                        message);
  }

  // Ends the parse from inside a handler; Parse then reports message.
  void Stop(const std::string& message) {
    // Only the first message is kept, so a later Stop cannot replace the cause.
    if (error_.empty()) {
      error_ = message;
    }
    XML_StopParser(parser_.get(), XML_FALSE);
  }

  int Line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser_.get())); }

  static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<DatReader*>(data)->Start(name, attributes);
  }
  static void XMLCALL OnEnd(void* data, const XML_Char* name) {
    static_cast<DatReader*>(data)->End(name);
  }
  static void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto* reader = static_cast<DatReader*>(data);
    // Appended, not assigned, because expat may split one element's text over several calls. Text
    // outside a header field is dropped.
    if (reader->field_ != nullptr) {
      reader->field_->append(text, static_cast<std::size_t>(length));
    }
  }
  static void XMLCALL OnEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                          const XML_Char*, const XML_Char*, const XML_Char*,
                                          const XML_Char*) {
    static_cast<DatReader*>(data)->Stop("the DAT declares entities, which no datafile needs");
  }

  // depth_ counts open elements: 1 is the root, 2 a header or game, 3 a header field or rom. A rom
  // nested deeper, or under another depth-2 element, is ignored. field_ is reset so that only a
  // header field just opened takes text.
  void Start(std::string_view name, const XML_Char** attributes) {
    ++depth_;
    field_ = nullptr;
    if (depth_ == 1) {
      if (name != "datafile") {
        Stop("not a Logiqx datafile: the root element is <" + std::string(name) + ">");
      }
      sawRoot_ = true;
    } else if (depth_ == 2 && name == "header") {
      inHeader_ = true;
    } else if (depth_ == 3 && inHeader_) {
      field_ = HeaderField(name);
    } else if (depth_ == 2 && (name == "game" || name == "machine")) {
      StartGame(attributes);
    } else if (depth_ == 3 && inGame_ && name == "rom") {
      AddRom(attributes);
    }
  }

  void End(std::string_view name) {
    if (depth_ == 2 && name == "header") {
      inHeader_ = false;
    } else if (depth_ == 2 && inGame_) {
      inGame_ = false;
    }
    // Clearing field_ keeps the whitespace after a header field's end tag out of that field.
    field_ = nullptr;
    --depth_;
  }

  // A repeated field, such as a second <name>, appends to the first one's text.
  std::string* HeaderField(std::string_view name) {
    DatHeader& header = datafile_.header;
    if (name == "name")
      return &header.name;
    if (name == "description")
      return &header.description;
    if (name == "version")
      return &header.version;
    if (name == "author")
      return &header.author;
    if (name == "comment")
      return &header.comment;
    return nullptr;
  }

  // Expat gives name, value pairs ended by a null name. The returned view points into expat's
  // buffer, so callers copy what they keep.
  static std::optional<std::string_view> Attribute(const XML_Char** attributes,
                                                   std::string_view wanted) {
    for (const XML_Char** at = attributes; at[0] != nullptr; at += 2) {
      if (wanted == at[0]) {
        return std::string_view(at[1]);
      }
    }
    return std::nullopt;
  }

  // The game is added at its start tag so that later roms join games.back(). A game with no name
  // attribute gets an empty name.
  void StartGame(const XML_Char** attributes) {
    inGame_ = true;
    datafile_.games.push_back(
        {std::string(Attribute(attributes, "name").value_or("")), {}, Line()});
  }

  // Checks name, then size, then crc, then the hashes; absent attributes other than name stay
  // unset. On the first bad field the rom is dropped and the parse stopped. Stop returns void, so
  // return Stop(...) stops and leaves at once.
  void AddRom(const XML_Char** attributes) {
    DatRom rom;
    rom.line = Line();
    const auto name = Attribute(attributes, "name");
    if (!name || name->empty()) {
      return Stop("a rom without a name");
    }
    rom.name = *name;
    if (Climbs(rom.name)) {
      return Stop("the rom name " + Quoted(rom.name) +
                  " climbs out of its game's folder (it is absolute or has a \"..\" part)");
    }
    const std::string what = "rom " + Quoted(rom.name) + ": ";
    if (const auto size = Attribute(attributes, "size")) {
      std::int64_t value = 0;
      // from_chars takes a leading '-', which value < 0 then refuses, but not a '+'. "12k" fails
      // the end check, and a value past int64 gives an error.
      const auto [end, error] = std::from_chars(size->data(), size->data() + size->size(), value);
      if (error != std::errc() || end != size->data() + size->size() || value < 0) {
        return Stop(what + "size " + Quoted(*size) + " is not a number of bytes");
      }
      rom.size = value;
    }
    if (const auto crc = Attribute(attributes, "crc")) {
      const auto bytes = HexBytes<4>(*crc);
      if (!bytes) {
        return Stop(what + "crc " + Quoted(*crc) + " is not 8 hexadecimal digits");
      }
      // Big-endian: crc "1a2b3c4d" becomes 0x1a2b3c4d.
      rom.crc32 = std::uint32_t{(*bytes)[0]} << 24 | std::uint32_t{(*bytes)[1]} << 16 |
                  std::uint32_t{(*bytes)[2]} << 8 | (*bytes)[3];
    }
    // || stops at the first failing hash, whose ReadHash has already stopped the parse.
    if (!ReadHash(attributes, "md5", rom.md5, what) ||
        !ReadHash(attributes, "sha1", rom.sha1, what) ||
        !ReadHash(attributes, "sha256", rom.sha256, what)) {
      return;
    }
    // Roms are counted across all games, and only after every check passes. With the limit of 1 <<
    // 20, the 1048577th rom stops the parse.
    if (++romCount_ > MaxDatafileRoms) {
      return Stop("the DAT names more than " + std::to_string(MaxDatafileRoms) +
                  " roms, more than any dump holds");
    }
    datafile_.games.back().roms.push_back(std::move(rom));
  }

  // True when the attribute is absent or holds 2*N hex digits (32 for MD5, 40 for SHA-1, 64 for
  // SHA-256). Otherwise into stays empty and the parse is stopped.
  template <std::size_t N>
  bool ReadHash(const XML_Char** attributes, const char* field,
                std::optional<std::array<std::uint8_t, N>>& into, const std::string& what) {
    const auto text = Attribute(attributes, field);
    if (!text) {
      return true;
    }
    into = HexBytes<N>(*text);
    if (!into) {
      Stop(what + field + " " + Quoted(*text) + " is not " + std::to_string(2 * N) +
           " hexadecimal digits");
    }
    return into.has_value();
  }

  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
  Datafile datafile_;
  std::string error_;
  int depth_ = 0;
  bool sawRoot_ = false;
  bool inHeader_ = false;
  bool inGame_ = false;
  std::string* field_ = nullptr;
  std::size_t romCount_ = 0;
};

// ---- writing ----

std::string Escaped(std::string_view text) {
  // Escapes the five XML special characters, keeps tab, newline and carriage return, and passes
  // bytes from 0x80 unchanged so UTF-8 stays intact. Example: "a&b" followed by byte 0x01 becomes
  // "a&amp;b_".
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += c;
        break;
      // XML has no place for the other controls, not even as references: a file name that holds
      // one is written with '_' there.
      default:
        out += static_cast<unsigned char>(c) < 0x20 ? '_' : c;
    }
  }
  return out;
}

}  // namespace

Datafile ParseDatafile(std::string_view text) {
  if (static_cast<std::int64_t>(text.size()) > MaxDatafileBytes) {
    throw DatafileError("the DAT is larger than " + std::to_string(MaxDatafileBytes >> 20) +
                        " MiB, more than any datafile of a dump needs");
  }
  return DatReader().Parse(text);
}

Datafile ReadDatafile(const std::string& path) {
  // The size is checked before the buffer is allocated. text keeps only the bytes Read reports, so
  // a file that shrank is parsed as read.
  DumpFile file(path);
  if (file.Size() > MaxDatafileBytes) {
    throw DatafileError("the DAT is larger than " + std::to_string(MaxDatafileBytes >> 20) +
                        " MiB, more than any datafile of a dump needs");
  }
  std::string text(static_cast<std::size_t>(file.Size()), '\0');
  const std::size_t read = file.Read(text.data(), text.size());
  text.resize(read);
  return ParseDatafile(text);
}

void WriteDatafile(std::ostream& out, const DatHeader& header, const std::string& gameName,
                   std::span<const DatRomDigests> roms) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
         "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
         "<datafile>\n"
         "\t<header>\n"
      << "\t\t<name>" << Escaped(header.name) << "</name>\n"
      << "\t\t<description>" << Escaped(header.description) << "</description>\n"
      << "\t\t<version>" << Escaped(header.version) << "</version>\n"
      << "\t\t<author>" << Escaped(header.author) << "</author>\n";
  // Every other header field is written even when it is empty.
  if (!header.comment.empty()) {
    out << "\t\t<comment>" << Escaped(header.comment) << "</comment>\n";
  }
  out << "\t</header>\n"
      << "\t<game name=\"" << Escaped(gameName) << "\">\n"
      << "\t\t<description>" << Escaped(gameName) << "</description>\n";
  // crc is written as 8 lowercase hex digits from Crc32Text, and md5 and sha1 as lowercase hex;
  // sha256 is not written.
  for (const DatRomDigests& rom : roms) {
    const FileDigests& d = rom.digests;
    out << "\t\t<rom name=\"" << Escaped(rom.name) << "\" size=\"" << d.size << "\" crc=\""
        << Crc32Text(d.crc32) << "\" md5=\"" << HexDigits(d.md5) << "\" sha1=\""
        << HexDigits(d.sha1) << "\"/>\n";
  }
  out << "\t</game>\n"
         "</datafile>\n";
}
