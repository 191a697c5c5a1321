#include "ContentNaming.h"

#include <algorithm>
#include <array>
#include <optional>

#include "DirectoryEntryIndexes.h"
#include "QorSysLib.h"
#include "TextEncoding.h"

namespace {

struct PositionName {
  int position;
  std::string_view name;
};

constexpr PositionName BitmapNames[] = {
    {179, "hit_area0.bmp"},
    {180, "hit_area1.bmp"},
    {181, "hit_bar.bmp"},
    {183, "idol_power_right.bmp"},
    {184, "idol_power_left.bmp"},
    {235, "aceofspades.bmp"},
    {583, "umamusica_cre.bmp"},
    {584, "walkthisway.bmp"},
    {606, "x10_animation.bmp"},
    {607, "x1_animation.bmp"},
    {608, "x2_animation.bmp"},
    {609, "x3_animation.bmp"},
    {610, "x4_animation.bmp"},
    {611, "youvegot.bmp"},
    {614, "its.bmp"},
    {615, "youvegot_cred.bmp"},
    {628, "Play.bmp"},
    {629, "Play_All.bmp"},
    {630, "Ramdom.bmp"},
    {631, "Selected_Music.bmp"},
};

constexpr PositionName Mp3Names[] = {{581, "umamusica.mp3"}, {612, "youvegot.mp3"}};

constexpr PositionName WaveNames[] = {
    {595, "wrong_note.wav"},    {596, "wrong_note_01.wav"}, {597, "wrong_note_02.wav"},
    {598, "wrong_note_03.wav"}, {599, "wrong_note_04.wav"}, {600, "wrong_note_05.wav"},
    {601, "wrong_note_06.wav"}, {602, "wrong_note_07.wav"}, {603, "wrong_note_09.wav"},
    {604, "wrong_note_10.wav"},
};

// Unrecognised content with a name of its own (directories aside).
constexpr PositionName OtherNames[] = {
    {25, "System.ini"}, {582, "umamusica.txt"}, {613, "youvegot.txt"}};

constexpr std::uint8_t GzipSignature[] = {0x1F, 0x8B};
constexpr std::uint8_t BitmapSignature[] = {'B', 'M'};
constexpr std::uint8_t Mp3Signature[] = {'I', 'D', '3'};
constexpr std::uint8_t WaveSignature[] = {'R', 'I', 'F', 'F'};
constexpr std::uint8_t ExecutableSignature[] = {'M', 'Z'};
constexpr std::uint8_t AllrightSignature[] = {'4', '0', '8'};
constexpr std::uint8_t RootSignature[] = {0xFF, 0xFF, 0xFF, 0xFF};

// The gzip header (RFC 1952): flags at byte 3, the fixed part ends at byte 10. An extra field
// (FEXTRA) comes first, as a 16-bit little-endian length and that many bytes; the stored name
// (FNAME) follows it, ended by a zero byte.
constexpr std::size_t GzipFlagsOffset = 3;
constexpr std::size_t GzipFixedHeaderSize = 10;
constexpr std::uint8_t GzipFlagExtra = 0x04;
constexpr std::uint8_t GzipFlagName = 0x08;

template <std::size_t Count>
const PositionName* Find(const PositionName (&table)[Count], int position) {
  const auto found = std::find_if(std::begin(table), std::end(table), [&](const PositionName& row) {
    return row.position == position;
  });
  return found == std::end(table) ? nullptr : found;
}

// The table name of position, else the position text followed by fallbackSuffix.
template <std::size_t Count>
std::string TableName(const PositionName (&table)[Count], int position,
                      std::string_view fallbackSuffix) {
  if (const PositionName* row = Find(table, position)) {
    return std::string(row->name);
  }
  return PositionText(position) + Utf8ToWindows1252(fallbackSuffix);
}

std::string UnrecognisedName(int position) {
  if (IsDirectoryEntryIndex(position)) {
    return PositionText(position) + Utf8ToWindows1252("-Diretório.bin");
  }
  return TableName(OtherNames, position, "-Outros.bin");
}

// Where the stored name starts in head, or nothing when the header stores no name or its name
// starts past the bytes read for naming.
std::optional<std::size_t> GzipNameStart(std::span<const std::uint8_t> head) {
  const std::uint8_t flags = head[GzipFlagsOffset];
  if ((flags & GzipFlagName) == 0) {
    return std::nullopt;
  }
  std::size_t start = GzipFixedHeaderSize;
  if ((flags & GzipFlagExtra) != 0) {
    const std::size_t extraLength = head[start] | (std::size_t{head[start + 1]} << 8);
    start += 2 + extraLength;
  }
  return start < head.size() ? std::optional(start) : std::nullopt;
}

// A control character would break the list line it stands in (a line break splits it in two)
// and could steer a terminal: C0, DEL, and the bytes that Windows-1252 leaves undefined, which
// become C1 controls.
bool IsControlByte(std::uint8_t byte) {
  return byte < 0x20 || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
         byte == 0x90 || byte == 0x9D;
}

// The stored name up to its zero byte (or the end of head), then ".gz"; without a stored name,
// the name of unrecognised content followed by ".gz".
std::string GzipName(std::span<const std::uint8_t> head, int position) {
  const std::optional<std::size_t> start = GzipNameStart(head);
  if (!start) {
    return UnrecognisedName(position) + ".gz";
  }
  const auto nameBytes = head.subspan(*start);
  const auto end = std::find(nameBytes.begin(), nameBytes.end(), std::uint8_t{0});
  std::string name(nameBytes.begin(), end);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return IsControlByte(std::uint8_t(c)); }, '_');
  return name + ".gz";
}

