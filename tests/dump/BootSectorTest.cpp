/*
 * Checks boot-sector parsing and the texts shown for each value box. A 512-byte sector is built
 * field by field, parsed, and its texts are compared per control name, along with the computed
 * region offsets. The smaller formatters are tested alone: media descriptor names, offset hex, the
 * serial's padding, and the cut at a zero byte. Offsets from large fields must not wrap, and bytes
 * missing from a short sector or dump read as zero. The last tests open whole dump images through
 * DumpImage and check the boxes before and after Open.
 */
#include "BootSector.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DumpFixtures.h"
#include "DumpImage.h"

namespace {

// A zeroed 512-byte sector. Set writes a value little-endian over width bytes, so Set(67, 4,
// 0x1234ABCD) stores CD AB 34 12 at offsets 67 to 70. Both setters return the sector for chaining.
class Sector {
 public:
  Sector& Set(std::size_t offset, std::size_t width, std::uint32_t value) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return *this;
  }
  // Copies the characters only, with no terminator added, so a string_view with an explicit length
  // can place an embedded zero byte.
  Sector& Text(std::size_t offset, std::string_view text) {
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
  }
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(512, 0);
};

// Keys texts by control name so the whole set compares at once, independent of order. A repeated
// name keeps its last text.
std::map<std::string, std::string> TextsByControl(const std::vector<BootSectorValue>& values) {
  std::map<std::string, std::string> texts;
  for (const auto& value : values) {
    texts[std::string(value.controlName)] = value.text;
  }
  return texts;
}

TEST(BootSectorTest, EveryValueBoxShowsItsField) {
  Sector sector;
  sector.Set(11, 2, 512)
      .Set(13, 1, 8)
      .Set(14, 2, 32)
      .Set(16, 1, 2)
      .Set(17, 2, 3)
      .Set(19, 2, 4)
      .Set(21, 1, 248)
      .Set(22, 2, 5)
      .Set(24, 2, 63)
      .Set(26, 2, 255)
      .Set(28, 4, 7)
      .Set(32, 4, 0xFFFFFFFF)
      .Set(36, 4, 100)
      .Set(40, 2, 9)
      .Set(42, 2, 10)
      .Set(44, 4, 2)
      .Set(48, 2, 1)
      .Set(50, 2, 6)
      .Set(64, 1, 0x80)
      .Set(65, 1, 0)
      .Set(66, 1, 0x29)
      .Set(67, 4, 0x1234ABCD)
      .Text(71, "MD4 VOLUME ")
      .Text(82, "FAT32   ");
  const BootSector boot = ParseBootSector(sector.bytes);
  EXPECT_EQ(boot.TotalSectors32, 0xFFFFFFFFu);
  EXPECT_EQ(boot.VolumeSerial, 0x1234ABCDu);

  // The offset texts are six-digit hex with a 0x prefix. St_FATOffset "0x032600" is 206336, which
  // the last line checks as a number.
  const auto texts = TextsByControl(BootSectorTexts(boot, AllocationTableGeometry()));
  const std::map<std::string, std::string> expected = {
      {"St_BytesPorSetor", "512"},
      {"St_SetoresPorCluster", "8"},
      {"St_SetoresReservados", "32"},
      {"St_NumeroDeFats", "2"},
      {"St_EntradasRaizes", "3"},
      {"St_SetoresPequenos", "4"},
      {"St_DescritorDeMidia", "HDD"},
      {"St_SetoresPorFAT", "5"},
      {"St_SetoresPorTrilha", "63"},
      {"St_NumeroDeCabecas", "255"},
      {"St_SetoresOcultos", "7"},
      {"St_SetoresLargos", "4294967295"},
      {"St_SetoresPorFAT32", "100"},
      {"St_NaoUsado", "9"},
      {"St_VersaoDoSistemaDeArquivos", "10"},
      {"St_NumeroDoClusterRaiz", "2"},
      {"St_InfoNumSisArquivos", "1"},
      {"St_BackupDoSetorDeBoot", "6"},
      {"St_Reservado", ""},
      {"St_NumeroFisicoDoDrive", "128"},
      {"St_Reservado2", "0"},
      {"St_AssinaturaDeBootExtendida", "41"},
      {"St_NumeroDeSerieDoVolume", "1234ABCD"},
      {"St_NomeDoVolume", "MD4 VOLUME "},         // trailing blank kept
      {"St_IdentificacaoDoSistema", "FAT32   "},  // first 8 bytes
      {"St_BPB_Offset", "0x02DD00"},
      {"St_BPB_BackupOffset", "0x02EB00"},
      {"St_FATOffset", "0x032600"},
      {"St_FATBackupOffset", "0x040B00"},
      {"St_RootOffset", "0x04F000"},
      {"St_FirstDataSector", "0x143000"},
  };
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(ComputeRegionOffsets(boot, AllocationTableGeometry()).Fat, 206336);
}

// Before any dump is opened there are 31 boxes, each reading "0", running from St_BytesPorSetor to
// St_FirstDataSector.
TEST(BootSectorTest, ValuesStartAsZeroInTabOrder) {
  const auto values = InitialBootSectorTexts();
  ASSERT_EQ(values.size(), 31u);
  EXPECT_EQ(values.front().controlName, "St_BytesPorSetor");
  EXPECT_EQ(values.back().controlName, "St_FirstDataSector");
  for (const auto& value : values) {
    EXPECT_EQ(value.text, "0") << value.controlName;
  }
}

