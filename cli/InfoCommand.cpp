// md4fw info DUMP: what the dump is, its page geometry and, for an allocation-table image, the
// boot sector fields and region offsets as the parameter tab shows them.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "Md4fw.h"
#include "OpenDump.h"
#include "ParameterTabLayout.h"
#include "QorSysLib.h"
#include "TerminalText.h"
#include "TextEncoding.h"
#include "VolumeImage.h"

namespace {

// The caption of a value box as one line, in UTF-8 ("seto-" / "res" joins to "setores").
std::string OneLine(const ValueBoxPlace& place) {
  std::string line = place.caption;
  if (place.secondLine != nullptr) {
    if (line.ends_with('-')) {
      line.pop_back();
    } else {
      line += ' ';
    }
    line += place.secondLine;
  }
  return line;
}

// The caption the parameter tab shows beside the box named controlName.
std::string CaptionOf(std::string_view controlName) {
  const auto place =
      std::find_if(kValueBoxPlaces.begin(), kValueBoxPlaces.end(),
                   [controlName](const ValueBoxPlace& box) { return box.boxName == controlName; });
  return place == kValueBoxPlaces.end() ? std::string(controlName) : OneLine(*place);
}

// The volume's size from its boot sector and where its data ends in the dump.
void PrintVolumeExtent(std::ostream& out, const DumpImage& image, std::int64_t dumpSize) {
  const VolumeImageExtent extent = MeasureVolumeImage(image.Geometry(), image.Boot(), dumpSize);
  if (!extent.volumeSize) {
    out << "Volume:    the boot sector gives no size\n";
    return;
  }
  const BootSector& boot = image.Boot();
  const std::int64_t sectors = *extent.volumeSize / boot.BytesPerSector;
  out << "Volume:    " << *extent.volumeSize << " bytes (" << sectors << " sectors of "
      << boot.BytesPerSector << " bytes)\n"
      << "Data end:  file offset " << RegionOffsetText(extent.dataEnd);
  if (extent.CutShort()) {
    out << ", past the end of the dump: it holds " << extent.available << " bytes of the volume\n";
  } else {
    out << " (the dump holds the whole volume)\n";
  }
}

std::size_t CharacterCount(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A line for every region the dump's geometry needs that runs past the end of the dump.
void PrintCutRegions(std::ostream& out, const DumpImage& image) {
  for (const DumpRegion& region : CutRegions(image)) {
    out << "Cut short: " << CutRegionText(region, image.DumpSize()) << '\n';
  }
}

void PrintInfo(const std::string& path) {
  DumpImage image;
  OpenDump(image, path);
  const Console& console = CurrentConsole();
  std::ostream& out = console.out;
  const PageGeometry& geometry = image.Geometry();
  out << "Dump:      " << path << '\n'
      << "Size:      " << image.DumpSize() << " bytes\n"
      << "Kind:      " << KindText(image.Kind()) << '\n'
      << "Pages:     " << geometry.PageSize << " bytes (" << geometry.PageDataSize << " data, "
      << geometry.PageSpareSize << " spare)\n";
  if (image.IsDirectoryTable()) {
    out << "Directory: data-stream offset " << geometry.DirectoryStart << '\n'
        << "Entries:   " << image.Entries().size() << '\n';
    PrintCutRegions(out, image);
    return;
  }
  out << "Boot sector at file offset " << RegionOffsetText(geometry.BootSectorOffset)
      << "; cluster 0 at data-stream offset " << RegionOffsetText(geometry.DataAreaStart)
      << "; allocation table at file offset " << RegionOffsetText(image.FatOffset()) << '\n'
      << "Entries:   " << image.Entries().size() << '\n';
  PrintVolumeExtent(out, image, image.DumpSize());
  PrintCutRegions(out, image);
  out << '\n';
  std::size_t width = 0;
  for (const BootSectorValue& value : image.BootSectorValues()) {
    width = std::max(width, CharacterCount(CaptionOf(value.controlName)));
  }
  for (const BootSectorValue& value : image.BootSectorValues()) {
    const std::string caption = CaptionOf(value.controlName);
    out << "  " << caption << std::string(width + 2 - CharacterCount(caption), ' ')
        << ShownText(value.text, console.outIsTerminal) << '\n';
  }
}

}  // namespace

void RegisterInfoCommand(CLI::App& app) {
  auto path = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "info",
      "Shows the kind of the dump, its page geometry and, for an allocation-table image, every "
      "boot sector field and the file offsets of the volume's regions. A dump shorter than its "
      "own geometry needs (an allocation table or a data area that runs past its end) gets a "
      "line \"Cut short:\" for each such region.");
  command->add_option("DUMP", *path, "the flash dump (*.bin)")->required();
  command->callback([path] { PrintInfo(*path); });
}
