#pragma once

#include <array>

// Where the boot-sector parameters sit on the "Bloco de parâmetros do BIOS" tab: one caption and
// one value box per row, in pixels relative to the tab.
struct ValueBoxPlace {
  const char* boxName;  // the value box, named as the engine names its text
  const char* caption;  // UTF-8; a second line follows on the next row where present
  const char* secondLine;
  int labelX, labelY;
  int boxX, boxY, boxWidth, boxHeight;
  bool leftJustified;
};

inline constexpr int kLeftLabelX = 16;
inline constexpr int kLeftBoxX = 168;
inline constexpr int kRightLabelX = 256;
inline constexpr int kRightBoxX = 408;
inline constexpr int kBoxWidth = 65;
inline constexpr int kBoxHeight = 17;

// clang-format off
inline constexpr std::array<ValueBoxPlace, 31> kValueBoxPlaces = {{
    // The BIOS parameter block, left column.
    {"St_BytesPorSetor", "Bytes por setor:", nullptr, kLeftLabelX, 80, kLeftBoxX, 80, kBoxWidth, kBoxHeight, false},
    {"St_SetoresPorCluster", "Setores por Cluster:", nullptr, kLeftLabelX, 98, kLeftBoxX, 98, kBoxWidth, kBoxHeight, false},
    {"St_SetoresReservados", "Setores reservados:", nullptr, kLeftLabelX, 116, kLeftBoxX, 116, kBoxWidth, kBoxHeight, false},
    {"St_NumeroDeFats", "Número de FATs:", nullptr, kLeftLabelX, 134, kLeftBoxX, 134, kBoxWidth, kBoxHeight, false},
    {"St_EntradasRaizes", "Entradas Raizes:", nullptr, kLeftLabelX, 152, kLeftBoxX, 152, kBoxWidth, kBoxHeight, false},
    {"St_SetoresPequenos", "Setores 16 Bits:", nullptr, kLeftLabelX, 170, kLeftBoxX, 170, kBoxWidth, kBoxHeight, false},
    {"St_DescritorDeMidia", "Descritor de mídia:", nullptr, kLeftLabelX, 188, kLeftBoxX, 188, kBoxWidth, kBoxHeight, false},
    {"St_SetoresPorFAT", "Setores por FAT:", nullptr, kLeftLabelX, 206, kLeftBoxX, 206, kBoxWidth, kBoxHeight, false},
    {"St_SetoresPorTrilha", "Setores por trilha:", nullptr, kLeftLabelX, 224, kLeftBoxX, 224, kBoxWidth, kBoxHeight, false},
    {"St_NumeroDeCabecas", "Número de cabeças:", nullptr, kLeftLabelX, 242, kLeftBoxX, 242, kBoxWidth, kBoxHeight, false},
    {"St_SetoresOcultos", "Setores ocultos:", nullptr, kLeftLabelX, 260, kLeftBoxX, 260, kBoxWidth, kBoxHeight, false},
    {"St_SetoresLargos", "Setores 32 Bits:", nullptr, kLeftLabelX, 278, kLeftBoxX, 278, kBoxWidth, kBoxHeight, false},
    {"St_SetoresPorFAT32", "Setores por FAT32", nullptr, kLeftLabelX, 296, kLeftBoxX, 296, kBoxWidth, kBoxHeight, false},
    {"St_NaoUsado", "Não usado", nullptr, kLeftLabelX, 314, kLeftBoxX, 314, kBoxWidth, kBoxHeight, false},
    {"St_VersaoDoSistemaDeArquivos", "Versão do sistema de arquivos:", nullptr, kLeftLabelX, 332, kLeftBoxX, 332, kBoxWidth, kBoxHeight, false},
    {"St_NumeroDoClusterRaiz", "Número do cluster raiz", nullptr, kLeftLabelX, 350, kLeftBoxX, 350, kBoxWidth, kBoxHeight, false},
    {"St_InfoNumSisArquivos", "Informação do número de seto-", "res do sistema de arquivos:", kLeftLabelX, 362, kLeftBoxX, 368, kBoxWidth, kBoxHeight, false},
    {"St_BackupDoSetorDeBoot", "Backup do Setor de Boot:", nullptr, kLeftLabelX, 386, kLeftBoxX, 386, kBoxWidth, kBoxHeight, false},
    {"St_Reservado", "Reservado:", nullptr, kLeftLabelX, 404, 144, 404, 89, kBoxHeight, false},
    // The extended parameter block and the region offsets, right column.
    {"St_NumeroFisicoDoDrive", "Número físico do drive", nullptr, kRightLabelX, 80, kRightBoxX, 80, kBoxWidth, kBoxHeight, false},
    {"St_Reservado2", "Reservado", nullptr, kRightLabelX, 98, kRightBoxX, 98, kBoxWidth, kBoxHeight, false},
    {"St_AssinaturaDeBootExtendida", "Assinatura extendida de boot", nullptr, kRightLabelX, 116, kRightBoxX, 116, kBoxWidth, kBoxHeight, false},
    {"St_NumeroDeSerieDoVolume", "Número de série do volume:", nullptr, kRightLabelX, 134, kRightBoxX, 134, kBoxWidth, kBoxHeight, false},
    {"St_NomeDoVolume", "Nome do volume:", nullptr, kRightLabelX, 152, 376, 152, 97, kBoxHeight, true},
    {"St_IdentificacaoDoSistema", "Identificação do sistema:", nullptr, kRightLabelX, 170, kRightBoxX, 170, kBoxWidth, kBoxHeight, true},
    {"St_BPB_Offset", "BPB principal:", nullptr, kRightLabelX, 199, kRightBoxX, 199, kBoxWidth, kBoxHeight, false},
    {"St_BPB_BackupOffset", "BPB backup:", nullptr, kRightLabelX, 217, kRightBoxX, 217, kBoxWidth, kBoxHeight, false},
    {"St_FATOffset", "FAT principal:", nullptr, kRightLabelX, 235, kRightBoxX, 235, kBoxWidth, kBoxHeight, false},
    {"St_FATBackupOffset", "FAT backup:", nullptr, kRightLabelX, 253, kRightBoxX, 253, kBoxWidth, kBoxHeight, false},
    {"St_RootOffset", "Endereço da Raiz:", nullptr, kRightLabelX, 271, kRightBoxX, 271, kBoxWidth, kBoxHeight, false},
    {"St_FirstDataSector", "Primeiro setor de dados:", nullptr, kRightLabelX, 289, kRightBoxX, 289, kBoxWidth, kBoxHeight, false},
}};
// clang-format on

// The white, black-bordered rectangles drawn beneath the labels, and the headings on the strips.
struct FramePlace {
  int x, y, width, height;
};
inline constexpr std::array<FramePlace, 4> kFramePlaces = {{
    {8, 61, 233, 17},    // heading strip of the parameter block
    {8, 78, 233, 347},   // frame around the left column
    {248, 61, 233, 17},  // heading strip of the extended block
    {248, 78, 233, 115}  // frame around the first six rows of the right column
}};

struct HeadingPlace {
  const char* caption;
  int x, y;
};
inline constexpr std::array<HeadingPlace, 2> kHeadingPlaces = {{
    {"BPB (Bloco de Parâmetros da BIOS)", 41, 63},
    {"BPB extendido", 329, 63},
}};
