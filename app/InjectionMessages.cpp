/*
 * Turns the outcome of writing a file back into a dump into one Windows-1252 message. RefusalText
 * picks a sentence for each InjectionFault, filled from the error's subject, needed and available
 * fields. InjectionDoneMessage gives the new path, the pages written, the old and new sizes, and,
 * through SpareText, what was written to the spare bytes. Texts are built in UTF-8 and converted
 * once, by the public functions.
 */
#include "InjectionMessages.h"

#include "TextEncoding.h"

namespace {

std::string Number(std::int64_t value) {
  return std::to_string(value);
}

// What needed and available count depends on the fault. They are clusters for NoFreeSpace, bytes
// for EntryTooSmall, NoRoomToGrow and TooLarge, and an item number (needed only) for NoSuchEntry.
// A fault outside these cases falls back to the error's own what() text.
std::string RefusalText(const InjectionError& error) {
  switch (error.fault) {
    case InjectionFault::OutputIsDump:
      return "O novo dump não pode substituir o dump aberto. Escolha outro nome.";
    case InjectionFault::NoVolume:
      return "O dump não tem um volume cuja árvore possa ser lida.";
    case InjectionFault::NoSuchPath:
      return "O volume não tem o arquivo " + error.subject + ".";
    case InjectionFault::NotAFile:
      return error.subject + " é uma pasta.";
    case InjectionFault::ChainBroken:
      return "A cadeia de clusters de " + error.subject +
             " está em laço ou interrompida; o arquivo não pode ser gravado nela.";
    case InjectionFault::NoFreeSpace:
      return "O volume não tem espaço para o arquivo: faltam " + Number(error.needed) +
             " clusters e há " + Number(error.available) + " livres.";
    case InjectionFault::NoSuchEntry:
      return "O item " + Number(error.needed) + " não existe na lista.";
    case InjectionFault::EntryTooSmall:
      return "O arquivo (" + Number(error.needed) +
             " bytes) é maior que o espaço do item no dump (" + Number(error.available) +
             " bytes).";
    case InjectionFault::NoRoomToGrow:
      return "O dump não tem espaço para o arquivo maior: ele cresce " + Number(error.needed) +
             " bytes e há " + Number(error.available) + " bytes livres após o último arquivo.";
    case InjectionFault::BeyondDump:
      return "O dump está incompleto: o lugar a gravar fica além do fim do arquivo.";
    case InjectionFault::TooLarge:
      return "O arquivo (" + Number(error.needed) + " bytes) é grande demais.";
    case InjectionFault::CheckFailed:
      return "O novo dump não passou na verificação (" + error.subject + ") e não foi gravado.";
  }
  return error.what();
}

std::string SpareText(const InjectionReport& report) {
  // WriteEcc names where the Hamming codes were found, their byte order, and how many checked
  // pages matched, for example "60 de 64 páginas". KeepOld, and any other action, falls through to
  // the text saying that no codes were found and the old spare bytes were kept.
  switch (report.rule.action) {
    case SpareRule::Action::WriteEcc:
      return "Bytes de reserva: códigos de Hamming encontrados no byte " +
             Number(static_cast<std::int64_t>(report.rule.place.spareOffset)) + " (ordem " +
             (report.rule.place.order == EccByteOrder::Linux ? "Linux" : "SmartMedia") + ", " +
             Number(report.detection.pagesMatching) + " de " +
             Number(report.detection.pagesChecked) +
             " páginas); as páginas gravadas receberam códigos novos.";
    case SpareRule::Action::FillFF:
      return "Bytes de reserva: as páginas gravadas receberam 0xFF.";
    case SpareRule::Action::KeepOld:
      break;
  }
  return "Bytes de reserva: nenhum código de Hamming encontrado; as páginas gravadas mantiveram "
         "os bytes de reserva antigos.";
}

}  // namespace

std::string InjectionRefusalMessage(const InjectionError& error) {
  return Utf8ToWindows1252(RefusalText(error));
}

std::string InjectionDoneMessage(const InjectionReport& report, const std::string& newDumpPath) {
  // Sizes are in bytes and shown as old -> new, so a dump that grew reads, for example, "1000 ->
  // 1200 bytes".
  return Utf8ToWindows1252("Novo dump gravado com sucesso em " + newDumpPath + ".\n" +
                           Number(report.pagesWritten) + " páginas gravadas (" +
                           Number(report.oldSize) + " -> " + Number(report.newSize) + " bytes).\n" +
                           SpareText(report));
}
