/*
 * Writes BPS patches with WriteBpsPatch for pairs of old and new bytes and checks them with the
 * separate ApplyBps, so the writer is judged against the format and not against itself. The cases
 * cover identical data, edits in place, inserts, deletions, moves, page-interleaved dumps, empty
 * inputs and data larger than the writer's buffers. Each case sets a ceiling on the patch size.
 * The summary must agree with the bytes actually sent to the sink, and a source that gives fewer
 * bytes than it claims must raise IoError.
 */
#include "BpsPatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "BpsApplier.h"
#include "FlashFixtures.h"
#include "IoError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Written {
  Bytes patch;
  BpsPatchSummary summary;
};

Written Patch(const Bytes& oldBytes, const Bytes& newBytes) {
  Written written;
  // The sink may be called many times, and each chunk is appended, so the whole patch ends up in
  // order.
  written.summary = WriteBpsPatch(
      BytesInMemory(oldBytes), BytesInMemory(newBytes), [&](std::span<const std::uint8_t> bytes) {
        written.patch.insert(written.patch.end(), bytes.begin(), bytes.end());
      });
  return written;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) {
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t to) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
               bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// Pages of 1792 data bytes and 320 spare bytes, as a directory-table dump lays them out.
Bytes Paged(const Bytes& stream, const Bytes& spares) {
  Bytes dump;
  // Writes one 1792-byte data run and one 320-byte spare run per page until the stream is used up,
  // so the stream must hold whole pages and the spares must hold enough runs for them.
  for (std::size_t page = 0; page * 1792 < stream.size(); ++page) {
    const auto data = static_cast<std::ptrdiff_t>(page * 1792);
    const auto spare = static_cast<std::ptrdiff_t>(page * 320);
    dump.insert(dump.end(), stream.begin() + data, stream.begin() + data + 1792);
    dump.insert(dump.end(), spares.begin() + spare, spares.begin() + spare + 320);
  }
  return dump;
}

struct Case {
  std::string name;
  Bytes oldBytes;
  Bytes newBytes;
  std::size_t maxPatchSize;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  // One MiB from seed 1, used as the old bytes of most cases.
  const Bytes old = RandomBytes(1 << 20, 1);

  cases.push_back({"identical", old, old, 40});

  Bytes inPlace = old;
  for (std::size_t offset = 1000; offset < inPlace.size(); offset += 50'000) {
    inPlace[offset] ^= 0x5A;
  }
  const Bytes changedBlock = RandomBytes(5000, 2);
  std::copy(changedBlock.begin(), changedBlock.end(), inPlace.begin() + 300'000);
  // 21 single bytes flip, at 1000, 51000 and so on up to 1001000, and a 5000-byte block is
  // replaced; the limit allows the block literally, 8 bytes per flip and 64 more.
  cases.push_back({"changes in place", old, inPlace, 5000 + 21 * 8 + 64});

  cases.push_back(
      {"a tail shifted up", old,
       Join({Slice(old, 0, 400'000), RandomBytes(1000, 3), Slice(old, 400'000, old.size())}),
       1000 + 64});
  cases.push_back({"a tail shifted down", old,
                   Join({Slice(old, 0, 400'000), Slice(old, 403'000, old.size())}), 64});
  cases.push_back({"a block moved ahead", old,
                   Join({Slice(old, 600'000, 700'000), Slice(old, 0, 600'000),
                         Slice(old, 700'000, old.size())}),
                   64});

  // Data shifted in the stream of data runs by a record that grew, the spare runs staying where
  // they are: the distance alternates between two values on every page.
  const Bytes stream = RandomBytes(600 * 1792, 4);
  const Bytes spares = RandomBytes(600 * 320, 5);
  // 100 bytes are inserted at 20000 and the tail is cut back to the stream's length, so both dumps
  // keep 600 pages; the limit allows 16 bytes per page.
  const Bytes grown = Slice(
      Join({Slice(stream, 0, 20'000), RandomBytes(100, 6), Slice(stream, 20'000, stream.size())}),
      0, stream.size());
  cases.push_back({"data runs shifted between spare runs", Paged(stream, spares),
                   Paged(grown, spares), 600 * 16});

  cases.push_back(
      {"a run of one byte inserted", old,
       Join({Slice(old, 0, 500'000), Bytes(100'000, 0xFF), Slice(old, 500'000, old.size())}), 64});
  cases.push_back(
      {"different sizes and contents", RandomBytes(3000, 7), RandomBytes(5000, 8), 5000 + 40});
  cases.push_back({"both empty", {}, {}, 20});
  cases.push_back({"from empty", {}, RandomBytes(100, 9), 140});
  cases.push_back({"to empty", old, {}, 24});

  // Larger than the target's window and the source's cache, with changes across both.
  const Bytes big = RandomBytes(5 << 20, 10);
  Bytes bigNew =
      Join({Slice(big, 0, 3 << 20), RandomBytes(777, 11), Slice(big, 3 << 20, big.size())});
  for (std::size_t offset = 12345; offset < bigNew.size(); offset += 700'001) {
    bigNew[offset] ^= 0xFF;
  }
  // Eight flips fall below the 5 MiB + 777 length, the last at 12345 + 7 × 700001, so the limit
  // allows the insert, 16 bytes per flip and 128 more.
  cases.push_back({"larger than the window", big, bigNew, 777 + 8 * 16 + 128});
  return cases;
}

TEST(BpsPatch, ThePatchGivesTheNewBytesAndStaysSmall) {
  for (const Case& c : Cases()) {
    const Written written = Patch(c.oldBytes, c.newBytes);
    Bytes applied;
    ASSERT_NO_THROW(applied = ApplyBps(c.oldBytes, written.patch)) << c.name;
    EXPECT_TRUE(applied == c.newBytes) << c.name;
    EXPECT_LE(written.patch.size(), c.maxPatchSize) << c.name;
    EXPECT_EQ(written.summary.patchSize, static_cast<std::int64_t>(written.patch.size())) << c.name;
    EXPECT_EQ(written.summary.targetSize, static_cast<std::int64_t>(c.newBytes.size())) << c.name;
  }
}

TEST(BpsPatch, AFileThatShrinksWhileBeingReadIsAnError) {
  const Bytes bytes = RandomBytes(100'000, 12);
  ByteSource shrinking = BytesInMemory(bytes);
  // The source claims 10 bytes more than it can give, so reading runs short whether it stands as
  // the old side or the new.
  shrinking.size += 10;
  shrinking.name = "shrinking.bin";
  const PatchSink ignore = [](std::span<const std::uint8_t>) {};
  EXPECT_THROW(WriteBpsPatch(shrinking, BytesInMemory(bytes), ignore), IoError);
  EXPECT_THROW(WriteBpsPatch(BytesInMemory(bytes), shrinking, ignore), IoError);
}

}  // namespace
