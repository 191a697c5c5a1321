#pragma once

#include <string>
#include <string_view>

#include "EntryAssembly.h"

// Title of the window's message boxes.
inline constexpr std::string_view DumpMessageTitle = "Tavo -> Zuvezo Dezevovid...";

// What the window says when a load or a single extraction is refused (Windows-1252):
// "Imagem da ROM não carregada.", "Escolha um item na lista e tente novamente." or
// "Item informado inválido.". Empty for LoadRefusal::None.
std::string RefusalMessage(LoadRefusal refusal);
