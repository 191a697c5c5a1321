/*
 * Shared by subcommands to open a dump and to put into words what it lacks. OpenDump opens the
 * image, and when the image reports a doubt about being a dump, it throws NotADumpWarning with
 * DoubtText's reason. The remaining functions turn regions and entry extents that the image
 * reports into text for warnings. CutRegions keeps the needed regions that run past the dump's
 * end. For one of them, CutRegionText says whether the dump ends before it or inside it.
 */
#include "OpenDump.h"

#include "Console.h"

namespace {

// Why the file is no dump, in a few words.
std::string DoubtText(const DumpImage& image) {
  // This is worked out before the switch because two of the messages give the boot sector's place.
  const std::string bootSectorPlace = RegionOffsetText(image.Geometry().BootSectorOffset);
  const BootSector& boot = image.Boot();
  switch (image.Doubt()) {
    case DumpDoubt::Empty:
      return "the file is empty";
    case DumpDoubt::EndsBeforeBootSector:
      return "it holds " + std::to_string(image.DumpSize()) +
             " bytes, does not start with \"TITAN FILE SYSTEM\" and ends before the boot "
             "sector's place (file offset " +
             bootSectorPlace + ")";
    case DumpDoubt::NoBootSector:
      return "it does not start with \"TITAN FILE SYSTEM\" and holds no boot sector at file "
             "offset " +
             bootSectorPlace + " (" + std::to_string(boot.BytesPerSector) + " bytes per sector, " +
             std::to_string(boot.SectorsPerCluster) + " sectors per cluster)";
    case DumpDoubt::PlainFatImage:
      return "it is a plain FAT volume image (its boot sector at offset 0, no spare bytes); open "
             "it with FAT tools such as mdir and mcopy, fsck.fat or a loop mount";
    // None falls through to an empty text; OpenDump only asks for a reason when the doubt is not
    // None.
    case DumpDoubt::None:
      break;
  }
  return {};
}

}  // namespace

void OpenDump(DumpImage& image, const std::string& path) {
  image.Open(path);
  if (image.Doubt() != DumpDoubt::None) {
    throw NotADumpWarning(path + " does not look like an MD4 dump: " + DoubtText(image));
  }
}

// Any kind other than DirectoryTable is named as an allocation table.
std::string KindText(DumpKind kind) {
  return kind == DumpKind::DirectoryTable ? "directory table (TITAN FILE SYSTEM)"
                                          : "allocation table";
}

std::vector<DumpRegion> CutRegions(const DumpImage& image) {
  std::vector<DumpRegion> cut;
  for (const DumpRegion& region : image.NeededRegions()) {
    // An empty region (a volume that ends before its data area starts) needs no byte of the
    // dump, wherever it would start.
    if (region.end > region.start && region.end > image.DumpSize()) {
      cut.push_back(region);
    }
  }
  return cut;
}

std::string CutRegionText(const DumpRegion& region, std::int64_t dumpSize) {
  const char* name =
      region.kind == DumpRegion::Kind::AllocationTable ? "allocation table" : "data area";
  // A dump size at or below region.start means the dump holds no byte of the region. A region from
  // 0x1000 to 0x2000 in a dump of 0x1800 bytes gives "inside". region.end is one past the last
  // byte, hence end - 1 in the text.
  return std::string("the dump ends ") + (dumpSize <= region.start ? "before" : "inside") +
         " the " + name + " (file offsets " + RegionOffsetText(region.start) + " to " +
         RegionOffsetText(region.end - 1) + ")";
}

std::string HeldText(const EntryExtent& extent) {
  const std::string held = "the dump holds " + std::to_string(extent.available);
  // A closed promise means promised is the entry's whole size.
  if (!extent.promiseOpen) {
    return held + " of its " + std::to_string(extent.promised) + " bytes";
  }
  // The promise is open and every seen byte is held, so what is missing lies wholly past the dump
  // and promised is only a lower bound.
  if (extent.available >= extent.promised) {
    return held + " bytes, and the rest lies past its end";
  }
  return held + " of at least " + std::to_string(extent.promised) + " bytes";
}
