#pragma once

#include <string>
#include <string_view>

// Text from a dump (Windows-1252) as md4fw writes it, in UTF-8. Written to a terminal, every
// control character (C0, DEL, C1) shows as '?', as ls shows them, so that a name in a dump can
// never clear, retitle or otherwise steer the terminal; written anywhere else the text stays
// exact, because scripts rely on it.
std::string ShownText(std::string_view windows1252, bool terminal);

// JSON text for a terminal: DEL and the C1 controls, which JSON may carry as they are, written
// as \u escapes instead (the same strings to any JSON reader), and so are the bidirectional
// embedding, override and isolate controls (U+202A to U+202E, U+2066 to U+2069), which would show
// the text around them reordered. The control characters below 0x20 are escaped by every JSON
// writer already.
std::string TerminalJson(std::string_view json);
