// A change kept for undo: made, undone and made again, it leaves exactly the bytes and size it
// should, also where it grew the stream.
#include <gtest/gtest.h>

#include <vector>

#include "ByteChange.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Contents(const MemoryStream& stream) {
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

struct ChangeCase {
  const char* name;
  std::int64_t offset;
  Bytes written;
  Bytes after;  // the stream 00 11 22 33 once the change is made
};

TEST(ByteChangeTest, UndoingAndRedoingLeavesExactlyTheBytesOfEachState) {
  const Bytes start{0x00, 0x11, 0x22, 0x33};
  const ChangeCase cases[] = {
      {"Inside", 1, {0xAA, 0xBB}, {0x00, 0xAA, 0xBB, 0x33}},
      {"AcrossTheEnd", 3, {0xAA, 0xBB}, {0x00, 0x11, 0x22, 0xAA, 0xBB}},
      {"AtTheAppendPosition", 4, {0xAA}, {0x00, 0x11, 0x22, 0x33, 0xAA}},
  };
  for (const ChangeCase& c : cases) {
    MemoryStream stream;
    stream.Write(start);
    stream.Seek(2);
    const ByteChange change = ByteChange::Writing(stream, c.offset, c.written);
    change.Apply(stream);
    EXPECT_EQ(Contents(stream), c.after) << c.name;
    change.Revert(stream);
    EXPECT_EQ(Contents(stream), start) << c.name;
    change.Apply(stream);
    EXPECT_EQ(Contents(stream), c.after) << c.name;
    EXPECT_EQ(stream.Position(), 2) << c.name;  // a paint's position is nobody else's
  }
}

// The two digits of a byte typed at the append position: the first grows the stream, the
// second completes the byte; undone as one, the stream is as it was.
TEST(ByteChangeTest, ALaterChangeOfTheSameByteIsUndoneWithIt) {
  MemoryStream stream;
  stream.Write(Bytes{0x00, 0x11});
  ByteChange first = ByteChange::Writing(stream, 2, {0xA0});
  first.Apply(stream);
  const ByteChange second = ByteChange::Writing(stream, 2, {0xA7});
  second.Apply(stream);
  first.Absorb(second);
  first.Revert(stream);
  EXPECT_EQ(Contents(stream), (Bytes{0x00, 0x11}));
  first.Apply(stream);
  EXPECT_EQ(Contents(stream), (Bytes{0x00, 0x11, 0xA7}));
}

}  // namespace
