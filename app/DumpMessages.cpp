#include "DumpMessages.h"

#include "TextEncoding.h"

namespace {

// How many files the warning names; the rest are counted.
constexpr std::size_t kNamesShown = 5;

// The first kNamesShown of files, one a line, then how many more there are.
std::string FileLines(const std::vector<std::string>& files) {
  std::string text;
  for (std::size_t i = 0; i < files.size() && i < kNamesShown; ++i) {
    text += "\n" + files[i];
  }
  if (files.size() > kNamesShown) {
    text += "\n... e mais " + std::to_string(files.size() - kNamesShown) + ".";
  }
  return text;
}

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
  return Utf8ToWindows1252(text + FileLines(cutFiles));
}

std::string RefusedNamesMessage(const std::vector<std::string>& skippedFiles) {
  if (skippedFiles.empty()) {
    return {};
  }
  std::string text =
      skippedFiles.size() == 1
          ? "1 arquivo não foi extraído: o destino recusa o nome dele, mesmo com os caracteres "
            "que o Windows recusa trocados por _."
          : std::to_string(skippedFiles.size()) +
                " arquivos não foram extraídos: o destino recusa os nomes deles, mesmo com os "
                "caracteres que o Windows recusa trocados por _.";
  text += "\n";
  return Utf8ToWindows1252(text + FileLines(skippedFiles));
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
