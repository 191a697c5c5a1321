/*
 * Tests MemoryStream, an in-memory byte stream with a position. Writes past the end fill the gap
 * with zeros, WriteAt leaves the position alone, reads stop at the size, and Seek clamps at zero.
 * SaveToFile writes the bytes to disk or throws IoError with the path. Contents copies Bytes()
 * into a vector so that whole contents compare with EXPECT_EQ.
 */
#include "MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "IoError.h"

namespace {

std::vector<std::uint8_t> Contents(const MemoryStream& stream) {
  return {stream.Bytes().begin(), stream.Bytes().end()};
}

TEST(MemoryStream, WritePastTheEndFillsTheGapWithZeros) {
  MemoryStream stream;
  stream.Write(std::vector<std::uint8_t>{1, 2});
  stream.Seek(5);
  stream.Write(std::vector<std::uint8_t>{9});
  // Bytes 2..4 are the zero-filled gap. The position ends after the written byte, at 6.
  EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 9}));
  EXPECT_EQ(stream.Position(), 6);
}

TEST(MemoryStream, GrowingFillsWithZerosEvenWhereEarlierBytesStood) {
  // A cleared stream keeps its memory; what grows into it must still read as zeros, unless it
  // was sized to be overwritten.
  MemoryStream stream;
  // Filling with 0xFF leaves nonzero bytes in memory that Clear keeps, and the grows below must
  // still read as zeros.
  stream.SetSizeToOverwrite(8);
  std::fill(stream.WritableBytes().begin(), stream.WritableBytes().end(), std::uint8_t{0xFF});
  stream.Clear();
  stream.SetSize(3);
  EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{0, 0, 0}));
  // WriteAt 6 on a 3-byte stream grows it to 7, zeroing bytes 3..5.
  stream.WriteAt(6, std::vector<std::uint8_t>{9});
  EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 9}));
  // Seeking to 8 on a 7-byte stream makes the next write zero-fill byte 7.
  stream.Seek(8);
  stream.Write(std::vector<std::uint8_t>{5});
  EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 9, 0, 5}));
}

TEST(MemoryStream, WriteAtLeavesThePositionWhereItWas) {
  MemoryStream stream;
  stream.Write(std::vector<std::uint8_t>{1, 2, 3});
  stream.Seek(1);
  stream.WriteAt(2, std::vector<std::uint8_t>{7, 8});
  stream.WriteAt(6, std::vector<std::uint8_t>{9});
  EXPECT_EQ(Contents(stream), (std::vector<std::uint8_t>{1, 2, 7, 8, 0, 0, 9}));
  // Neither WriteAt moved the position from 1.
  EXPECT_EQ(stream.Position(), 1);
}

TEST(MemoryStream, ReadReturnsFewerBytesAtTheEndAndNoneBeyond) {
  MemoryStream stream;
  stream.Write(std::vector<std::uint8_t>{1, 2, 3});
  stream.Seek(1);
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(buffer[1], 3);
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);
  stream.Seek(100);
  EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(stream.Size(), 3);
}

TEST(MemoryStream, SeekClampsBeforeTheStartAndClearEmpties) {
  MemoryStream stream;
  stream.Write(std::vector<std::uint8_t>{1, 2, 3});
  // On 3 bytes, End -1 gives 2. Current -10 would give -8 and is clamped to 0.
  EXPECT_EQ(stream.Seek(-1, MemoryStream::SeekOrigin::End), 2);
  EXPECT_EQ(stream.Seek(-10, MemoryStream::SeekOrigin::Current), 0);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, SaveToFileReplacesAnExistingFile) {
  const auto path = std::filesystem::path(testing::TempDir()) / "memory-stream-save.bin";
  // The older content is longer than "ok", so reading back exactly "ok" shows the file was
  // truncated, not overwritten in place.
  std::ofstream(path) << "an older and longer content";
  MemoryStream stream;
  stream.Write(std::vector<std::uint8_t>{'o', 'k'});
  stream.SaveToFile(path.string());
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ok");
}

TEST(MemoryStream, SaveToFileInAMissingFolderThrowsWithThePath) {
  MemoryStream stream;
  const std::string path = testing::TempDir() + "/no-such-folder/file.bin";
  try {
    stream.SaveToFile(path);
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Path(), path);
    EXPECT_EQ(error.ErrorNumber(), ENOENT);
  }
}

}  // namespace
