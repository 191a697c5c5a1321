// md4fw disasm FILE|DUMP --cpu 68k|z80 [--entry N] [--offset N] [--count N]: linear disassembly
// with the decoders of the hex view, one line per instruction: offset, bytes, text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "DumpFile.h"
#include "Md4fw.h"
#include "NumberOptions.h"
#include "OpenDump.h"
#include "QorM68000D.h"
#include "QorSysLib.h"
#include "QorZ80D.h"
#include "TextEncoding.h"

namespace {

struct DisasmOptions {
  std::string path;
  std::string cpu;
  int entry = 0;  // a position in the dump's list, from 1; 0 disassembles the file itself
  std::int64_t offset = 0;
  std::int64_t count = -1;  // instructions to write; -1 runs to the end of the data
};

using Decoder = DecodedInstruction (*)(std::span<const std::uint8_t>, std::int32_t);

// The bytes handed to a decoder at a time, as many as the hex view hands over.
constexpr std::size_t WindowSize = 16;

struct Cpu {
  const char* name;
  Decoder decode;
  std::size_t stepForZeroLength;  // where the decoder gives length 0
  std::size_t longestInstruction;
};

constexpr std::array<Cpu, 2> Cpus = {{
    {"68k", DecodeInstruction68K, 2, 10},
    {"z80", DecodeInstructionZ80, 1, 4},
}};

const Cpu& CpuNamed(const std::string& name) {
  return *std::find_if(Cpus.begin(), Cpus.end(),
                       [&name](const Cpu& cpu) { return name == cpu.name; });
}

// The bytes to disassemble: a size and a way to copy up to 16 bytes from a position.
struct CodeBytes {
  std::int64_t size = 0;
  std::function<std::size_t(std::int64_t position, std::uint8_t* window)> read;
};

void WriteLine(std::ostream& out, std::int64_t offset, const std::uint8_t* bytes,
               std::size_t byteCount, std::size_t bytesColumn, const std::string& text) {
  std::string line = HexText64(static_cast<std::uint64_t>(offset), 8);
  line += "  ";
  for (std::size_t i = 0; i < byteCount; ++i) {
    if (i != 0)
      line += ' ';
    line += HexText(bytes[i], 2);
  }
  line.append(bytesColumn - std::min(bytesColumn, byteCount * 3 - (byteCount != 0)), ' ');
  line += "  ";
  line += Windows1252ToUtf8(text);
  line += '\n';
  out << line;
}

void Disassemble(const DisasmOptions& options, const CodeBytes& code) {
  if (options.offset > code.size) {
    throw CommandError("offset " + std::to_string(options.offset) + " lies beyond the end of the " +
                       "data (" + std::to_string(code.size) + " bytes)");
  }
  const Cpu& cpu = CpuNamed(options.cpu);
  const std::size_t bytesColumn = cpu.longestInstruction * 3 - 1;
  std::ostream& out = CurrentConsole().out;
  std::array<std::uint8_t, WindowSize> window{};
  std::int64_t written = 0;
  for (std::int64_t position = options.offset; position < code.size; ++written) {
    if (options.count >= 0 && written >= options.count)
      break;
    const std::size_t available = code.read(position, window.data());
    // Past the end of the data the decoders read zeros.
    const DecodedInstruction decoded =
        cpu.decode(std::span(window.data(), available), static_cast<std::int32_t>(position));
    const std::size_t step = decoded.length != 0 ? decoded.length : cpu.stepForZeroLength;
    WriteLine(out, position, window.data(), std::min(step, available), bytesColumn, decoded.text);
    position += static_cast<std::int64_t>(step);
  }
}

CodeBytes FileBytes(const std::string& path) {
  auto file = std::make_shared<DumpFile>(path);
  CodeBytes code;
  code.size = file->Size();
  code.read = [file](std::int64_t position, std::uint8_t* window) {
    file->Seek(position);
    return file->Read(window, WindowSize);
  };
  return code;
}

CodeBytes EntryBytes(const DisasmOptions& options) {
  auto stream = std::make_shared<MemoryStream>();
  {
    DumpImage image;
    OpenDump(image, options.path);
    const auto count = image.Entries().size();
    const auto index = static_cast<std::size_t>(options.entry - 1);
    if (index >= count) {
      throw CommandError("entry " + std::to_string(options.entry) +
                         " does not exist: the list of \"" + options.path + "\" has " +
                         std::to_string(count) + " entries");
    }
    if (!image.LoadEntry(static_cast<int>(index), *stream).loaded) {
      throw CommandError("entry " + std::to_string(options.entry) + " could not be loaded");
    }
  }
  CodeBytes code;
  code.size = stream->Size();
  code.read = [stream](std::int64_t position, std::uint8_t* window) {
    const auto bytes = stream->Bytes().subspan(static_cast<std::size_t>(position));
    const std::size_t count = std::min(bytes.size(), WindowSize);
    std::copy_n(bytes.begin(), count, window);
    return count;
  };
  return code;
}

void Run(const DisasmOptions& options) {
  Disassemble(options, options.entry == 0 ? FileBytes(options.path) : EntryBytes(options));
}

}  // namespace

void RegisterDisasmCommand(CLI::App& app) {
  auto options = std::make_shared<DisasmOptions>();
  CLI::App* command = app.add_subcommand(
      "disasm",
      "Disassembles linearly with the decoders of the hex view, one line per instruction: its\n"
      "offset, its bytes and its text. Without --entry the file itself is decoded (any file,\n"
      "not only a dump); with --entry the entry at that list position is loaded from the dump\n"
      "as the window loads it, and offsets count from the start of the entry. Branch targets\n"
      "are offsets of the same data. An instruction of length 0 (a pattern the decoder does\n"
      "not size, such as \"bad opcode\") advances by 2 bytes for the 68000 and by 1 for the\n"
      "Z80. Bytes past the end of the data are decoded as zeros.\n"
      "--offset and --count may be written in decimal or with 0x in hexadecimal; --entry is a\n"
      "list position in decimal.");
  command->add_option("FILE", options->path, "the file or flash dump to decode")->required();
  command->add_option("--cpu", options->cpu, "the processor: 68k or z80")
      ->required()
      ->check(CLI::IsMember({"68k", "z80"}));
  command->add_option("--entry", options->entry, "decode entry N of the dump's list (from 1)")
      ->transform(ListPosition());
  command->add_option("--offset", options->offset, "start at this offset (default 0)")
      ->transform(ByteOffset());
  command->add_option("--count", options->count, "write at most N instructions (default: all)")
      ->transform(InstructionCount());
  command->callback([options] { Run(*options); });
}
