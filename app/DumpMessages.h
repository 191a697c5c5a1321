#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "EntryAssembly.h"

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

// The warning that follows the success box of "Extrair Tudo..." when the target refused the
// names of some files, even made safe for Windows, so they were skipped (Windows-1252): their
// count and the first few of the names (paths relative to the chosen folder, UTF-8). Empty when
// there are none.
std::string RefusedNamesMessage(const std::vector<std::string>& skippedFiles);

// The note after a save whose file took another name because its own is the dump being read,
// which was kept (Windows-1252); savedAs are the names taken (UTF-8). Empty when there are none.
std::string KeptDumpMessage(const std::vector<std::string>& savedAs);
