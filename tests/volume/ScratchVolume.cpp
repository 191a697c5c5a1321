/*
 * Builds and inspects a FAT32 disk image for tests by running mtools, mkfs/fsck and a helper
 * script as child processes, and by reading and patching the image's bytes directly. RunTool is
 * the single way out to a program: it fixes the environment, resolves the program in the system
 * folders and captures stdout and stderr through temporary files. ScratchVolume keeps a staging
 * folder "host" and the image beside it. Its readers derive every position from boot-sector
 * fields, so the constructor must have made the image first. The free functions compare two host
 * trees by names, sizes, bytes and modification times.
 */
#include "ScratchVolume.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// mtools reads no configuration of the user's, speaks UTF-8 and keeps times in UTC.
const std::map<std::string, std::string> kToolEnvironment = {
    {"LC_ALL", "C.UTF-8"},
    {"TZ", "UTC"},
    {"MTOOLSRC", "/dev/null"},
    {"MTOOLS_SKIP_CHECK", "0"},
    {"MTOOLS_NO_VFAT", "0"},
    {"MTOOLS_LOWER_CASE", "0"},
    {"MTOOLS_NAME_NUMERIC_TAIL", "1"},
};

// Drops inherited variables that would clash with the fixed tool settings or PATH, then appends
// the tool settings and a PATH extended with the sbin folders, where mkfs.fat and fsck.fat often
// live.
std::vector<std::string> Environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (!kToolEnvironment.contains(name) && name != "PATH") {
      environment.push_back(text);
    }
  }
  for (const auto& [name, value] : kToolEnvironment) {
    environment.push_back(name + "=" + value);
  }
  const char* path = std::getenv("PATH");
  environment.push_back(std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin") +
                        ":/usr/sbin:/sbin");
  return environment;
}

// The pointers point into the strings' buffers, so texts must outlive the result and must not be
// resized meanwhile. The trailing nullptr ends the list, as posix_spawn requires for argv and
// envp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

constexpr const char* kToolFolders[] = {"/usr/bin", "/bin", "/usr/sbin", "/sbin"};

