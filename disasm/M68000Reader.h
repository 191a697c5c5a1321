#pragma once

#include <cstdint>
#include <span>

// The read cursor of the 68000 decoder over an instruction window: big-endian words and longs
// from the read position on. The position wraps at 256 like the byte it is. Bytes past the end
// of the window read as 0: a caller may hand over fewer bytes than an instruction takes, and no
// instruction reads past byte 9.
class M68000Reader {
 public:
  // address: the buffer offset of byte 0, the base of PC-relative operand targets.
  M68000Reader(std::span<const std::uint8_t> window, std::int32_t address,
               std::uint8_t position = 0)
      : window_(window), address_(address), position_(position) {}

  std::uint16_t Word() {
    const std::uint16_t high = Byte(position_);
    const std::uint16_t low = Byte(static_cast<std::uint8_t>(position_ + 1));
    position_ = static_cast<std::uint8_t>(position_ + 2);
    return static_cast<std::uint16_t>((high << 8) | low);
  }

  std::uint32_t Long() {
    const std::uint32_t high = Word();
    const std::uint32_t low = Word();
    return (high << 16) | low;
  }

  std::uint8_t Position() const { return position_; }
  std::int32_t Address() const { return address_; }

 private:
  std::uint8_t Byte(std::uint8_t index) const {
    return index < window_.size() ? window_[index] : 0;
  }

  std::span<const std::uint8_t> window_;
  std::int32_t address_;
  std::uint8_t position_;
};
