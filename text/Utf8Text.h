#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 text, as the engine hands it to the front ends. Whether bytes are UTF-8, and which code
// points they hold, is told by iconv; the other helpers walk text that has passed that check.

// True when text is well-formed UTF-8 (no overlong forms, surrogates or cut sequences).
bool IsUtf8(std::string_view text);

// The code points of well-formed UTF-8 text; nothing when it is not.
std::optional<std::u32string> CodePointsOf(std::string_view text);

// UTF-8 for code points (each a valid Unicode scalar value).
std::string Utf8Of(std::u32string_view codePoints);

// How many bytes the character that starts with lead takes (1 to 4) in well-formed UTF-8.
std::size_t SequenceLength(char lead);

// The first character of well-formed text (empty for empty text), and the number of characters.
std::string_view FirstCharacter(std::string_view text);
std::size_t CharacterCount(std::string_view text);

// True for a control character: C0, DEL or C1.
bool IsControlCodePoint(char32_t codePoint);
// True when well-formed text holds a control character.
bool HoldsControlCharacter(std::string_view text);