// The program's full path: as given when it names a path, else in the folders of the platform.
std::string Locate(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    return program;
  }
  for (const char* folder : kToolFolders) {
    const fs::path candidate = fs::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  // The name comes back unchanged when no folder holds an executable copy; MissingVolumeTool
  // relies on that equality to detect a missing tool.
  return program;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

fs::path ScriptPath() {
  return fs::path(MD4_SOURCE_DIR) / "scripts" / "make-fat-dump";
}

void Require(const ToolRun& run, const std::string& what) {
  if (run.status != 0) {
    throw std::runtime_error(what + " failed (" + std::to_string(run.status) + "): " + run.err);
  }
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& command) {
  // The capture names depend only on the process id, so concurrent calls within one process would
  // write to the same files.
  const fs::path capture = fs::temp_directory_path() / ("md4-tool-" + std::to_string(::getpid()));
  const std::string out = capture.string() + ".out";
  const std::string err = capture.string() + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> arguments = command;
  std::vector<std::string> environment = Environment();
  // command.at(0) throws on an empty command before anything is spawned.
  const std::string program = Locate(command.at(0));
  pid_t child = 0;
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);
  ToolRun run;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal reports -1 rather than an exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The files are read only after waitpid, so they hold the child's complete output.
  run.out = ReadWhole(out);
  run.err = ReadWhole(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

std::string MissingVolumeTool() {
  for (const char* tool : {"mkfs.fat", "fsck.fat", "mcopy", "mdir", "mdel", "mdeltree", "od"}) {
    if (Locate(tool) == tool) {
      return tool;
    }
  }
  return "";
}

ScratchVolume::ScratchVolume(const fs::path& folder) : folder_(folder) {
  fs::create_directories(folder_ / "host");
  image_ = folder_ / "volume.img";
  fs::remove(image_);
  // Throws when the script exits non-zero, so a constructed object always has a fresh image.
  Require(RunTool({ScriptPath().string(), "volume", image_.string()}), "make-fat-dump volume");
}

// Overwrites any earlier file at the same relative path; Copy later takes paths relative to the
// same host folder.
fs::path ScratchVolume::HostFile(const std::string& path, std::span<const std::uint8_t> content) {
  const fs::path file = folder_ / "host" / fs::path(path);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(content.data()),
             static_cast<std::streamsize>(content.size()));
  return file;
}

fs::path ScratchVolume::HostFile(const std::string& path, const std::string& text) {
  return HostFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ScratchVolume::Copy(const std::vector<std::string>& hostPaths,
                         const std::string& volumeFolder) {
  // -s copies folders recursively, -m keeps the files' modification times, which FirstDifference
  // later compares, and -Q stops at the first failure.
  std::vector<std::string> command = {"mcopy", "-s", "-m", "-Q", "-i", image_.string()};
  for (const std::string& path : hostPaths) {
    command.push_back((folder_ / "host" / fs::path(path)).string());
  }
  command.push_back(volumeFolder);
  Require(RunTool(command), "mcopy");
}

void ScratchVolume::Delete(const std::string& volumePath) {
  Require(RunTool({"mdel", "-i", image_.string(), volumePath}), "mdel");
}

void ScratchVolume::DeleteTree(const std::string& volumePath) {
  Require(RunTool({"mdeltree", "-i", image_.string(), volumePath}), "mdeltree");
}

void ScratchVolume::ForgetAllocationHint() {
  // Boot-sector offset 48 holds the FSInfo sector number and offset 11 the bytes per sector; 492
  // bytes into FSInfo lies the next-free-cluster hint, here reset to 2, the first data cluster.
  const std::int64_t infoSector = Word(48, 2) * Word(11, 2);
  PatchWord(infoSector + 492, 2, 4);
}

// Assembles width bytes (1 to 4) little-endian, e.g. bytes 00 02 with width 2 give 0x0200 = 512.
// Bytes a short read leaves unread stay zero.
std::uint32_t ScratchVolume::Word(std::int64_t offset, int width) const {
  std::ifstream in(image_, std::ios::binary);
  in.seekg(offset);
  std::array<unsigned char, 4> bytes{};
  in.read(reinterpret_cast<char*>(bytes.data()), width);
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | bytes[static_cast<std::size_t>(i)];
  }
  return value;
}

std::int64_t ScratchVolume::FatOffset() const {
  return std::int64_t{Word(14, 2)} * Word(11, 2);
}

std::int64_t ScratchVolume::ClusterOffset(std::uint32_t cluster) const {
  const std::int64_t bytesPerSector = Word(11, 2);
  // Data start in sectors = reserved sectors (14) + FAT count (16) × sectors per FAT (36). With 32
  // reserved, 2 FATs of 100 sectors, 512-byte sectors and 1 sector per cluster, cluster 5 lies at
  // 232×512 + 3×512 = 120320.
  const std::int64_t dataStart = (Word(14, 2) + std::int64_t{Word(16, 1)} * Word(36, 4));
  return dataStart * bytesPerSector + (std::int64_t{cluster} - 2) * Word(13, 1) * bytesPerSector;
}

std::uint32_t ScratchVolume::TableEntry(std::uint32_t cluster) const {
  // FAT32 entries are 4 bytes; the top four bits are masked off because they are not part of the
  // cluster number.
  return Word(FatOffset() + std::int64_t{cluster} * 4, 4) & 0x0FFFFFFF;
}

std::uint32_t ScratchVolume::RootCluster() const {
  return Word(44, 4);
}

std::int64_t ScratchVolume::ClusterCount() const {
  const std::int64_t dataStart = Word(14, 2) + std::int64_t{Word(16, 1)} * Word(36, 4);
  // Offset 32 holds the total sector count; the quotient counts whole data clusters only.
  return (std::int64_t{Word(32, 4)} - dataStart) / Word(13, 1);
}

// Looks only inside the folder's first cluster and returns the entry's byte offset in the image,
// or -1. name11 must be the padded 11-byte short name.
std::int64_t ScratchVolume::FindShortEntry(std::uint32_t folderCluster,
                                           const std::string& name11) const {
  const std::int64_t start = ClusterOffset(folderCluster);
  const std::int64_t clusterSize = std::int64_t{Word(13, 1)} * Word(11, 2);
  std::ifstream in(image_, std::ios::binary);
  in.seekg(start);
  std::string cluster(static_cast<std::size_t>(clusterSize), '\0');
  in.read(cluster.data(), clusterSize);
  for (std::size_t at = 0; at + 32 <= cluster.size(); at += 32) {
    // Entries whose low four attribute bits are all set are long-name parts and are skipped even
    // when their bytes happen to match.
    if (cluster.compare(at, 11, name11) == 0 && (cluster[at + 11] & 0x0F) != 0x0F) {
      return start + static_cast<std::int64_t>(at);
    }
  }
  return -1;
}

std::uint32_t ScratchVolume::FirstClusterAt(std::int64_t entryOffset) const {
  // FAT32 splits the first cluster into a high half at offset 20 and a low half at offset 26.
  return Word(entryOffset + 20, 2) << 16 | Word(entryOffset + 26, 2);
}

void ScratchVolume::Patch(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  std::fstream io(image_, std::ios::binary | std::ios::in | std::ios::out);
  io.seekp(offset);
  io.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchVolume::PatchWord(std::int64_t offset, std::uint32_t value, int width) {
  std::array<std::uint8_t, 4> bytes{};
  for (int i = 0; i < width; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  Patch(offset, std::span(bytes).first(static_cast<std::size_t>(width)));
}

void ScratchVolume::SetTableEntry(std::uint32_t cluster, std::uint32_t value) {
  const std::int64_t tableSize = std::int64_t{Word(36, 4)} * Word(11, 2);
  for (std::uint32_t copy = 0; copy < Word(16, 1); ++copy) {
    // Writes every FAT copy so that all copies stay identical; the whole 32-bit value is stored,
    // including the top four bits.
    PatchWord(FatOffset() + copy * tableSize + std::int64_t{cluster} * 4, value, 4);
  }
}

void ScratchVolume::SetFirstCluster(std::int64_t entryOffset, std::uint32_t cluster) {
  PatchWord(entryOffset + 20, cluster >> 16, 2);
  PatchWord(entryOffset + 26, cluster & 0xFFFF, 2);
}

void ScratchVolume::PatchLongNameStart(std::int64_t entryOffset, const std::u16string& units) {
  // The long-name part directly before a short entry holds the name's first 13 UTF-16 units at
  // these byte offsets; units past 13 are ignored.
  constexpr std::array<int, 13> kUnitOffsets = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
  const std::int64_t part = entryOffset - 32;
  for (std::size_t i = 0; i < units.size() && i < kUnitOffsets.size(); ++i) {
    PatchWord(part + kUnitOffsets[i], units[i], 2);
  }
}

std::map<std::string, std::int64_t> FilesUnder(const fs::path& root) {
  std::map<std::string, std::int64_t> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(item.path(), root).string();
    if (item.is_directory()) {
      // Folders get a trailing slash and size 0, so a folder and a file of the same name never
      // compare equal.
      files[relative + "/"] = 0;
    } else {
      files[relative] = static_cast<std::int64_t>(item.file_size());
    }
  }
  return files;
}

bool SameFileBytes(const fs::path& a, const fs::path& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::vector<char> x(1 << 20);
  std::vector<char> y(1 << 20);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
      return false;
    }
  }
  // Equal only when both streams reach their ends together; a file that fails to open leaves eof
  // unset and yields false.
  return first.eof() && second.eof();
}

// Returns a description of the first mismatch in sorted path order, or an empty string when the
// trees agree. Sizes are checked before bytes so that unequal files are never read.
std::string FirstDifference(const fs::path& a, const fs::path& b) {
  const auto filesA = FilesUnder(a);
  const auto filesB = FilesUnder(b);
  for (const auto& [path, size] : filesA) {
    if (!filesB.contains(path)) {
      return path + " only in " + a.string();
    }
    if (filesB.at(path) != size) {
      return path + ": " + std::to_string(size) + " bytes against " +
             std::to_string(filesB.at(path));
    }
    if (path.ends_with('/')) {
      continue;
    }
    if (!SameFileBytes(a / path, b / path)) {
      return path + ": the bytes differ";
    }
    if (fs::last_write_time(a / path) != fs::last_write_time(b / path)) {
      return path + ": the modification times differ";
    }
  }
  // Only presence needs checking here, because paths present in both trees were fully compared in
  // the first pass.
  for (const auto& [path, size] : filesB) {
    if (!filesA.contains(path)) {
      return path + " only in " + b.string();
    }
  }
  return "";
}
