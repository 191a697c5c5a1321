#pragma once

#include <CLI/CLI.hpp>

// The numbers md4fw's options take, for CLI11's transform(). Each reads the text itself and says
// plainly what is wrong, as in
//   md4fw: --offset: "abc" is not a byte offset (decimal, or hexadecimal with 0x)
// and hands the option its value in decimal, so a leading zero never makes a number octal.
CLI::Validator ByteOffset();        // decimal, or hexadecimal after 0x; from 0
CLI::Validator InstructionCount();  // decimal, or hexadecimal after 0x; from 0
CLI::Validator HexListPosition();   // decimal, or hexadecimal after 0x; from 1
