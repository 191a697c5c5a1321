// Builds a dump from the input, opens it, lists it, plans where extraction would write each
// entry and loads the entries, checking that the engine stays inside its buffers, that every
// name lands as one safe component and that every stream it assembles keeps to its bounds.
//
// Input: byte 0 chooses the kind (bit 0 set: directory-table image); bytes 1-2 give the file
// size in units of 32 bytes. For an allocation-table image the next 96 bytes are the boot
// sector, the next 4096 bytes (at most) the start of the allocation table at the offset that
// boot sector gives, the rest the data area from cluster 0 on. For a directory-table image the
// rest follows the recognition text in the data stream. Every region is written through the
// page layout; bytes past the file size are dropped, and the file is sparse (zero) elsewhere.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "BootSector.h"
#include "DumpImage.h"
#include "Extraction.h"
#include "ExtractionFolder.h"
#include "IoError.h"

namespace {

constexpr std::size_t BootBytes = 96;
constexpr std::size_t TableBytes = 4096;
constexpr std::size_t LoadedHead = 12;  // entries loaded from the start of the list
constexpr std::size_t LoadedTail = 4;   // and from its end

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}
  std::uint8_t Byte() { return Take(1).empty() ? 0 : rest_.data()[-1]; }
  std::span<const std::uint8_t> Take(std::size_t count) {
    const auto taken = rest_.first(std::min(count, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }

 private:
  std::span<const std::uint8_t> rest_;
};

// Writes bytes into the data stream from the data byte at fileOffset on, stepping over spare
// runs; bytes past fileSize are dropped.
void WriteData(int file, std::int64_t fileSize, std::int64_t pageSize, std::int64_t dataSize,
               std::int64_t fileOffset, std::span<const std::uint8_t> bytes) {
  if (fileOffset < 0 || fileOffset % pageSize >= dataSize) {
    return;
  }
  std::int64_t stream = fileOffset / pageSize * dataSize + fileOffset % pageSize;
  while (!bytes.empty()) {
    const std::int64_t at = stream / dataSize * pageSize + stream % dataSize;
    if (at >= fileSize) {
      return;
    }
    const auto run = std::min<std::size_t>(
        bytes.size(),
        static_cast<std::size_t>(std::min(dataSize - stream % dataSize, fileSize - at)));
    if (::pwrite(file, bytes.data(), run, at) != static_cast<ssize_t>(run)) {
      __builtin_trap();
    }
    bytes = bytes.subspan(run);
    stream += static_cast<std::int64_t>(run);
  }
}

void BuildAllocationImage(int file, std::int64_t fileSize, Input& input) {
  const PageGeometry geometry = AllocationTableGeometry();
  const auto boot = input.Take(BootBytes);
  WriteData(file, fileSize, 2048, 1792, geometry.BootSectorOffset, boot);
  const std::int64_t fatOffset = ComputeRegionOffsets(ParseBootSector(boot), geometry).Fat;
  WriteData(file, fileSize, 2048, 1792, fatOffset, input.Take(TableBytes));
  const std::int64_t cluster0 = geometry.DataToFileOffset(geometry.DataAreaStart, 2048);
  WriteData(file, fileSize, 2048, 1792, cluster0, input.Take(SIZE_MAX));
}

void BuildDirectoryImage(int file, std::int64_t fileSize, Input& input) {
  const std::string_view text = DirectoryTableSignature;
  WriteData(file, fileSize, 2112, 1792, 0,
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  WriteData(file, fileSize, 2112, 1792, 17, input.Take(SIZE_MAX));
}

void Check(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// Where extraction would put every entry: one safe component inside one of our own folders.
void PlanExtraction(const DumpImage& image) {
  for (const DumpEntry& entry : image.Entries()) {
    const std::string name = CleanEntryName(ExtractionEntryName(entry));
    Check(!name.empty() && name.size() <= MaxFileNameBytes);
    Check(name != "." && name != ".." && name.front() != '.');
    Check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
    const std::string folder = FolderNameFor(entry.position, image.Kind(), false);
    Check(folder.empty() || folder.rfind("Dir_", 0) == 0);
  }
}

void LoadEntries(DumpImage& image, std::int64_t fileSize) {
  const auto count = image.Entries().size();
  MemoryStream stream;
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= LoadedHead && i + LoadedTail < count) {
      continue;
    }
    const DumpEntry& entry = image.Entries()[i];
    const EntryLoad load = image.LoadEntry(static_cast<int>(i), stream);
    Check(load.loaded);
    Check(stream.Position() == 0);
    // What the load reports having found is what it delivered.
    const EntryExtent& extent = load.extent;
    Check(extent.available >= 0 && extent.available <= extent.promised);
    if (image.IsDirectoryTable()) {
      Check(stream.Size() <= std::int64_t{entry.size} && stream.Size() <= fileSize);
      Check(stream.Size() == extent.available && extent.promised == entry.size);
    } else {
      Check(extent.available <= stream.Size());
      const bool corrected = entry.name == CorrectedFileName && stream.Size() == 8264;
      Check(corrected || stream.Size() % 1024 == 0);
      Check(stream.Size() <= fileSize + 2 * 1024 + 8264);
    }
  }
  image.LoadEntry(-1, stream);
  image.LoadEntry(static_cast<int>(count), stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const bool directory = (input.Byte() & 1) != 0;
  const std::int64_t fileSize = (std::int64_t{input.Byte()} | std::int64_t{input.Byte()} << 8) * 32;

  // One file and one engine for the whole run: every opening starts afresh from the file, and
  // reusing them keeps the runs fast.
  static const int file = ::memfd_create("dump", MFD_CLOEXEC);
  static DumpImage image;
  Check(file >= 0);
  Check(::ftruncate(file, 0) == 0 && ::ftruncate(file, fileSize) == 0);
  if (directory) {
    BuildDirectoryImage(file, fileSize, input);
  } else {
    BuildAllocationImage(file, fileSize, input);
  }

  try {
    image.Open("/proc/self/fd/" + std::to_string(file));
    Check(image.IsDirectoryTable() == directory || fileSize < 17);
    for (const std::string& line : image.ListLines()) {
      Check(line.size() >= 21);
    }
    PlanExtraction(image);
    LoadEntries(image, fileSize);
  } catch (const IoError&) {
    // A dump the engine cannot read is reported, never a crash.
  }
  image.Close();
  return 0;
}
