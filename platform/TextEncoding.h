#pragma once

#include <string>
#include <string_view>

// Texts inside the program are Windows-1252 byte strings. These convert at the edges: to UTF-8
// for file-system names and terminal output, and from UTF-8 source literals to Windows-1252.
// The five bytes Windows-1252 leaves undefined map to the C1 controls of the same value, as
// Windows itself converts them, so every byte string survives a round trip.
std::string Windows1252ToUtf8(std::string_view text);
// Characters with no Windows-1252 form, and malformed UTF-8, become "?".
std::string Utf8ToWindows1252(std::string_view text);

// True for a byte whose character is a control character: the C0 controls (below 0x20), DEL,
// and the C1 controls that the five undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D become.
bool IsControlCharacter(char windows1252Byte);