// Only 240 and 248 get names, and other descriptors print in decimal. Offsets pad to six hex
// digits but keep any extra digits. The serial pads to four uppercase hex digits, so 0x12 shows
// "0012".
TEST(BootSectorTest, SmallTextsFollowTheirRules) {
  EXPECT_EQ(MediaDescriptorText(240), "FDD 3 1/2");
  EXPECT_EQ(MediaDescriptorText(248), "HDD");
  EXPECT_EQ(MediaDescriptorText(249), "249");
  EXPECT_EQ(RegionOffsetText(0x1000000), "0x1000000");  // never cut to six digits
  EXPECT_EQ(RegionOffsetText(187648), "0x02DD00");

  const auto serialText = [](std::uint32_t serial) {
    const auto boot = ParseBootSector(Sector().Set(67, 4, serial).bytes);
    return TextsByControl(
        BootSectorTexts(boot, AllocationTableGeometry()))["St_NumeroDeSerieDoVolume"];
  };
  EXPECT_EQ(serialText(0x1234ABCD), "1234ABCD");
  EXPECT_EQ(serialText(0x12), "0012");
  EXPECT_EQ(serialText(0), "0000");
}

// Everything from the first zero byte on is hidden, so "AB\0CDEFGHIJ" shows "AB" even though the
// field holds eleven bytes.
TEST(BootSectorTest, AZeroByteEndsTheVisibleTexts) {
  const auto boot = ParseBootSector(
      Sector().Text(71, std::string_view("AB\0CDEFGHIJ", 11)).Text(82, "FAT3\0").bytes);
  const auto texts = TextsByControl(BootSectorTexts(boot, AllocationTableGeometry()));
  EXPECT_EQ(texts.at("St_NomeDoVolume"), "AB");
  EXPECT_EQ(texts.at("St_IdentificacaoDoSistema"), "FAT3");
}

TEST(BootSectorTest, LargeFieldsGiveOffsetsThatNeitherWrapNorGetCut) {
  // 65535 x 65535 overflows 32 bits; the offset keeps its true value.
  const auto boot = ParseBootSector(Sector().Set(11, 2, 65535).Set(14, 2, 65535).bytes);
  const auto offsets = ComputeRegionOffsets(boot, AllocationTableGeometry());
  EXPECT_GT(offsets.Fat, std::int64_t{65535} * 65535);
  EXPECT_EQ(RegionOffsetText(offsets.Fat).substr(0, 2), "0x");
  // More than ten characters means at least nine hex digits after "0x", so the offset needed more
  // than 32 bits.
  EXPECT_GT(RegionOffsetText(offsets.Fat).size(), 10u);
}

TEST(BootSectorTest, MissingBytesOfAShortSectorReadAsZero) {
  const auto boot = ParseBootSector(Sector().Set(11, 2, 512).Set(64, 1, 0x80).bytes);
  // Only the first 40 bytes are passed. The drive number at offset 64 is absent and reads 0, while
  // the full sector gives 0x80.
  const auto shortBoot = ParseBootSector(std::span(Sector().Set(11, 2, 512).bytes).first(40));
  EXPECT_EQ(shortBoot.BytesPerSector, 512);
  EXPECT_EQ(boot.DriveNumber, 0x80);
  EXPECT_EQ(shortBoot.DriveNumber, 0);
  EXPECT_EQ(shortBoot.SectorsPerFat32, 0u);  // bytes 36-39 partly missing
}

// Before Open, St_Reservado shows "0" like every other box. After Open it is empty, and descriptor
// 240 shows as a floppy.
TEST(BootSectorTest, OpeningFillsTheBoxesAndEmptiesReservado) {
  AllocationImage image;
  image.SetBootField(21, 1, 240);
  const TempDump dump(image.Bytes());
  DumpImage dumpImage;
  EXPECT_EQ(TextsByControl(dumpImage.BootSectorValues()).at("St_Reservado"), "0");
  dumpImage.Open(dump.Path());
  const auto texts = TextsByControl(dumpImage.BootSectorValues());
  EXPECT_EQ(texts.at("St_Reservado"), "");
  EXPECT_EQ(texts.at("St_DescritorDeMidia"), "FDD 3 1/2");
  EXPECT_EQ(texts.at("St_FATOffset"), "0x032600");
  EXPECT_EQ(dumpImage.FatOffset(), 206336);
  EXPECT_EQ(dumpImage.Boot().ReservedSectors, 32);
}

// The dump ends 40 bytes into the boot sector. The descriptor at offset 21 survives, but the
// serial at 67 reads zero and prints "0000", and no table entries are listed.
TEST(BootSectorTest, ADumpEndingInsideTheBootSectorReadsZeroForTheRest) {
  AllocationImage image;
  image.SetBootField(21, 1, 248);
  image.SetBootField(67, 4, 0xABCD);
  image.Resize(AllocationImage::BootSectorOffset + 40);
  const TempDump dump(image.Bytes());
  DumpImage dumpImage;
  dumpImage.Open(dump.Path());
  const auto texts = TextsByControl(dumpImage.BootSectorValues());
  EXPECT_EQ(texts.at("St_DescritorDeMidia"), "HDD");
  EXPECT_EQ(texts.at("St_NumeroDeSerieDoVolume"), "0000");
  EXPECT_TRUE(dumpImage.Entries().empty());  // the table lies beyond the end of the dump
}

}  // namespace
