// Extraction on a full-size allocation-table dump (128 MiB, a table covering the whole extent
// of the scan, files of more than 100 MiB, the largest 16 MiB), measured side by side with the
// baseline of reading the whole dump sequentially and writing as many bytes as the extraction
// writes. Goals: extraction within 2x the baseline; opening and listing within a few
// milliseconds.
//
// The peak memory of the command line on the same dump is measured outside this program:
//   build/tools/make-sample-dumps /tmp/md4 --large
//   /usr/bin/time -v build/cli/md4fw extract /tmp/md4/sample-large.bin -o /tmp/md4/out --quiet
// ("Maximum resident set size" must stay below the largest entry plus 64 MiB).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DumpImage.h"
#include "Extraction.h"
#include "SampleDumps.h"

namespace {

namespace fs = std::filesystem;

// The dump, written once for all benchmarks of the run, and what extracting it writes.
class LargeDump {
 public:
  LargeDump() : folder_(fs::temp_directory_path() / ("md4-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(folder_ / "out");
    SampleDumps::WriteDump(Path(), SampleDumps::MakeLargeFatDump());
    DumpImage image;
    image.Open(Path());
    MemoryStream stream;
    for (std::size_t i = 0; i < image.Entries().size(); ++i) {
      image.LoadEntry(static_cast<int>(i), stream);
      extractedBytes_ += stream.Size();
      if (stream.Size() > largestSize_) {
        largestSize_ = stream.Size();
        largestIndex_ = static_cast<int>(i);
      }
    }
    entryCount_ = image.Entries().size();
  }
  ~LargeDump() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string Path() const { return (folder_ / "large.bin").string(); }
  std::string Output() const { return (folder_ / "out").string(); }
  std::string BaselineFile() const { return (folder_ / "baseline.bin").string(); }
  std::int64_t ExtractedBytes() const { return extractedBytes_; }
  int LargestIndex() const { return largestIndex_; }
  std::int64_t LargestSize() const { return largestSize_; }
  std::size_t EntryCount() const { return entryCount_; }

 private:
  fs::path folder_;
  std::int64_t extractedBytes_ = 0;
  std::int64_t largestSize_ = 0;
  int largestIndex_ = 0;
  std::size_t entryCount_ = 0;
};

const LargeDump& Dump() {
  static const LargeDump dump;
  return dump;
}

void BM_OpenAndList(benchmark::State& state) {
  const LargeDump& dump = Dump();
  for (auto _ : state) {
    DumpImage image;
    image.Open(dump.Path());
    benchmark::DoNotOptimize(image.Entries().size());
  }
  state.counters["entries"] = static_cast<double>(dump.EntryCount());
}

void BM_LoadLargestEntry(benchmark::State& state) {
  const LargeDump& dump = Dump();
  DumpImage image;
  image.Open(dump.Path());
  MemoryStream stream;
  for (auto _ : state) {
    image.LoadEntry(dump.LargestIndex(), stream);
    benchmark::DoNotOptimize(stream.Size());
  }
  state.SetBytesProcessed(state.iterations() * dump.LargestSize());
}

void BM_ExtractAll(benchmark::State& state) {
  const LargeDump& dump = Dump();
  DumpImage image;
  image.Open(dump.Path());
  MemoryStream stream;
  for (auto _ : state) {
    const auto written =
        ExtractAll(dump.Output(), image.DumpIdentity(), image.Entries(), image.Kind(), false,
                   [&](std::size_t index) -> LoadedEntry {
                     return {stream, image.LoadEntry(static_cast<int>(index), stream).extent};
                   });
    benchmark::DoNotOptimize(written.size());
  }
  state.SetBytesProcessed(state.iterations() * dump.ExtractedBytes());
}

// Reads the whole dump in 1 MiB blocks, then writes the extraction's byte count to one file.
void BM_ReadAndWriteBaseline(benchmark::State& state) {
  const LargeDump& dump = Dump();
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<std::uint8_t> buffer(kBlock);
  for (auto _ : state) {
    const int in = ::open(dump.Path().c_str(), O_RDONLY | O_CLOEXEC);
    std::int64_t offset = 0;
    for (ssize_t got; (got = ::pread(in, buffer.data(), kBlock, offset)) > 0;) {
      offset += got;
    }
    ::close(in);
    const int out =
        ::open(dump.BaselineFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::int64_t left = dump.ExtractedBytes(); left > 0;) {
      const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, kBlock));
      const ssize_t put = ::write(out, buffer.data(), chunk);
      if (put <= 0) {
        state.SkipWithError("cannot write the baseline file");
        break;
      }
      left -= put;
    }
    ::close(out);
    benchmark::DoNotOptimize(offset);
  }
  state.SetBytesProcessed(state.iterations() * dump.ExtractedBytes());
}

// Thousands of entries of one name, as a crafted directory table holds them: each takes the next
// numbered name, "same (n).bin". Goal: 16k of them in under 1 s, so a name's next free number is
// found at once, never by probing from copy 2 again (which took 34 s for 16k).
void BM_ExtractSameNamedRecords(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<DumpEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries[i].kind = DumpKind::DirectoryTable;
    entries[i].position = static_cast<int>(i + 1);
    entries[i].name = "same.bin";
  }
  MemoryStream content;
  content.Write("sixteen bytes...", 16);
  const EntryLoader load = [&content](std::size_t) -> LoadedEntry {
    return {content, EntryExtent{16, 16, false}};
  };
  const fs::path folder =
      fs::temp_directory_path() / ("md4-bench-names-" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        ExtractAll(folder.string(), std::nullopt, entries, DumpKind::DirectoryTable, true, load));
  }
  fs::remove_all(folder);
}

BENCHMARK(BM_OpenAndList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadLargestEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadAndWriteBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ExtractSameNamedRecords)
    ->RangeMultiplier(2)
    ->Range(2048, 16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
