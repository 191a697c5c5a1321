#pragma once

#include <cstdint>
#include <span>

#include "QorZ80D.h"

// The fetch cursor over an instruction window. Bytes past the end of the window read as 0: a
// caller may hand over fewer bytes than an instruction takes. No instruction takes more than 4.
class Z80Reader {
 public:
  explicit Z80Reader(std::span<const std::uint8_t> window, std::uint8_t position = 0)
      : window_(window), position_(position) {}

  std::uint8_t Byte() {
    const std::uint8_t value = position_ < window_.size() ? window_[position_] : 0;
    ++position_;
    return value;
  }

  // Little-endian.
  std::uint16_t Word() {
    const std::uint8_t low = Byte();
    const std::uint8_t high = Byte();
    return static_cast<std::uint16_t>(low | (high << 8));
  }

  Z80Fields Fields() {
    const std::uint8_t b = Byte();
    return Z80Fields{static_cast<std::uint8_t>(b >> 6), static_cast<std::uint8_t>((b >> 3) & 7),
                     static_cast<std::uint8_t>(b & 7), static_cast<std::uint8_t>((b >> 4) & 3),
                     static_cast<std::uint8_t>((b >> 3) & 1)};
  }

  std::uint8_t Position() const { return position_; }

 private:
  std::span<const std::uint8_t> window_;
  std::uint8_t position_;
};
