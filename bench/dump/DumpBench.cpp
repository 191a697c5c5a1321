// Opening and loading on dumps of a realistic shape: an allocation-table image with 700 files
// (one of them 1 MiB) and a directory-table image with 700 records. The files are sparse
// temporary files; only the structures the engine reads are written.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DumpImage.h"

namespace {

constexpr int FileCount = 700;
constexpr std::uint32_t SmallFileClusters = 40;
constexpr std::uint32_t BigFileClusters = 1024;  // the last file: 1 MiB

// A temporary file of a fixed size, made by ftruncate so that every range never written reads as
// zeros; any failure to create, size or write it aborts the run.
class SparseFile {
 public:
  // The process id in the path keeps runs in parallel from sharing a file.
  SparseFile(const std::string& name, std::int64_t size)
      : path_("/tmp/md4-bench-" + std::to_string(::getpid()) + "-" + name) {
    file_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file_ < 0 || ::ftruncate(file_, size) != 0) {
      std::perror(path_.c_str());
      std::abort();
    }
  }
  ~SparseFile() {
    ::close(file_);
    std::remove(path_.c_str());
  }
  // pwrite writes at an absolute offset without moving the file position, so writes may come in
  // any order; a short write aborts.
  void Write(std::int64_t offset, const void* bytes, std::size_t count) {
    if (::pwrite(file_, bytes, count, offset) != static_cast<ssize_t>(count)) {
      std::abort();
    }
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int file_ = -1;
};

SparseFile& AllocationDump() {
  // Built on the first call only, then shared by every benchmark that uses this dump.
  static SparseFile* dump = [] {
    const PageGeometry geometry = AllocationTableGeometry();
    // Example: 699 files of 40 clusters plus one of 1024 gives 28984 clusters in all.
    const std::uint32_t clusters = (FileCount - 1) * SmallFileClusters + BigFileClusters;
    // A cluster is 1024 bytes of the data area, and the geometry maps its data offset to its place
    // in the file.
    const auto clusterOffset = [&](std::uint32_t cluster) {
      return geometry.DataToFileOffset(geometry.DataAreaStart + std::int64_t{cluster} * 1024, 2048);
    };
    // The file ends where the cluster after the last file would start.
    auto* file = new SparseFile("allocation.bin", clusterOffset(clusters));
    const std::uint16_t bytesPerSector = 512;
    const std::uint16_t reservedSectors = 32;
    // These are the only two boot-sector fields written, in host byte order.
    file->Write(geometry.BootSectorOffset + 11, &bytesPerSector, 2);
    file->Write(geometry.BootSectorOffset + 14, &reservedSectors, 2);
    std::uint32_t cluster = 0;
    for (int i = 0; i < FileCount; ++i) {
      const std::uint32_t length = i + 1 == FileCount ? BigFileClusters : SmallFileClusters;
      for (std::uint32_t k = 0; k < length; ++k, ++cluster) {
        // Each table entry names the next cluster, and a chain's last cluster holds 0x0FFFFFFF.
        // Example: the first file's entries 0 to 38 hold 1 to 39, and entry 39 holds 0x0FFFFFFF.
        const std::uint32_t value = k + 1 == length ? 0x0FFFFFFF : cluster + 1;
        // A table entry is 4 bytes, and the entry for cluster c sits at data offset 16384 + 4c.
        file->Write(geometry.DataToFileOffset(16384 + std::int64_t{cluster} * 4, 2048), &value, 4);
      }
      // After the inner loop, cluster is one past the file's last cluster, so cluster - length is
      // its first.
      file->Write(clusterOffset(cluster - length), "BM", 2);
    }
    return file;
  }();
  return *dump;
}

SparseFile& DirectoryDump() {
  static SparseFile* dump = [] {
    PageGeometry geometry = DirectoryTableGeometry(AllocationTableGeometry());
    std::int64_t end = 15282;
    std::vector<std::uint32_t> sizes(FileCount, 40 * 1024);
    sizes.back() = 1 << 20;
    for (const std::uint32_t size : sizes) {
      // The file's length grows by each record's size as the geometry lays it out, so every file's
      // data lies inside the dump.
      end = geometry.AdvanceFileOffset(end, size);
    }
    auto* file = new SparseFile("directory.bin", end);
    file->Write(0, "TITAN FILE SYSTEM", 17);
    for (int i = 0; i < FileCount; ++i) {
      char record[32] = {};
      // A limit of 28 keeps the name and its terminator before the size field at bytes 28 to 31.
      std::snprintf(record, 28, "file%03d.bin", i);
      const std::uint32_t size = sizes[static_cast<std::size_t>(i)];
      std::memcpy(record + 28, &size, 4);
      const std::int64_t stream = 18 + std::int64_t{i} * 32;  // records never straddle a page
      // Each 1792 stream bytes fill one 2112-byte page. Example: stream 1938 gives page 1, byte
      // 146, so file offset 2258.
      file->Write(stream / 1792 * 2112 + stream % 1792, record, 32);
    }
    return file;
  }();
  return *dump;
}

void BM_OpenAllocationImage(benchmark::State& state) {
  DumpImage image;
  for (auto _ : state) {
    image.Open(AllocationDump().Path());
    benchmark::DoNotOptimize(image.Entries().size());
  }
  state.counters["entries"] = static_cast<double>(image.Entries().size());
}
BENCHMARK(BM_OpenAllocationImage)->Unit(benchmark::kMillisecond);

void BM_LoadChainEntry1MiB(benchmark::State& state) {
  DumpImage image;
  // The image is opened once, so the loop times only loading the 1 MiB entry into the reused
  // stream.
  image.Open(AllocationDump().Path());
  MemoryStream stream;
  for (auto _ : state) {
    image.LoadEntry(FileCount - 1, stream);
  }
  // The stream holds the last load, so its size times the iterations gives the bytes loaded.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.Size());
}
BENCHMARK(BM_LoadChainEntry1MiB)->Unit(benchmark::kMillisecond);

void BM_OpenDirectoryImage(benchmark::State& state) {
  DumpImage image;
  for (auto _ : state) {
    image.Open(DirectoryDump().Path());
    benchmark::DoNotOptimize(image.Entries().size());
  }
  state.counters["entries"] = static_cast<double>(image.Entries().size());
}
BENCHMARK(BM_OpenDirectoryImage)->Unit(benchmark::kMillisecond);

void BM_LoadDirectoryEntry1MiB(benchmark::State& state) {
  DumpImage image;
  image.Open(DirectoryDump().Path());
  MemoryStream stream;
  for (auto _ : state) {
    image.LoadEntry(FileCount - 1, stream);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * stream.Size());
}
BENCHMARK(BM_LoadDirectoryEntry1MiB)->Unit(benchmark::kMillisecond);

}  // namespace
