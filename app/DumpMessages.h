#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The warning that follows the success box of "Extrair Tudo..." when entries were cut short by
// the end of the dump (Windows-1252): their count and the first few of the files written for
// them (paths relative to the chosen folder, UTF-8). Empty when there are none.
std::string CutShortMessage(const std::vector<std::string>& cutFiles);

// Why an entry of `size` bytes is not shown in the hex view (Windows-1252).
std::string TooLargeToViewMessage(std::int64_t size);

// The error of a load that ran out of memory for an entry of `size` bytes, or (no size) of any
// other action (Windows-1252).
std::string OutOfMemoryMessage(std::optional<std::int64_t> size = std::nullopt);

// The note after a save whose file took another name because its own is the dump being read,
// which was kept (Windows-1252); savedAs are the names taken (UTF-8). Empty when there are none.
std::string KeptDumpMessage(const std::vector<std::string>& savedAs);
