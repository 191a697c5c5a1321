#pragma once

#include <cstdint>
#include <string>

// One instruction decoded from a window of bytes: its text, the length the hex view steps over,
// and the number of bytes the text read from the window. The length is the bytes read, except
// for the 68000 forms that QorM68000D lists with its length rules.
struct DecodedInstruction {
  std::string text;
  std::uint8_t length = 0;
  std::uint8_t bytesRead = 0;
};
