// Reads a volume's own directory tree from the input and plans its extraction, checking that the
// reader ends, stays inside its buffers, keeps its nesting limit and that every name it gives
// lands as one safe component.
//
// Input: the first 96 bytes are the boot sector; the next two bytes give how many of the bytes
// after them (at most 4096) are the allocation table at the offset that boot sector gives; the
// rest is the data area from cluster 2 on. Volume bytes elsewhere read as zero, and the volume
// ends with the data the input gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "BootSector.h"
#include "ExtractionFolder.h"
#include "FatVolume.h"
#include "VolumeExtraction.h"
#include "VolumeTree.h"

namespace {

constexpr std::size_t kBootBytes = 96;
constexpr std::size_t kMaxTableBytes = 4096;

// The volume as three regions of the input at their offsets; zero everywhere else.
class FuzzVolume : public VolumeBytes {
 public:
  struct Region {
    std::int64_t offset;
    std::span<const std::uint8_t> bytes;
  };

  FuzzVolume(Region boot, Region table, Region data) : regions_{boot, table, data} {}

  std::size_t Read(std::int64_t offset, std::span<std::uint8_t> out) override {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const std::int64_t end = offset + static_cast<std::int64_t>(out.size());
    for (const Region& region : regions_) {
      const std::int64_t from = std::max(offset, region.offset);
      const std::int64_t to =
          std::min(end, region.offset + static_cast<std::int64_t>(region.bytes.size()));
      if (from < to) {
        std::memcpy(out.data() + (from - offset), region.bytes.data() + (from - region.offset),
                    static_cast<std::size_t>(to - from));
      }
    }
    const std::int64_t held = std::clamp<std::int64_t>(Size() - offset, 0, end - offset);
    return static_cast<std::size_t>(held);
  }

  std::int64_t Size() const override {
    const Region& data = regions_[2];
    return data.offset + static_cast<std::int64_t>(data.bytes.size());
  }

 private:
  Region regions_[3];
};

void Check(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

void CheckSafeComponent(const std::string& name) {
  Check(!name.empty() && name != "." && name != ".." && name.size() <= MaxFileNameBytes);
  Check(name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  const auto boot = input.first(std::min(kBootBytes, input.size()));
  input = input.subspan(boot.size());
  const std::size_t tableBytes =
      input.size() < 2 ? 0 : std::min<std::size_t>(input[0] | input[1] << 8, kMaxTableBytes);
  input = input.subspan(std::min<std::size_t>(2, input.size()));
  const auto table = input.first(std::min(tableBytes, input.size()));
  const auto area = input.subspan(table.size());

  const BootSector bootSector = ParseBootSector(boot);
  const FatVolume layout = DescribeFatVolume(bootSector).volume;
  FuzzVolume volume({0, boot}, {layout.fatOffset, table}, {layout.dataOffset, area});
  const VolumeTree tree = ReadVolumeTree(volume, bootSector, {.includeDeleted = (size & 1) != 0});
  MemoryStream stream;
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const VolumeNode& node = tree.nodes[i];
    Check(node.depth <= MaxFolderDepth);
    Check(node.parent < static_cast<int>(i) && (i == 0) == (node.parent < 0));
    Check(PathOf(tree, i).starts_with('/'));
    if (node.parent >= 0) {
      CheckSafeComponent(CleanVolumeName(node.name));
    }
    if (!node.directory && !node.deleted) {
      Check(node.readable >= 0 && node.readable <= node.size);
      LoadVolumeFile(volume, tree.volume, node, stream);
      Check(stream.Size() == node.readable);
    }
  }
  return 0;
}
