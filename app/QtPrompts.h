/*
 * Gives the Prompts interface a Qt implementation; each override answers one kind of prompt, and
 * all of them share the single parent widget passed at construction.
 */
#pragma once

#include "Prompts.h"

class QWidget;

// Prompts shown as real Qt dialogs, parented to the main window.
class QtPrompts final : public Prompts {
 public:
  // Explicit, so a bare QWidget pointer never converts to a QtPrompts implicitly.
  explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

  void MessageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
  void ErrorBox(const std::string& title, const std::string& utf8Text) override;
  std::optional<std::string> OpenDialog(const OpenDialogOptions& options) override;
  std::optional<std::string> SaveDialog(const SaveDialogOptions& options) override;
  void Beep() override;
  std::optional<TextInputAnswer> TextInputDialog(const TextInputOptions& options) override;
  SaveChangesAnswer AskToSaveChanges(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;

 private:
  // Kept as a plain pointer; the implicit destructor never deletes it.
  QWidget* parent_;
};
