#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Prompts.h"

// Prompts for tests: records every box and dialog shown and answers the dialogs from queues
// (an empty queue answers "cancel"). Installs itself for its lifetime.
class ScriptedPrompts final : public Prompts {
 public:
  struct ShownMessage {
    std::string title;
    std::string text;
    MessageIcon icon;
    // The text as the box shows it, in UTF-8: a message box reads its text as Windows-1252, an
    // error box as UTF-8.
    std::string shownText;
  };

  ScriptedPrompts();
  ~ScriptedPrompts() override;
  ScriptedPrompts(const ScriptedPrompts&) = delete;
  ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

  void MessageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
  // Recorded among the messages as it comes, its text in UTF-8.
  void ErrorBox(const std::string& title, const std::string& utf8Text) override;
  std::optional<std::string> OpenDialog(const OpenDialogOptions& options) override;
  std::optional<std::string> SaveDialog(const SaveDialogOptions& options) override;
  void Beep() override { ++beeps; }
  std::optional<TextInputAnswer> TextInputDialog(const TextInputOptions& options) override;
  SaveChangesAnswer AskToSaveChanges(const std::string& title, const std::string& text) override;
  bool AskYesNo(const std::string& title, const std::string& text) override;

  // Answers for the next dialogs; std::nullopt answers "cancel".
  std::deque<std::optional<std::string>> openAnswers;
  std::deque<std::optional<std::string>> saveAnswers;

  // Every box in order; the texts of message boxes are Windows-1252, those of error boxes UTF-8.
  std::vector<ShownMessage> messages;
  std::vector<OpenDialogOptions> openDialogs;
  std::vector<SaveDialogOptions> saveDialogs;
  int beeps = 0;

  // Answers for the next text-input dialogs (std::nullopt answers "cancel"), and the dialogs shown.
  std::deque<std::optional<TextInputAnswer>> textAnswers;
  std::vector<TextInputOptions> textInputs;

  // Answers for the next questions about unsaved changes (an empty queue answers Cancel), and
  // the questions asked (their texts, Windows-1252).
  std::deque<SaveChangesAnswer> saveChangesAnswers;
  std::vector<std::string> saveChangesQuestions;

  // Answers for the next yes-or-no questions (an empty queue answers "Não"), and the questions
  // asked (their texts, Windows-1252).
  std::deque<bool> yesNoAnswers;
  std::vector<std::string> yesNoQuestions;

 private:
  Prompts* previous_;
};
