/*
 * Turns the first bytes of a boot sector into a BootSector record, derives the file offsets of the
 * volume's regions from it and a PageGeometry, and renders both as the texts of the parameter
 * tab's value boxes. ValueBoxes is the single table behind the tab: each row pairs a control name
 * with a function that formats one field or offset, so BootSectorTexts and InitialBootSectorTexts
 * yield the same rows in the same order.
 */
#include "BootSector.h"

#include <algorithm>

#include "QorSysLib.h"

namespace {

// The constant first data sector the tab shows; it is not derived from the boot sector.
constexpr std::int64_t FirstDataSectorStreamOffset = 993280;

// Reads an unsigned little-endian value of width bytes at offset; ParseBootSector narrows it to
// the field's type, whose width matches in every call, so nothing is cut.
std::uint32_t Field(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  return LittleEndianAt(bytes, offset, width);
}

// Copies Size bytes from offset into a zeroed array, so the field holds fixed-width raw characters
// rather than text; VisibleText trims them when a box shows them.
template <std::size_t Size>
std::array<std::uint8_t, Size> Characters(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::array<std::uint8_t, Size> characters{};
  CopyFromBuffer(characters, bytes, offset);
  return characters;
}

// The first `count` characters, ended early by a zero byte.
std::string VisibleText(std::span<const std::uint8_t> characters, std::size_t count) {
  // Caps count at the array length, so a count past the field never reads outside it.
  const auto first = characters.first(std::min(count, characters.size()));
  // Stops at the first zero byte, if any: characters 'A','B',0,'C' with count 4 give "AB"; without
  // a zero all count bytes are kept, trailing spaces included.
  const auto end = std::find(first.begin(), first.end(), std::uint8_t{0});
  return std::string(first.begin(), end);
}

// Takes a uint32_t, so the one-byte fields are printed as numbers, not as characters.
std::string Decimal(std::uint32_t value) {
  return std::to_string(value);
}

using ValueText = std::string (*)(const BootSector&, const RegionOffsets&);

// The captureless lambdas of the table convert to the ValueText pointer, which keeps the table
// constexpr; each text is built only when BootSectorTexts calls it with the parsed record and the
// offsets.
struct ValueBox {
  std::string_view controlName;
  ValueText text;
};

// The value boxes of the parameter tab, left column then right column.
constexpr ValueBox ValueBoxes[] = {
    {"St_BytesPorSetor",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.BytesPerSector); }},
    {"St_SetoresPorCluster",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.SectorsPerCluster); }},
    {"St_SetoresReservados",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.ReservedSectors); }},
    {"St_NumeroDeFats",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.NumberOfFats); }},
    {"St_EntradasRaizes",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.RootEntries); }},
    {"St_SetoresPequenos",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.TotalSectors16); }},
    {"St_DescritorDeMidia",
     [](const BootSector& b, const RegionOffsets&) {
       return MediaDescriptorText(b.MediaDescriptor);
     }},
    {"St_SetoresPorFAT",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.SectorsPerFat16); }},
    {"St_SetoresPorTrilha",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.SectorsPerTrack); }},
    {"St_NumeroDeCabecas",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.NumberOfHeads); }},
    {"St_SetoresOcultos",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.HiddenSectors); }},
    {"St_SetoresLargos",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.TotalSectors32); }},
    {"St_SetoresPorFAT32",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.SectorsPerFat32); }},
    {"St_NaoUsado", [](const BootSector& b, const RegionOffsets&) { return Decimal(b.ExtFlags); }},
    {"St_VersaoDoSistemaDeArquivos",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.FsVersion); }},
    {"St_NumeroDoClusterRaiz",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.RootCluster); }},
    {"St_InfoNumSisArquivos",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.FsInfoSector); }},
    {"St_BackupDoSetorDeBoot",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.BackupBootSector); }},
    {"St_Reservado", [](const BootSector&, const RegionOffsets&) { return std::string(); }},
    {"St_NumeroFisicoDoDrive",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.DriveNumber); }},
    {"St_Reservado2",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.ReservedByte); }},
    {"St_AssinaturaDeBootExtendida",
     [](const BootSector& b, const RegionOffsets&) { return Decimal(b.BootSignature); }},
    {"St_NumeroDeSerieDoVolume",
     [](const BootSector& b, const RegionOffsets&) { return HexText64(b.VolumeSerial, 4); }},
    {"St_NomeDoVolume",
     [](const BootSector& b, const RegionOffsets&) { return VisibleText(b.VolumeLabel, 11); }},
    {"St_IdentificacaoDoSistema",
     [](const BootSector& b, const RegionOffsets&) { return VisibleText(b.FileSystemType, 8); }},
    {"St_BPB_Offset",
     [](const BootSector&, const RegionOffsets& r) { return RegionOffsetText(r.BootSector); }},
    {"St_BPB_BackupOffset",
     [](const BootSector&, const RegionOffsets& r) {
       return RegionOffsetText(r.BackupBootSector);
     }},
    {"St_FATOffset",
     [](const BootSector&, const RegionOffsets& r) { return RegionOffsetText(r.Fat); }},
    {"St_FATBackupOffset",
     [](const BootSector&, const RegionOffsets& r) { return RegionOffsetText(r.BackupFat); }},
    {"St_RootOffset",
     [](const BootSector&, const RegionOffsets& r) { return RegionOffsetText(r.Root); }},
    {"St_FirstDataSector",
     [](const BootSector&, const RegionOffsets& r) { return RegionOffsetText(r.FirstDataSector); }},
};

}  // namespace

