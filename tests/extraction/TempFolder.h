/*
 * Gives each test its own scratch folder under the test temporary directory, with helpers to read,
 * write and list the files in it. The folder name comes from the running test's suite and name, so
 * a TempFolder can only be made inside a test body.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::path(testing::TempDir()) /
            (std::string("md4-") + test->test_suite_name() + "-" + test->name());
    // Clears whatever an earlier interrupted run left under the same name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as binary; a file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every path under folder, relative to it, sorted.
inline std::vector<std::string> Tree(const std::filesystem::path& folder) {
  std::vector<std::string> paths;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    // Folders are listed as well as files, and the sort makes the result independent of the
    // directory's iteration order.
    paths.push_back(std::filesystem::relative(item.path(), folder).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}
