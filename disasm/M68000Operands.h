#pragma once

#include <string>

#include "M68000Reader.h"

// The text of one effective-address operand of size code size (0 byte, 1 word, 2 long), mode
// and register (may be empty); its extension words are consumed from in.
std::string OperandText(M68000Reader& in, int size, int mode, int reg);
