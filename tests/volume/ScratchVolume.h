#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

// Real FAT32 volumes for the volume tests: made by scripts/make-fat-dump with mkfs.fat, filled
// and read back with mtools, damaged byte by byte where a case needs it.

struct ToolRun {
  int status = -1;  // the exit status, or -1 when the program could not run
  std::string out;
  std::string err;
};

// Runs a program (looked up on PATH, /usr/sbin and /sbin), its output captured. mtools runs with
// a fixed configuration, in UTF-8, in UTC, so nothing of the machine's own settings counts.
ToolRun RunTool(const std::vector<std::string>& command);

// The first program the volume tests need that the machine lacks; empty when all are there.
std::string MissingVolumeTool();

// A plain FAT32 volume image in a folder of the test's own.
class ScratchVolume {
 public:
  // Makes folder/volume.img with scripts/make-fat-dump volume. Host files go to folder/host.
  explicit ScratchVolume(const std::filesystem::path& folder);

  const std::filesystem::path& Image() const { return image_; }

  // Writes a file of the host (path relative to the host folder) for Copy to take.
  std::filesystem::path HostFile(const std::string& path, std::span<const std::uint8_t> content);
  std::filesystem::path HostFile(const std::string& path, const std::string& text);
  // Copies host files or folders (paths relative to the host folder) into a folder of the
  // volume with mcopy -s.
  void Copy(const std::vector<std::string>& hostPaths, const std::string& volumeFolder = "::/");
  // Deletes a file (mdel) or a folder with its contents (mdeltree) of the volume.
  void Delete(const std::string& volumePath);
  void DeleteTree(const std::string& volumePath);
  // Makes the next file take the first free clusters of the volume, so it fills holes left by
  // deleted files: clears the next-free hint of the information sector.
  void ForgetAllocationHint();

  // Reading the layout, independently of the code under test, to place damage.
  std::int64_t FatOffset() const;
  std::int64_t ClusterOffset(std::uint32_t cluster) const;
  std::uint32_t TableEntry(std::uint32_t cluster) const;
  // The image offset of the short entry with the 11-byte name (as stored, blank-padded) in the
  // folder that starts at folderCluster (its first cluster only); -1 when there is none.
  std::int64_t FindShortEntry(std::uint32_t folderCluster, const std::string& name11) const;
  std::uint32_t FirstClusterAt(std::int64_t entryOffset) const;
  std::uint32_t RootCluster() const;
  std::int64_t ClusterCount() const;

  // Damage.
  void Patch(std::int64_t offset, std::span<const std::uint8_t> bytes);
  void PatchWord(std::int64_t offset, std::uint32_t value, int width);
  void SetTableEntry(std::uint32_t cluster, std::uint32_t value);  // in every copy of the table
  void SetFirstCluster(std::int64_t entryOffset, std::uint32_t cluster);
  // Writes UTF-16 units into the first part of a long name: the part just before the short
  // entry at entryOffset, which holds the name's first 13 units.
  void PatchLongNameStart(std::int64_t entryOffset, const std::u16string& units);

 private:
  std::uint32_t Word(std::int64_t offset, int width) const;

  std::filesystem::path folder_;
  std::filesystem::path image_;
};

// Every file and folder under root: relative path -> size ("/" at the end for folders, size 0).
std::map<std::string, std::int64_t> FilesUnder(const std::filesystem::path& root);
// The first difference between two extracted trees (paths, sizes, bytes, file modification
// times), or empty when they are the same.
std::string FirstDifference(const std::filesystem::path& a, const std::filesystem::path& b);
bool SameFileBytes(const std::filesystem::path& a, const std::filesystem::path& b);
