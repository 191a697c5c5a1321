#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BootSector.h"
#include "DumpRecognition.h"
#include "EntryAssembly.h"

// The largest entry the hex view loads: a larger one would take as much memory again and more.
// Such an entry is still extracted, streamed from the dump to its file.
inline constexpr std::int64_t MaxViewedEntrySize = std::int64_t{1} << 30;

// Title of the window's message boxes.
inline constexpr std::string_view DumpMessageTitle = "Tavo -> Zuvezo Dezevovid...";

// What the window says when a load or a single extraction is refused (Windows-1252):
// "Imagem da ROM não carregada.", "Escolha um item na lista e tente novamente." or
// "Item informado inválido.". Empty for LoadRefusal::None.
std::string RefusalMessage(LoadRefusal refusal);

// A file written from an entry that the dump holds only in part: its path (relative to the chosen
// folder, or the name chosen; UTF-8) and what the dump holds of the entry.
struct CutFile {
  std::string path;
  EntryExtent extent;
};

// The warning that follows the success box of an extraction ("Extrair Tudo..." or a single one)
// when entries were cut short by the end of the dump (Windows-1252): their count and the first
// few of the files written for them, each with the bytes held of the bytes promised. Empty when
// there are none.
std::string CutShortMessage(const std::vector<CutFile>& cutFiles);

// The box for a file opened that does not look like a dump (Windows-1252): the file's name
// (UTF-8) and why, with the advice to open a plain FAT image with FAT tools.
std::string NotADumpMessage(const std::string& fileName, DumpDoubt doubt,
                            const BootSector& bootSector, std::int64_t bootSectorOffset);

// "parte 2 de 3 de /música_fase1.wav (17684 bytes)" (UTF-8): where a list line's run lies in a
// file (size given) or folder (no size) of the volume; the path alone for a run that is the
// whole chain.
std::string VolumePieceText(const std::string& volumePath, int piece, int pieces,
                            std::optional<std::uint32_t> fileSize);

// The question whether to save the whole volume file instead of the one piece chosen
// (Windows-1252).
std::string WholeFileQuestion(const std::string& entryNameUtf8, const std::string& pieceText);

// The warning that follows the success box of "Extrair Tudo..." when the target refused the
// names of some files, even made safe for Windows, so they were skipped (Windows-1252): their
// count and the first few of the names (paths relative to the chosen folder, UTF-8). Empty when
// there are none.
std::string RefusedNamesMessage(const std::vector<std::string>& skippedFiles);

// Why an entry of `size` bytes is not shown in the hex view (Windows-1252).
std::string TooLargeToViewMessage(std::int64_t size);

// The error of a load that ran out of memory for an entry of `size` bytes, or (no size) of any
// other action (Windows-1252).
std::string OutOfMemoryMessage(std::optional<std::int64_t> size = std::nullopt);

// The note after a save whose file took another name because its own is the dump being read,
// which was kept (Windows-1252); savedAs are the names taken (UTF-8). Empty when there are none.
std::string KeptDumpMessage(const std::vector<std::string>& savedAs);