// Bytes 52 to 63 are not read; the last bytes read are 82 to 92 for FileSystemType, which is why
// BootSectorFieldBytes is 93.
BootSector ParseBootSector(std::span<const std::uint8_t> bytes) {
  BootSector b;
  b.BytesPerSector = static_cast<std::uint16_t>(Field(bytes, 11, 2));
  b.SectorsPerCluster = static_cast<std::uint8_t>(Field(bytes, 13, 1));
  b.ReservedSectors = static_cast<std::uint16_t>(Field(bytes, 14, 2));
  b.NumberOfFats = static_cast<std::uint8_t>(Field(bytes, 16, 1));
  b.RootEntries = static_cast<std::uint16_t>(Field(bytes, 17, 2));
  b.TotalSectors16 = static_cast<std::uint16_t>(Field(bytes, 19, 2));
  b.MediaDescriptor = static_cast<std::uint8_t>(Field(bytes, 21, 1));
  b.SectorsPerFat16 = static_cast<std::uint16_t>(Field(bytes, 22, 2));
  b.SectorsPerTrack = static_cast<std::uint16_t>(Field(bytes, 24, 2));
  b.NumberOfHeads = static_cast<std::uint16_t>(Field(bytes, 26, 2));
  b.HiddenSectors = Field(bytes, 28, 4);
  b.TotalSectors32 = Field(bytes, 32, 4);
  b.SectorsPerFat32 = Field(bytes, 36, 4);
  b.ExtFlags = static_cast<std::uint16_t>(Field(bytes, 40, 2));
  b.FsVersion = static_cast<std::uint16_t>(Field(bytes, 42, 2));
  b.RootCluster = Field(bytes, 44, 4);
  b.FsInfoSector = static_cast<std::uint16_t>(Field(bytes, 48, 2));
  b.BackupBootSector = static_cast<std::uint16_t>(Field(bytes, 50, 2));
  b.DriveNumber = static_cast<std::uint8_t>(Field(bytes, 64, 1));
  b.ReservedByte = static_cast<std::uint8_t>(Field(bytes, 65, 1));
  b.BootSignature = static_cast<std::uint8_t>(Field(bytes, 66, 1));
  b.VolumeSerial = Field(bytes, 67, 4);
  b.VolumeLabel = Characters<11>(bytes, 71);
  // All eleven bytes are kept, but the tab shows only the first eight through VisibleText.
  b.FileSystemType = Characters<11>(bytes, 82);
  return b;
}

RegionOffsets ComputeRegionOffsets(const BootSector& b, const PageGeometry& geometry) {
  // The sector counts are widened to 64 bits before any product, so a 32-bit SectorsPerFat32 times
  // BytesPerSector cannot overflow.
  const std::int64_t bytesPerSector = b.BytesPerSector;
  const std::int64_t reserved = b.ReservedSectors;
  const std::int64_t sectorsPerFat = b.SectorsPerFat32;
  // Every region but the boot sector is located as a byte offset in the data stream and mapped to
  // a file offset by the geometry, passing AllocationPageSize.
  const auto fileOffset = [&](std::int64_t streamOffset) {
    return geometry.DataToFileOffset(streamOffset, AllocationPageSize);
  };
  RegionOffsets offsets;
  // The boot sector's offset comes from the geometry as it is, without the mapping.
  offsets.BootSector = geometry.BootSectorOffset;
  offsets.BackupBootSector = fileOffset(b.BackupBootSector * bytesPerSector);
  // With 512-byte sectors, 32 reserved and 2 FATs of 1000 sectors, the stream offsets are 16384
  // for Fat, 528384 for BackupFat and 1040384 for Root, before mapping.
  offsets.Fat = fileOffset(reserved * bytesPerSector);
  offsets.BackupFat = fileOffset((reserved + sectorsPerFat) * bytesPerSector);
  offsets.Root = fileOffset((reserved + b.NumberOfFats * sectorsPerFat) * bytesPerSector);
  offsets.FirstDataSector = fileOffset(FirstDataSectorStreamOffset);
  return offsets;
}

std::vector<BootSectorValue> BootSectorTexts(const BootSector& bootSector,
                                             const PageGeometry& geometry) {
  // The offsets are computed once and passed to every row, though only the six region boxes read
  // them.
  const RegionOffsets offsets = ComputeRegionOffsets(bootSector, geometry);
  std::vector<BootSectorValue> values;
  for (const ValueBox& box : ValueBoxes) {
    values.push_back({box.controlName, box.text(bootSector, offsets)});
  }
  return values;
}

// Unlike BootSectorTexts, every box reads "0" here, including St_Reservado, which an opening
// leaves empty, and the region boxes, which an opening shows as 0x-prefixed hex.
std::vector<BootSectorValue> InitialBootSectorTexts() {
  std::vector<BootSectorValue> values;
  for (const ValueBox& box : ValueBoxes) {
    values.push_back({box.controlName, "0"});
  }
  return values;
}

// Other codes fall to their decimal text, so 249 reads "249".
std::string MediaDescriptorText(std::uint8_t mediaDescriptor) {
  switch (mediaDescriptor) {
    case 240:
      return "FDD 3 1/2";
    case 248:
      return "HDD";
    default:
      return Decimal(mediaDescriptor);
  }
}

std::string RegionOffsetText(std::int64_t offset) {
  return "0x" + HexText64(static_cast<std::uint64_t>(offset), 6);
}
