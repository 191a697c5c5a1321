/*
 * Tests DumpFile reads against files written to the test temporary folder. It covers counted reads
 * that stop at the end of the file, scattered reads that cross read-ahead window edges, reads into
 * many pieces at an offset, and errors that carry the path and errno.
 */
#include "DumpFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "IoError.h"

namespace {

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // i*7 alone repeats every 256 bytes. Adding i/251 makes bytes 256 apart differ by 1 or 2, so a
    // read taken from a shifted offset does not match by chance.
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  }
  return bytes;
}

TEST(DumpFile, CountedReadsDeliverFewerBytesAtTheEnd) {
  DumpFile file(WriteFile("dump-short.bin", {1, 2, 3, 4, 5}));
  EXPECT_EQ(file.Size(), 5);
  file.Seek(3);
  std::uint8_t buffer[4] = {};
  // From offset 3 only two bytes remain, so Read returns 2 and Eof turns true.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[1], 5);
  EXPECT_TRUE(file.Eof());
  // Seeking past the end is allowed; a read there returns 0 bytes.
  file.Seek(1000);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

// Reads that jump around and cross the read-ahead window's edges return the file's bytes.
TEST(DumpFile, ScatteredReadsReturnTheFilesBytes) {
  const auto bytes = Pattern(3 * 1024 * 1024 + 123);
  DumpFile file(WriteFile("dump-pattern.bin", bytes));
  // The offsets sit just before, at, or around multiples of 1 MiB, and jump backwards. The read of
  // 4096 at 3 MiB finds only 123 bytes left.
  const std::vector<std::pair<std::int64_t, std::size_t>> reads = {{0, 2048},
                                                                   {(1 << 20) - 10, 20},
                                                                   {5, 1},
                                                                   {3 * 1024 * 1024, 4096},
                                                                   {1 << 20, 1 << 20},
                                                                   {2 * (1 << 20) - 1, 2},
                                                                   {(1 << 20) + 17, 65536}};
  for (const auto& [offset, count] : reads) {
    std::vector<std::uint8_t> buffer(count);
    file.Seek(offset);
    const std::size_t got = file.Read(buffer.data(), count);
    const std::size_t expected =
        std::min<std::size_t>(count, bytes.size() - static_cast<std::size_t>(offset));
    ASSERT_EQ(got, expected) << "at " << offset;
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + got, bytes.begin() + offset))
        << "at " << offset;
    // The position advances by the bytes actually read, not by the count asked for.
    EXPECT_EQ(file.Position(), offset + static_cast<std::int64_t>(got));
  }
}

TEST(DumpFile, ReadingIntoPiecesFillsThemAsOneRunOfTheFile) {
  const std::vector<std::uint8_t> bytes = Pattern(10000);
  DumpFile file(WriteFile("dump-pieces.bin", bytes));
  // More pieces than one system call takes, some of them empty, in sizes that end the calls'
  // reads inside a piece.
  std::vector<std::uint8_t> target(9000, 0xEE);
  std::vector<std::span<std::uint8_t>> pieces;
  for (std::size_t at = 0, i = 0; at < target.size(); ++i) {
    // Sizes cycle 0, 1, 2, 3, so every fourth piece is empty. Each cycle covers 6 bytes, so 9000
    // bytes take 6000 pieces.
    const std::size_t size = std::min<std::size_t>(i % 4, target.size() - at);
    pieces.push_back(std::span(target).subspan(at, size));
    at += size;
  }
  ASSERT_GT(pieces.size(), 4000u);
  EXPECT_EQ(file.ReadPiecesAt(pieces, 500), target.size());
  EXPECT_TRUE(std::equal(target.begin(), target.end(), bytes.begin() + 500));
  // ReadPiecesAt reads at its own offset and leaves the stream position at 0.
  EXPECT_EQ(file.Position(), 0);

  // At the end of the file: fewer bytes, and the pieces past them untouched.
  std::array<std::uint8_t, 4> first{};
  std::array<std::uint8_t, 4> second{};
  std::array<std::uint8_t, 4> third = {9, 9, 9, 9};
  const std::array<std::span<std::uint8_t>, 3> last = {first, second, third};
  // At 9994 six bytes remain: first takes four, second takes two, and third is never written.
  EXPECT_EQ(file.ReadPiecesAt(last, 9994), 6u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin() + 9994));
  EXPECT_EQ(second[0], bytes[9998]);
  EXPECT_EQ(second[1], bytes[9999]);
  EXPECT_EQ(third, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
}

TEST(DumpFile, FailuresThrowWithThePath) {
  const std::string missing = testing::TempDir() + "/no-such-dump.bin";
  try {
    DumpFile file(missing);
    FAIL() << "no error";
  } catch (const IoError& error) {
    EXPECT_EQ(error.Path(), missing);
    EXPECT_EQ(error.ErrorNumber(), ENOENT);
  }
  // Opening a folder as a dump throws.
  EXPECT_THROW(DumpFile{testing::TempDir()}, IoError);  // a folder is no dump
  // A default-constructed DumpFile has no open file, so reading from it throws.
  DumpFile closed;
  std::uint8_t byte = 0;
  EXPECT_THROW(closed.Read(&byte, 1), IoError);
}

}  // namespace
