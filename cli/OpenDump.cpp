#include "OpenDump.h"

#include "Console.h"

void OpenDump(DumpImage& image, const std::string& path) {
  image.Open(path);
  if (image.DumpSize() == 0) {
    throw CommandError("the dump \"" + path + "\" is empty");
  }
}

std::string KindText(DumpKind kind) {
  return kind == DumpKind::DirectoryTable ? "directory table (TITAN FILE SYSTEM)"
                                          : "allocation table";
}

std::vector<DumpRegion> CutRegions(const DumpImage& image) {
  std::vector<DumpRegion> cut;
  for (const DumpRegion& region : image.NeededRegions()) {
    if (region.end > image.DumpSize()) {
      cut.push_back(region);
    }
  }
  return cut;
}

std::string CutRegionText(const DumpRegion& region, std::int64_t dumpSize) {
  const char* name =
      region.kind == DumpRegion::Kind::AllocationTable ? "allocation table" : "data area";
  return std::string("the dump ends ") + (dumpSize <= region.start ? "before" : "inside") +
         " the " + name + " (file offsets " + RegionOffsetText(region.start) + " to " +
         RegionOffsetText(region.end - 1) + ")";
}
