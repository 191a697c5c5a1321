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

#include "DisassemblyListing.h"
#include "InputBytes.h"
#include "Md4fw.h"
#include "NumberOptions.h"
#include "QorM68000D.h"
#include "TextEncoding.h"

namespace {

struct DisasmOptions {
  std::string path;
  std::string cpu;
  int entry = 0;  // a position in the dump's list, from 1; 0 disassembles the file itself
  std::int64_t offset = 0;
  std::int64_t count = -1;  // instructions to write; -1 runs to the end of the data
};

// The processors by the names --cpu takes.
struct Cpu {
  const char* name;
  ListingCpu listing;
};

constexpr std::array<Cpu, 2> Cpus = {{
    {"68k", ListingCpu::M68000},
    {"z80", ListingCpu::Z80},
}};

const Cpu& CpuNamed(const std::string& name) {
  return *std::find_if(Cpus.begin(), Cpus.end(),
                       [&name](const Cpu& cpu) { return name == cpu.name; });
}

// The bytes to disassemble: a size and a way to copy up to 16 bytes from a position.
struct CodeBytes {
  std::int64_t size = 0;
  ListingReader read;
};

void Disassemble(const DisasmOptions& options, const CodeBytes& code) {
  if (options.offset > code.size) {
    throw CommandError("offset " + std::to_string(options.offset) + " lies beyond the end of the " +
                       "data (" + std::to_string(code.size) + " bytes)");
  }
  std::ostream& out = CurrentConsole().out;
  std::string utf8;
  ListInstructions(CpuNamed(options.cpu).listing, code.size, code.read, options.offset,
                   options.count, [&out, &utf8](const ListingLine& line) {
                     // Only the decoder's text can hold bytes beyond ASCII.
                     const std::string_view text(line.text);
                     utf8.assign(text.substr(0, line.textColumn));
                     utf8 += Windows1252ToUtf8(text.substr(line.textColumn));
                     utf8 += '\n';
                     out << utf8;
                   });
}

void Run(const DisasmOptions& options) {
  const InputBytes input = InputOf(options.path, options.entry);
  WarnIfCutShort(input, options.entry);
  Disassemble(options, {input.size, [input](std::int64_t position, std::uint8_t* window) {
                          return input.read(position, window, InstructionWindow::ByteCount);
                        }});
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
      "--entry, --offset and --count may be written in decimal or with 0x in hexadecimal.\n"
      "An entry the dump holds only in part is decoded as far as it is there, with a warning,\n"
      "and the exit status is 3.");
  command->add_option("FILE", options->path, "the file or flash dump to decode")->required();
  command->add_option("--cpu", options->cpu, "the processor: 68k or z80")
      ->required()
      ->check(CLI::IsMember({"68k", "z80"}));
  command->add_option("--entry", options->entry, "decode entry N of the dump's list (from 1)")
      ->transform(HexListPosition());
  command->add_option("--offset", options->offset, "start at this offset (default 0)")
      ->transform(ByteOffset());
  command->add_option("--count", options->count, "write at most N instructions (default: all)")
      ->transform(InstructionCount());
  command->callback([options] { Run(*options); });
}
