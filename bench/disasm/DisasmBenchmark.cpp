// Linear disassembly speed of both decoders, in instructions per second, over 1 MiB of random
// bytes and over 1 MiB of plausible code; also counts heap allocations per instruction. The
// decoders run as the hex view calls them, through the shared window, and as the explicit call
// over the buffer itself.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "QorM68000D.h"
#include "QorZ80D.h"

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

// Counts every allocation of the process; the decoders' share is what the counters report.
// (GCC cannot see that this operator new and the deletes below belong together.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size))
    return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

constexpr std::size_t BufferSize = 1 << 20;

std::vector<std::uint8_t> RandomBytes() {
  std::vector<std::uint8_t> bytes(BufferSize);
  std::mt19937 random(1);
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(random());
  return bytes;
}

std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& pattern) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(BufferSize + pattern.size());
  while (bytes.size() < BufferSize)
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  bytes.resize(BufferSize);
  return bytes;
}

std::vector<std::uint8_t> Words(std::initializer_list<std::uint16_t> words) {
  std::vector<std::uint8_t> bytes;
  for (std::uint16_t word : words) {
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  }
  return bytes;
}

// A routine of the kind a game's 68000 code is made of.
std::vector<std::uint8_t> M68000Code() {
  return Repeat(Words({
      0x48E7, 0xFFFE,          // movem.l D0-D7/A0-A6, -(A7)
      0x41F9, 0x00FF, 0x0000,  // lea     ($00FF0000), A0
      0x43FA, 0x0040,          // lea     Offset(PC), A1
      0x303C, 0x00FF,          // move.w  #$00FF, D0
      0x22D8,                  // move.l  (A0)+, (A1)+
      0x51C8, 0xFFFC,          // dbra    D0, ...
      0x0C68, 0x1234, 0x0010,  // cmpi.w  #$1234, $0010(A0)
      0x6600, 0x0020,          // bne     ...
      0x7200,                  // moveq   #$00, D1
      0x1230, 0x0005,          // move.b  $05(A0, D0), D1
      0xE349,                  // lsl.w   #$01, D1
      0x4EB9, 0x0000, 0x2000,  // jsr     (Offset_0x002000)
      0xD2BC, 0x0001, 0x0000,  // add.l   #$00010000, D1
      0x33C1, 0x00C0, 0x0000,  // move.w  D1, ($00C00000)
      0x4A79, 0x00FF, 0xF000,  // tst.w   ($00FFF000)
      0x67F2,                  // beq.s   ...
      0x4CDF, 0x7FFF,          // movem.l (A7)+, D0-D7/A0-A6
      0x4E75,                  // rts
  }));
}

// The same for the sound CPU's Z80 code.
std::vector<std::uint8_t> Z80Code() {
  return Repeat({
      0xF3,                    // di
      0x31, 0x00, 0x20,        // ld      SP, 02000h
      0x21, 0x00, 0x40,        // ld      HL, 04000h
      0x3A, 0x00, 0x1F,        // ld      A, (z80_1F00h)
      0xFE, 0x80,              // cp      A, 080h
      0x20, 0x05,              // jr      nz, ...
      0xDD, 0x7E, 0x05,        // ld      A, (IX+005h)
      0xDD, 0xCB, 0x02, 0x46,  // bit     0, (IX+002h)
      0xCB, 0x3F,              // srl    A
      0x77,                    // ld      (HL), A
      0x23,                    // inc     HL
      0x10, 0xF6,              // djnz    ...
      0xED, 0xB0,              // ldir
      0xCD, 0x00, 0x01,        // call    z80_0100h
      0xC9,                    // ret
  });
}

using Decoder = void (*)(InstructionWindow&, std::int32_t, std::string&);

void LinearDisassembly(benchmark::State& state, const std::vector<std::uint8_t>& buffer,
                       Decoder decode, std::size_t stepForZero) {
  InstructionWindow& window = SharedInstructionWindow();
  std::string text;
  std::size_t instructions = 0;
  std::size_t allocationsBefore = allocations.load();
  for (auto _ : state) {
    for (std::size_t position = 0; position < buffer.size();) {
      const std::size_t count = std::min<std::size_t>(16, buffer.size() - position);
      window.InstructionBytes.fill(0);
      std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(position), count,
                  window.InstructionBytes.begin());
      window.InstructionAddress = static_cast<std::int32_t>(position);
      decode(window, static_cast<std::int32_t>(position), text);
      benchmark::DoNotOptimize(text.data());
      position += window.InstructionLength != 0 ? window.InstructionLength : stepForZero;
      ++instructions;
    }
  }
  const auto allocated = static_cast<double>(allocations.load() - allocationsBefore);
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
  state.counters["allocations/instruction"] = allocated / static_cast<double>(instructions);
}

using ExplicitDecoder = DecodedInstruction (*)(std::span<const std::uint8_t>, std::int32_t);

void LinearDecoding(benchmark::State& state, const std::vector<std::uint8_t>& buffer,
                    ExplicitDecoder decode, std::size_t stepForZero) {
  std::size_t instructions = 0;
  std::size_t allocationsBefore = allocations.load();
  for (auto _ : state) {
    for (std::size_t position = 0; position < buffer.size();) {
      const std::size_t count = std::min<std::size_t>(16, buffer.size() - position);
      const DecodedInstruction decoded =
          decode(std::span(buffer).subspan(position, count), static_cast<std::int32_t>(position));
      benchmark::DoNotOptimize(decoded.text.data());
      position += decoded.length != 0 ? decoded.length : stepForZero;
      ++instructions;
    }
  }
  const auto allocated = static_cast<double>(allocations.load() - allocationsBefore);
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
  state.counters["allocations/instruction"] = allocated / static_cast<double>(instructions);
}

void BM_68000RandomBytes(benchmark::State& state) {
  static const std::vector<std::uint8_t> buffer = RandomBytes();
  LinearDisassembly(state, buffer, Disassemble68K, 2);
}

void BM_68000Code(benchmark::State& state) {
  static const std::vector<std::uint8_t> buffer = M68000Code();
  LinearDisassembly(state, buffer, Disassemble68K, 2);
}

void BM_Z80RandomBytes(benchmark::State& state) {
  static const std::vector<std::uint8_t> buffer = RandomBytes();
  LinearDisassembly(state, buffer, DisassembleZ80, 1);
}

void BM_Z80Code(benchmark::State& state) {
  static const std::vector<std::uint8_t> buffer = Z80Code();
  LinearDisassembly(state, buffer, DisassembleZ80, 1);
}

void BM_68000CodeExplicitCall(benchmark::State& state) {
  static const std::vector<std::uint8_t> buffer = M68000Code();
  LinearDecoding(state, buffer, DecodeInstruction68K, 2);
}

void BM_Z80CodeExplicitCall(benchmark::State& state) {
  static const std::vector<std::uint8_t> buffer = Z80Code();
  LinearDecoding(state, buffer, DecodeInstructionZ80, 1);
}

BENCHMARK(BM_68000RandomBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_68000Code)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Z80RandomBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Z80Code)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_68000CodeExplicitCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Z80CodeExplicitCall)->Unit(benchmark::kMillisecond);

}  // namespace
