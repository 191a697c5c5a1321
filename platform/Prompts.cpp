/*
 * Holds the installed Prompts behind a pointer that is never null. It starts at a silent
 * implementation whose dialogs cancel and whose questions answer Cancel or no. Error texts are
 * converted from UTF-8 before they reach MessageBox.
 */
#include "Prompts.h"

#include "TextEncoding.h"

const char* const ApplicationTitle = "md4-extrator";

void Prompts::ErrorBox(const std::string& title, const std::string& utf8Text) {
  MessageBox(title, Utf8ToWindows1252(utf8Text), MessageIcon::Error);
}

namespace {

class SilentPrompts final : public Prompts {
 public:
  void MessageBox(const std::string&, const std::string&, MessageIcon) override {}
  std::optional<std::string> OpenDialog(const OpenDialogOptions&) override { return {}; }
  std::optional<std::string> SaveDialog(const SaveDialogOptions&) override { return {}; }
  void Beep() override {}
  std::optional<TextInputAnswer> TextInputDialog(const TextInputOptions&) override { return {}; }
  SaveChangesAnswer AskToSaveChanges(const std::string&, const std::string&) override {
    return SaveChangesAnswer::Cancel;
  }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

SilentPrompts silentPrompts;
Prompts* installedPrompts = &silentPrompts;

}  // namespace

Prompts& CurrentPrompts() {
  return *installedPrompts;
}

Prompts* InstallPrompts(Prompts* prompts) {
  // The silent default is reported as nullptr, so passing the returned value back to
  // InstallPrompts restores the earlier state.
  Prompts* previous = installedPrompts == &silentPrompts ? nullptr : installedPrompts;
  installedPrompts = prompts != nullptr ? prompts : &silentPrompts;
  return previous;
}
