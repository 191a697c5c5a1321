// The texts the disassemblers build for every instruction: one Format call with a few short
// operands, and the hexadecimal texts of immediates and addresses.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "QorSysLib.h"

namespace {

void BM_FormatImmediateInstruction(benchmark::State& state) {
  std::int64_t immediate = 0;
  for (auto _ : state) {
    std::string text = Format("ori.b   #$%.2X, %s", {immediate++ & 0xFF, "(A0)+"});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatImmediateInstruction);

void BM_FormatPaddedOperands(benchmark::State& state) {
  const std::string source = "(Offset_0x00001234).w";
  const std::string destination = "D1";
  for (auto _ : state) {
    std::string text = Format("%-7s %s, %s", {"move.l", source, destination});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatPaddedOperands);

void BM_FormatDecimalRegister(benchmark::State& state) {
  std::int64_t reg = 0;
  for (auto _ : state) {
    std::string text = Format("swap.w  D%d", {reg++ & 7});
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatDecimalRegister);

// The C library's formatting of the same immediate text, for scale.
void BM_SnprintfImmediateInstruction(benchmark::State& state) {
  unsigned immediate = 0;
  for (auto _ : state) {
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "ori.b   #$%.2X, %s", immediate++ & 0xFF, "(A0)+");
    std::string text(buffer, static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SnprintfImmediateInstruction);

void BM_HexText(benchmark::State& state) {
  std::uint32_t value = 0x1234;
  for (auto _ : state) {
    std::string text = HexText(value++, 8);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_HexText);

}  // namespace
