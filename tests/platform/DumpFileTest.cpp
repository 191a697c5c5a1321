#include "DumpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  }
  return bytes;
}

TEST(DumpFile, CountedReadsDeliverFewerBytesAtTheEnd) {
  DumpFile file(WriteFile("dump-short.bin", {1, 2, 3, 4, 5}));
  EXPECT_EQ(file.Size(), 5);
  file.Seek(3);
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[1], 5);
  EXPECT_TRUE(file.Eof());
  file.Seek(1000);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

// Reads that jump around and cross the read-ahead window's edges return the file's bytes.
TEST(DumpFile, ScatteredReadsReturnTheFilesBytes) {
  const auto bytes = Pattern(3 * 1024 * 1024 + 123);
  DumpFile file(WriteFile("dump-pattern.bin", bytes));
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
    EXPECT_EQ(file.Position(), offset + static_cast<std::int64_t>(got));
  }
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
  EXPECT_THROW(DumpFile{testing::TempDir()}, IoError);  // a folder is no dump
  DumpFile closed;
  std::uint8_t byte = 0;
  EXPECT_THROW(closed.Read(&byte, 1), IoError);
}

}  // namespace
