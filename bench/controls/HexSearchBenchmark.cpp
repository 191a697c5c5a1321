// Find over a 100 MiB stream: each case scans it all, forwards or backwards, as a search that
// finds nothing does. The data is random with the byte A5 left out, and the patterns end in A5
// or are too long to occur by chance, so the candidates their first bytes give (one every hundred
// or so bytes) all fail.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "HexSearch.h"

namespace {

constexpr std::size_t StreamSize = 100 << 20;

const std::vector<std::uint8_t>& Stream() {
  static const std::vector<std::uint8_t> stream = [] {
    std::vector<std::uint8_t> bytes(StreamSize);
    std::mt19937 random(13);
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(random());
      if (byte == 0xA5) {
        byte = 0x5A;
      }
    }
    return bytes;
  }();
  return stream;
}

struct SearchCase {
  const char* text;
  bool ignoreCase;
};

// By the benchmark's argument: bytes, bytes with a wildcard, text, and letters without regard to
// case, where each byte the scan looks for has two forms (two memchr streams).
const SearchCase SearchCases[] = {
    {"4E 75 A5", false},
    {"4E ?? ?? A5", false},
    {"\"Tavo\xA5\"", false},
    {"\"tavoxz\"", true},
};

HexSearch SearchOf(std::int64_t which) {
  const SearchCase& c = SearchCases[which];
  return HexSearch(*ParseSearchText(c.text, c.ignoreCase));
}

void BM_FindForward(benchmark::State& state) {
  const auto& stream = Stream();
  const HexSearch search = SearchOf(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(search.Next(stream, 0));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamSize));
}
BENCHMARK(BM_FindForward)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_FindBackward(benchmark::State& state) {
  const auto& stream = Stream();
  const HexSearch search = SearchOf(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(search.Previous(stream, StreamSize));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * StreamSize));
}
BENCHMARK(BM_FindBackward)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
