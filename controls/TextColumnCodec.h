#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CharacterCells.h"
#include "CharacterCodec.h"
#include "TextCodec.h"

// The character column read through game text's codec, a translation table or an encoding, in
// place of CharTable: the cells the column draws, the bytes a typed character writes, and the
// text that copy, paste and the inspector see.
class TextColumnCodec final : public CharacterCodec {
 public:
  TextColumnCodec(std::shared_ptr<const TextCodec> codec, CellMarks marks);

  const TextCodec& Codec() const { return *codec_; }
  const std::shared_ptr<const TextCodec>& SharedCodec() const { return codec_; }
  const CellMarks& Marks() const { return marks_; }

  // The texts of the cells first .. first + count - 1 (as far as the data goes), one per byte.
  std::vector<std::string> Cells(std::span<const std::uint8_t> data, std::size_t first,
                                 std::size_t count) const;

  // Characters as they stand and a line break as "\n"; an end token, and a byte the codec does
  // not know, as its bytes in hexadecimal within brackets ("[FF]"), so nothing copied is lost.
  std::string Decode(std::span<const std::uint8_t> bytes) const override;
  // Each character through the codec (its shortest entry), "\n" or "\r\n" as a line break;
  // nothing when some character has no bytes.
  std::optional<std::vector<std::uint8_t>> Encode(std::string_view text) const override;

 private:
  std::shared_ptr<const TextCodec> codec_;
  CellMarks marks_;
};

// A token shown by its bytes: "[FF]", "[FF][00]".
std::string BracketedBytes(std::span<const std::uint8_t> bytes);
