/*
 * Gives the subcommands one way to read their input, whether a plain file or one entry of a dump:
 * a size plus a read function that copies bytes from a position. InputOf chooses the source, and
 * ReadInPieces walks it from the start in 1 MiB pieces. WarnIfCutShort reports an entry the dump
 * holds only in part and sets the console's cutShort flag. Each read function holds its source
 * through a shared_ptr, so an InputBytes can be copied and can outlive the call that made it.
 */
#include "InputBytes.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "Console.h"
#include "DumpFile.h"
#include "OpenDump.h"
#include "TerminalText.h"

namespace {

// One buffer of this size is reused for every piece.
constexpr std::size_t PieceBytes = 1 << 20;

InputBytes FileInput(const std::string& path) {
  auto file = std::make_shared<DumpFile>(path);
  InputBytes input;
  input.size = file->Size();
  // Through the file's read-ahead, so that many small reads (an instruction at a time) cost
  // few system calls.
  input.read = [file](std::int64_t position, std::uint8_t* buffer, std::size_t count) {
    file->Seek(position);
    return file->Read(buffer, count);
  };
  return input;
}

// The image lives only in this block; once the entry's bytes are in the stream, just the stream,
// the extent and the name are kept.
InputBytes EntryInput(const std::string& dumpPath, int listPosition) {
  auto stream = std::make_shared<MemoryStream>();
  InputBytes input;
  {
    DumpImage image;
    OpenDump(image, dumpPath);
    const auto count = image.Entries().size();
    // Position 1 is index 0. Position 0 wraps to a huge index and fails the check below, but
    // InputOf never sends it here.
    const auto index = static_cast<std::size_t>(listPosition - 1);
    if (index >= count) {
      throw CommandError("entry " + std::to_string(listPosition) +
                         " does not exist: the list of \"" + dumpPath + "\" has " +
                         std::to_string(count) + " entries");
    }
    const EntryLoad load = image.LoadEntry(static_cast<int>(index), *stream);
    if (!load.loaded) {
      throw CommandError("entry " + std::to_string(listPosition) + " could not be loaded");
    }
    input.extent = load.extent;
    input.entryName = image.Entries()[index].name;
  }
  input.size = stream->Size();
  input.read = [stream](std::int64_t position, std::uint8_t* buffer, std::size_t count) {
    const auto bytes = stream->Bytes();
    // A position past the end is clamped: with 100 bytes and position 120, start is 100 and
    // nothing is copied.
    const auto start = static_cast<std::size_t>(
        std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(bytes.size())));
    const std::size_t copied = std::min(count, bytes.size() - start);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), copied, buffer);
    return copied;
  };
  return input;
}

}  // namespace

InputBytes InputOf(const std::string& path, int entryPosition) {
  return entryPosition == 0 ? FileInput(path) : EntryInput(path, entryPosition);
}

void ReadInPieces(const InputBytes& input,
                  const std::function<void(std::span<const std::uint8_t>)>& consume) {
  std::vector<std::uint8_t> piece(PieceBytes);
  for (std::int64_t position = 0; position < input.size;) {
    const std::size_t count = input.read(position, piece.data(), piece.size());
    if (count == 0) {
      break;  // the file got shorter since its size was taken
    }
    consume(std::span(piece).first(count));
    position += static_cast<std::int64_t>(count);
  }
}

// Says nothing for a plain file, which has no extent, or for an entry held whole.
void WarnIfCutShort(const InputBytes& input, int entryPosition) {
  if (!input.extent || input.extent->Complete()) {
    return;
  }
  Console& console = CurrentConsole();
  const EntryExtent& extent = *input.extent;
  console.err << "md4fw: warning: entry " << entryPosition << " \""
              << ShownText(input.entryName, console.errIsTerminal)
              << "\" is cut short: " << HeldText(extent) << "; only those are read\n";
  console.cutShort = true;
}
