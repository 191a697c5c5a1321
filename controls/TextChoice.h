#pragma once

#include <string>
#include <string_view>

#include "CharacterEncoding.h"

// What the hex view's character column reads through: CharTable, as the view is built with it,
// one of the encodings, or a translation table file. Remembered for each dump as one line of
// text: empty for CharTable, "encoding:<name>" (the name md4fw's --encoding takes) or
// "table:<path>".
struct TextChoice {
  enum class Kind { CharTable, Encoding, Table };
  Kind kind = Kind::CharTable;
  Encoding encoding = Encoding::Windows1252;
  std::string tablePath;  // a file-system name

  static TextChoice OfEncoding(Encoding encoding) { return {Kind::Encoding, encoding, {}}; }
  static TextChoice OfTable(std::string path) {
    return {Kind::Table, Encoding::Windows1252, std::move(path)};
  }
  bool operator==(const TextChoice&) const = default;
};

std::string SettingTextOf(const TextChoice& choice);
// The choice a setting names; CharTable for anything it cannot read.
TextChoice ChoiceOfSetting(std::string_view text);
