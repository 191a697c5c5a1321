#include "DumpMessages.h"

#include "TextEncoding.h"

std::string RefusalMessage(LoadRefusal refusal) {
  switch (refusal) {
    case LoadRefusal::EmptyList:
      return Utf8ToWindows1252("Imagem da ROM não carregada.");
    case LoadRefusal::NoSelection:
      return Utf8ToWindows1252("Escolha um item na lista e tente novamente.");
    case LoadRefusal::InvalidSelection:
      return Utf8ToWindows1252("Item informado inválido.");
    case LoadRefusal::None:
      break;
  }
  return {};
}
