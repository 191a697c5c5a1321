#include "DisassemblyListing.h"

#include <algorithm>
#include <array>

#include "QorM68000D.h"
#include "QorSysLib.h"
#include "QorZ80D.h"

namespace {

struct CpuListing {
  void (*decode)(InstructionWindow& window, std::int32_t position, std::string& text);
  std::size_t stepForZeroLength;
  std::size_t longestInstruction;  // in bytes; the bytes column is as wide as its hex text
};

// By ListingCpu.
constexpr std::array<CpuListing, 2> CpuListings = {{
    {Disassemble68K, 2, 10},
    {DisassembleZ80, 1, 4},
}};

// "OOOOOOOO  BB BB ...  text": the bytes padded to the column of the longest instruction. The
// line is built in place, so its storage serves every line.
void WriteLine(ListingLine& line, const std::uint8_t* bytes, std::size_t byteCount,
               std::size_t bytesColumn, const std::string& text) {
  line.text.clear();
  line.text += HexText64(static_cast<std::uint64_t>(line.offset), 8);
  line.text += "  ";
  for (std::size_t i = 0; i < byteCount; ++i) {
    if (i != 0) {
      line.text += ' ';
    }
    line.text += HexText(bytes[i], 2);
  }
  line.text.append(bytesColumn - std::min(bytesColumn, byteCount * 3 - (byteCount != 0)), ' ');
  line.text += "  ";
  line.textColumn = line.text.size();
  line.text += text;
}

}  // namespace

void ListInstructions(ListingCpu cpu, std::int64_t size, const ListingReader& read,
                      std::int64_t offset, std::int64_t count,
                      const std::function<void(const ListingLine&)>& emit) {
  const CpuListing& listing = CpuListings[static_cast<std::size_t>(cpu)];
  const std::size_t bytesColumn = listing.longestInstruction * 3 - 1;
  // A window of the listing's own: the shared one keeps what the hex view's last paint loaded,
  // which its next step decodes.
  InstructionWindow window;
  ListingLine line;
  std::string text;
  for (std::int64_t written = 0; offset < size && (count < 0 || written < count); ++written) {
    window.InstructionBytes.fill(0);  // past the end of the data the decoders see zeros
    const std::size_t available = read(offset, window.InstructionBytes.data());
    window.InstructionAddress = static_cast<std::int32_t>(offset);
    listing.decode(window, static_cast<std::int32_t>(offset), text);
    line.offset = offset;
    line.length =
        window.InstructionLength != 0 ? window.InstructionLength : listing.stepForZeroLength;
    WriteLine(line, window.InstructionBytes.data(), std::min(line.length, available), bytesColumn,
              text);
    emit(line);
    offset += static_cast<std::int64_t>(line.length);
  }
}

std::vector<ListingLine> ListInstructions(ListingCpu cpu, std::span<const std::uint8_t> bytes,
                                          std::int64_t offset, std::int64_t count) {
  const ListingReader read = [bytes](std::int64_t position, std::uint8_t* window) {
    const auto rest = bytes.subspan(static_cast<std::size_t>(position));
    const std::size_t copied = std::min(rest.size(), InstructionWindow::ByteCount);
    std::copy_n(rest.begin(), copied, window);
    return copied;
  };
  std::vector<ListingLine> lines;
  ListInstructions(cpu, static_cast<std::int64_t>(bytes.size()), read, offset, count,
                   [&lines](const ListingLine& line) { lines.push_back(line); });
  return lines;
}
