// BPS patches and ECC detection at the size of a real dump: 128 MiB, built in memory (and once
// through files), with the changes an inject makes: bytes changed in place, a tail shifted by a
// record that grew, and data runs shifted between the spare runs of a directory-table dump. Two
// unrelated files are the worst case: every byte new.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BpsPatch.h"
#include "DumpFile.h"
#include "EccDetection.h"
#include "NandEcc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kDumpSize = 128 << 20;

// Random bytes, fast: SplitMix64 eight bytes at a time.
Bytes RandomBytes(std::size_t count, std::uint64_t seed) {
  Bytes bytes(count);
  std::uint64_t state = seed;
  for (std::size_t i = 0; i < count; i += 8) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t value = state;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    value ^= value >> 31;
    for (std::size_t k = 0; k < 8 && i + k < count; ++k) {
      bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
  }
  return bytes;
}

const Bytes& OldDump() {
  static const Bytes dump = RandomBytes(kDumpSize, 1);
  return dump;
}

std::int64_t PatchSize(const ByteSource& oldBytes, const ByteSource& newBytes) {
  std::int64_t size = 0;
  WriteBpsPatch(oldBytes, newBytes, [&](std::span<const std::uint8_t> bytes) {
    size += static_cast<std::int64_t>(bytes.size());
  });
  return size;
}

void RunPatch(benchmark::State& state, const Bytes& oldBytes, const Bytes& newBytes) {
  std::int64_t size = 0;
  for (auto _ : state) {
    size = PatchSize(BytesInMemory(oldBytes), BytesInMemory(newBytes));
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(oldBytes.size() + newBytes.size()));
  state.counters["patch_bytes"] = static_cast<double>(size);
}

// 1000 single bytes and a 4 MiB file changed in place.
Bytes ChangedInPlace() {
  Bytes changed = OldDump();
  for (std::size_t offset = 777; offset < changed.size(); offset += changed.size() / 1000) {
    changed[offset] ^= 0x5A;
  }
  const Bytes file = RandomBytes(4 << 20, 2);
  std::copy(file.begin(), file.end(), changed.begin() + (40 << 20));
  return changed;
}

void BM_BpsChangesInPlace(benchmark::State& state) {
  RunPatch(state, OldDump(), ChangedInPlace());
}
BENCHMARK(BM_BpsChangesInPlace)->Unit(benchmark::kMillisecond);

// 64 KiB inserted in the middle: everything after it moved.
void BM_BpsShiftedTail(benchmark::State& state) {
  const Bytes& old = OldDump();
  Bytes grown(old.begin(), old.begin() + kDumpSize / 2);
  const Bytes inserted = RandomBytes(64 << 10, 3);
  grown.insert(grown.end(), inserted.begin(), inserted.end());
  grown.insert(grown.end(), old.begin() + kDumpSize / 2, old.end());
  RunPatch(state, old, grown);
}
BENCHMARK(BM_BpsShiftedTail)->Unit(benchmark::kMillisecond);

// A directory-table dump (1792 data and 320 spare bytes a page) whose third record grew by 1000
// bytes: every data run from there on holds data moved across a spare run, which stays.
void BM_BpsShiftedBetweenSpareRuns(benchmark::State& state) {
  const Bytes& old = OldDump();
  const std::size_t pages = kDumpSize / 2112;
  Bytes stream;
  Bytes grown = old;
  for (std::size_t page = 0; page < pages; ++page) {
    stream.insert(stream.end(), old.begin() + static_cast<std::ptrdiff_t>(page * 2112),
                  old.begin() + static_cast<std::ptrdiff_t>(page * 2112 + 1792));
  }
  const Bytes record = RandomBytes(1000, 4);
  stream.insert(stream.begin() + 100'000, record.begin(), record.end());
  for (std::size_t page = 0; page < pages; ++page) {
    std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(page * 1792), 1792,
                grown.begin() + static_cast<std::ptrdiff_t>(page * 2112));
  }
  RunPatch(state, old, grown);
}
BENCHMARK(BM_BpsShiftedBetweenSpareRuns)->Unit(benchmark::kMillisecond);

// The worst case: nothing in common.
void BM_BpsUnrelated(benchmark::State& state) {
  RunPatch(state, OldDump(), RandomBytes(kDumpSize, 5));
}
BENCHMARK(BM_BpsUnrelated)->Unit(benchmark::kMillisecond);

// The in-place case read from files (warm page cache), as md4fw patch reads them.
void BM_BpsChangesInPlaceFromFiles(benchmark::State& state) {
  const std::string base = "/tmp/md4-bench-bps-" + std::to_string(::getpid());
  const auto write = [](const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  };
  write(base + "-old", OldDump());
  write(base + "-new", ChangedInPlace());
  DumpFile oldFile(base + "-old");
  DumpFile newFile(base + "-new");
  std::int64_t size = 0;
  for (auto _ : state) {
    size = PatchSize(BytesOfFile(oldFile, base + "-old"), BytesOfFile(newFile, base + "-new"));
    benchmark::DoNotOptimize(size);
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kDumpSize));
  state.counters["patch_bytes"] = static_cast<double>(size);
  std::remove((base + "-old").c_str());
  std::remove((base + "-new").c_str());
}
BENCHMARK(BM_BpsChangesInPlaceFromFiles)->Unit(benchmark::kMillisecond);

// A 128 MiB allocation-table dump with codes at spare offset 40 on every page.
void BM_EccDetection(benchmark::State& state) {
  const PageGeometry geometry = AllocationTableGeometry();
  Bytes dump = OldDump();
  const EccPlace place{40, EccByteOrder::Linux};
  for (std::size_t page = 0; page < dump.size() / 2048; ++page) {
    const std::span<std::uint8_t> bytes = std::span(dump).subspan(page * 2048, 2048);
    HammingCodes(bytes.first(1792), place.order, bytes.subspan(1792 + 40, 21));
  }
  EccDetection detection;
  for (auto _ : state) {
    detection = DetectEcc(geometry, BytesInMemory(dump));
    benchmark::DoNotOptimize(detection);
  }
  if (!detection.place || !(*detection.place == place)) {
    state.SkipWithError("the codes were not found");
  }
  state.counters["pages_checked"] = static_cast<double>(detection.pagesChecked);
}
BENCHMARK(BM_EccDetection)->Unit(benchmark::kMillisecond);

void BM_HammingCodes(benchmark::State& state) {
  const Bytes data = RandomBytes(1 << 20, 6);
  Bytes codes(data.size() / 256 * 3);
  for (auto _ : state) {
    HammingCodes(data, EccByteOrder::Linux, codes);
    benchmark::DoNotOptimize(codes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_HammingCodes);

}  // namespace
