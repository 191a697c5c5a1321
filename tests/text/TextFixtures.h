#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TableFile.h"
#include "TranslationTable.h"

// Small tables and data for the text tests, built in code.

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A made-up game font: letters from 0x10 on, a DTE pair, an MTE word, a line break and an end
// token, and a two-byte entry that shares its first byte with a one-byte entry.
inline TranslationTable GameTable() {
  const TableFile file = ParseTableFile(
      "10=a\n11=b\n12=c\n13=d\n14=e\n15=h\n16=t\n17=s\n"
      "20= \n"
      "80=th\n"
      "81=the\n"
      "9000=!\n"
      "90=?\n"
      "*FE\n"
      "/FF\n");
  return TranslationTable(file.entries);
}
