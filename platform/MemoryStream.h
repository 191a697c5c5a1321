#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// An allocator whose elements resize() leaves unset unless it is given a value, so a buffer
// sized to be overwritten whole is not zero-filled first.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  explicit UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// A growable byte buffer with a current position: the buffer behind the hex view and the
// source of every extracted file.
class MemoryStream {
 public:
  enum class SeekOrigin { Beginning, Current, End };

  std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() const { return position_; }

  // Moves the position; a position before the start is clamped to 0, one past the end is kept
  // (a later write fills the gap with zeros). Returns the new position.
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin = SeekOrigin::Beginning);

  // Copies up to count bytes from the position on; returns how many were copied (fewer at the
  // end, 0 past it) and advances the position by that many.
  std::size_t Read(void* buffer, std::size_t count);

  // Writes at the position, growing the stream as needed; advances the position.
  void Write(const void* buffer, std::size_t count);
  void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }

  // Writes at offset, growing the stream as needed (a gap reads as zeros); the position stays
  // where it is. A writer that must not depend on who else moves the position (a paint of the
  // view between two of its writes) writes this way.
  void WriteAt(std::int64_t offset, const void* buffer, std::size_t count);
  void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    WriteAt(offset, bytes.data(), bytes.size());
  }

  // Sets the size; a larger size fills with zeros. The position is kept.
  void SetSize(std::int64_t size);
  // Sets the size for a writer that then fills every byte through WritableBytes: the bytes the
  // stream gains are left unset, not zero-filled. The position is kept.
  void SetSizeToOverwrite(std::int64_t size);

  // Empties the stream and sets the position to 0.
  void Clear();

  // Creates or replaces the file and writes the whole stream to it. The file appears under its
  // name only once it is complete (see ReplaceFileAt). Throws IoError.
  void SaveToFile(const std::string& path) const;

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // The bytes to fill in place, each at its own offset, after SetSize or SetSizeToOverwrite has
  // sized the stream.
  std::span<std::uint8_t> WritableBytes() { return bytes_; }

 private:
  std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>> bytes_;
  std::int64_t position_ = 0;
};
