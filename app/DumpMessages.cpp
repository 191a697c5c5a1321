/*
 * Builds the user-facing texts about loading, extracting and recognising a dump. Each text is
 * built in UTF-8 and converted to Windows-1252 once, at the end. VolumePieceText is the exception:
 * it stays UTF-8 so that it can be embedded in WholeFileQuestion before that text is converted.
 * Lists of files go through FileLines, which names at most kNamesShown of them and counts the
 * rest. An empty list, or a None refusal or doubt, gives an empty string.
 */
#include "DumpMessages.h"

#include "TextEncoding.h"

namespace {

// How many files the warning names; the rest are counted.
constexpr std::size_t kNamesShown = 5;

// The first kNamesShown of files, one a line, then how many more there are.
std::string FileLines(const std::vector<std::string>& files) {
  // Each name starts with its own newline. For 7 files, this gives names 1 to 5, then "... e mais
  // 2.".
  std::string text;
  for (std::size_t i = 0; i < files.size() && i < kNamesShown; ++i) {
    text += "\n" + files[i];
  }
  if (files.size() > kNamesShown) {
    text += "\n... e mais " + std::to_string(files.size() - kNamesShown) + ".";
  }
  return text;
}

// What the dump holds of an entry: "X de Y bytes"; when its cluster chain or its directory record
// runs on past the end of the dump, Y is only what was seen of it: "X de pelo menos Y bytes", or
// when X is all of those, "X bytes; o resto está além do fim da imagem".
std::string HeldText(const EntryExtent& extent) {
  // Covers three cases. With available 300 and promised 512 and the promise closed, the text is
  // "300 de 512 bytes". With the promise open, it is "300 de pelo menos 512 bytes". With the
  // promise open and available 512 against promised 512, it is "512 bytes; o resto está além do
  // fim da imagem".
  const std::string held = std::to_string(extent.available);
  if (!extent.promiseOpen) {
    return held + " de " + std::to_string(extent.promised) + " bytes";
  }
  if (extent.available >= extent.promised) {
    return held + " bytes; o resto está além do fim da imagem";
  }
  return held + " de pelo menos " + std::to_string(extent.promised) + " bytes";
}

}  // namespace

std::string RefusalMessage(LoadRefusal refusal) {
  // LoadRefusal::None, and any value outside the enumerators, falls out of the switch to the empty
  // string.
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

std::string CutShortMessage(const std::vector<CutFile>& cutFiles) {
  if (cutFiles.empty()) {
    return {};
  }
  // The sentence is singular for exactly one file and plural for any other count.
  std::string text = cutFiles.size() == 1
                         ? "1 arquivo foi extraído incompleto: a imagem da ROM termina antes do "
                           "fim dele."
                         : std::to_string(cutFiles.size()) +
                               " arquivos foram extraídos incompletos: a imagem da ROM termina "
                               "antes do fim deles.";
  // This newline, followed by the newline FileLines puts before the first name, leaves a blank
  // line between the heading and the names.
  text += "\n";
  std::vector<std::string> lines;
  for (const CutFile& file : cutFiles) {
    // Each path carries what the dump holds of its entry; only the first five of these lines are
    // shown.
    lines.push_back(file.path + " (" + HeldText(file.extent) + ")");
  }
  return Utf8ToWindows1252(text + FileLines(lines));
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

std::string NotADumpMessage(const std::string& fileName, DumpDoubt doubt,
                            const BootSector& bootSector, std::int64_t bootSectorOffset) {
  // The offset text is built for every doubt, but only the boot-sector cases use it. BootSector's
  // sizes appear only for NoBootSector.
  const std::string place = RegionOffsetText(bootSectorOffset);
  const std::string notTitan = "ele não começa com \"TITAN FILE SYSTEM\" e ";
  std::string why;
  switch (doubt) {
    case DumpDoubt::Empty:
      why = "o arquivo está vazio.";
      break;
    case DumpDoubt::EndsBeforeBootSector:
      why = notTitan + "termina antes do setor de boot (offset " + place + ").";
      break;
    case DumpDoubt::NoBootSector:
      why = notTitan + "não tem setor de boot no offset " + place + " (" +
            std::to_string(bootSector.BytesPerSector) + " bytes por setor, " +
            std::to_string(bootSector.SectorsPerCluster) + " setores por cluster).";
      break;
    case DumpDoubt::PlainFatImage:
      // A plain FAT image is the only case that does not begin with the "TITAN FILE SYSTEM"
      // clause, because it is recognised rather than merely rejected.
      why =
          "é uma imagem FAT comum (setor de boot no offset 0, sem bytes de reserva).\n\nAbra-a "
          "com ferramentas de FAT, como mtools (mdir, mcopy), fsck.fat ou uma montagem loop.";
      break;
    case DumpDoubt::None:
      // No doubt means nothing to say; the function returns before any conversion.
      return {};
  }
  return Utf8ToWindows1252("O arquivo \"" + fileName +
                           "\" não parece ser uma imagem da ROM do MD4: " + why);
}

std::string VolumePieceText(const std::string& volumePath, int piece, int pieces,
                            std::optional<std::uint32_t> fileSize) {
  // A run that is the whole chain (fewer than 2 pieces) is named by its path alone. Otherwise,
  // piece 1 of 2 of "/x" with no size gives "parte 1 de 2 de /x".
  if (pieces < 2) {
    return volumePath;
  }
  std::string text =
      "parte " + std::to_string(piece) + " de " + std::to_string(pieces) + " de " + volumePath;
  if (fileSize) {
    text += " (" + std::to_string(*fileSize) + " bytes)";
  }
  return text;
}

std::string WholeFileQuestion(const std::string& entryNameUtf8, const std::string& pieceText) {
  // Both parts arrive in UTF-8 and are converted only once, here.
  return Utf8ToWindows1252("\"" + entryNameUtf8 + "\" é a " + pieceText +
                           ": o arquivo está gravado em partes separadas.\n\nDeseja salvar o "
                           "arquivo inteiro em vez desta parte?");
}

std::string KeptDumpMessage(const std::vector<std::string>& savedAs) {
  if (savedAs.empty()) {
    return {};
  }
  std::string names;
  for (const std::string& name : savedAs) {
    // Only the first name starts with a bare quote; each later one is preceded by a comma. For {a,
    // b}, this gives "a", "b" in quotes.
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
  }
  return Utf8ToWindows1252(
      "A imagem da ROM aberta tem o nome de um arquivo extraído e não foi substituída; o arquivo "
      "foi salvo como " +
      names + ".");
}

std::string TooLargeToViewMessage(std::int64_t size) {
  // The limit shown is MaxViewedEntrySize, which is 1 << 30, or 1073741824 bytes.
  return Utf8ToWindows1252(
      "O item tem " + std::to_string(size) +
      " bytes e é grande demais para ser carregado no editor hexadecimal (o limite é de " +
      std::to_string(MaxViewedEntrySize) +
      " bytes).\n\nEle ainda pode ser salvo com \"Extrarir Arquivo selecionado...\" "
      "ou \"Extrair Tudo...\".");
}

std::string OutOfMemoryMessage(std::optional<std::int64_t> size) {
  // Without a size, the message does not speak of an item.
  if (!size) {
    return Utf8ToWindows1252("Não há memória suficiente para concluir a operação.");
  }
  return Utf8ToWindows1252("Não há memória suficiente para carregar o item, que tem " +
                           std::to_string(*size) + " bytes.");
}
