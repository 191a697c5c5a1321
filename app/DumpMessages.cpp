#include "DumpMessages.h"

#include "TextEncoding.h"

namespace {

// How many files the warning names; the rest are counted.
constexpr std::size_t kNamesShown = 5;

}  // namespace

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

std::string CutShortMessage(const std::vector<std::string>& cutFiles) {
  if (cutFiles.empty()) {
    return {};
  }
  std::string text = cutFiles.size() == 1
                         ? "1 arquivo foi extraído incompleto: a imagem da ROM termina antes do "
                           "fim dele."
                         : std::to_string(cutFiles.size()) +
                               " arquivos foram extraídos incompletos: a imagem da ROM termina "
                               "antes do fim deles.";
  text += "\n";
  for (std::size_t i = 0; i < cutFiles.size() && i < kNamesShown; ++i) {
    text += "\n" + cutFiles[i];
  }
  if (cutFiles.size() > kNamesShown) {
    text += "\n... e mais " + std::to_string(cutFiles.size() - kNamesShown) + ".";
  }
  return Utf8ToWindows1252(text);
}

std::string KeptDumpMessage(const std::vector<std::string>& savedAs) {
  if (savedAs.empty()) {
    return {};
  }
  std::string names;
  for (const std::string& name : savedAs) {
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
  }
  return Utf8ToWindows1252(
      "A imagem da ROM aberta tem o nome de um arquivo extraído e não foi substituída; o arquivo "
      "foi salvo como " +
      names + ".");
}

std::string TooLargeToViewMessage(std::int64_t size) {
  return Utf8ToWindows1252(
      "O item tem " + std::to_string(size) +
      " bytes e é grande demais para ser carregado no editor hexadecimal (o limite é de " +
      std::to_string(MaxViewedEntrySize) +
      " bytes).\n\nEle ainda pode ser salvo com \"Extrarir Arquivo selecionado...\" "
      "ou \"Extrair Tudo...\".");
}

std::string OutOfMemoryMessage(std::optional<std::int64_t> size) {
  if (!size) {
    return Utf8ToWindows1252("Não há memória suficiente para concluir a operação.");
  }
  return Utf8ToWindows1252("Não há memória suficiente para carregar o item, que tem " +
                           std::to_string(*size) + " bytes.");
}