using Namer = std::string (*)(std::span<const std::uint8_t> head, int position);

struct SignatureRule {
  std::span<const std::uint8_t> signature;
  Namer name;
};

// The signature tests in order; the first that holds decides.
constexpr SignatureRule SignatureRules[] = {
    {GzipSignature, GzipName},
    {BitmapSignature, [](std::span<const std::uint8_t>,
                         int n) { return TableName(BitmapNames, n, "-Arquivo.bmp"); }},
    {Mp3Signature,
     [](std::span<const std::uint8_t>, int n) { return TableName(Mp3Names, n, "-Arquivo.mp3"); }},
    {WaveSignature,
     [](std::span<const std::uint8_t>, int n) { return TableName(WaveNames, n, "-Arquivo.WAV"); }},
    {ExecutableSignature,
     [](std::span<const std::uint8_t>, int n) {
       return PositionText(n) + Utf8ToWindows1252("-Arquivo.executável");
     }},
    {AllrightSignature,
     [](std::span<const std::uint8_t>, int) { return std::string("allright.txt"); }},
    {RootSignature,
     [](std::span<const std::uint8_t>, int n) { return PositionText(n) + "-Raiz.bin"; }},
};

}  // namespace

bool BytesMatch(std::span<const std::uint8_t> buffer, std::size_t index,
                std::span<const std::uint8_t> signature) {
  for (std::size_t i = 0; i < signature.size(); ++i) {
    if (index + i >= buffer.size() || buffer[index + i] != signature[i]) {
      return false;
    }
  }
  return true;
}

std::string PositionText(int position) {
  return HexText(static_cast<std::uint32_t>(position), 4);
}

std::string NameForContent(std::span<const std::uint8_t> head, int position) {
  std::array<std::uint8_t, NamingHeadSize> bytes{};
  std::copy_n(head.begin(), std::min(head.size(), bytes.size()), bytes.begin());
  for (const SignatureRule& rule : SignatureRules) {
    if (BytesMatch(bytes, 0, rule.signature)) {
      return rule.name(bytes, position);
    }
  }
  return UnrecognisedName(position);
}
