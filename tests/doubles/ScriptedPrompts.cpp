/*
 * Records what the test-only prompts are shown and answers dialogs from queues. The constructor
 * installs the object as the current prompts and keeps the object it replaced, which the
 * destructor installs again. Each call appends its arguments to a record, and each dialog or
 * question takes the front of its own answer queue.
 */
#include "ScriptedPrompts.h"

#include "TextEncoding.h"

namespace {

// An empty queue and a queued std::nullopt both return std::nullopt, so both answer as cancel.
// Each answer is used once.
template <typename Answer>
std::optional<Answer> TakeAnswer(std::deque<std::optional<Answer>>& answers) {
  if (answers.empty()) {
    return std::nullopt;
  }
  auto answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

ScriptedPrompts::ScriptedPrompts() : previous_(InstallPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
  InstallPrompts(previous_);
}

void ScriptedPrompts::MessageBox(const std::string& title, const std::string& text,
                                 MessageIcon icon) {
  // A message box's text is kept as given and also converted from Windows-1252, so shownText holds
  // what the box would display.
  messages.push_back({title, text, icon, Windows1252ToUtf8(text)});
}

void ScriptedPrompts::ErrorBox(const std::string& title, const std::string& utf8Text) {
  // The text is already UTF-8, so it fills both fields unchanged.
  messages.push_back({title, utf8Text, MessageIcon::Error, utf8Text});
}

std::optional<std::string> ScriptedPrompts::OpenDialog(const OpenDialogOptions& options) {
  openDialogs.push_back(options);
  return TakeAnswer(openAnswers);
}

std::optional<std::string> ScriptedPrompts::SaveDialog(const SaveDialogOptions& options) {
  saveDialogs.push_back(options);
  return TakeAnswer(saveAnswers);
}

std::optional<TextInputAnswer> ScriptedPrompts::TextInputDialog(const TextInputOptions& options) {
  textInputs.push_back(options);
  return TakeAnswer(textAnswers);
}

SaveChangesAnswer ScriptedPrompts::AskToSaveChanges(const std::string&, const std::string& text) {
  saveChangesQuestions.push_back(text);
  if (saveChangesAnswers.empty()) {
    // With no scripted answer the question is still recorded, and the answer is Cancel.
    return SaveChangesAnswer::Cancel;
  }
  const SaveChangesAnswer answer = saveChangesAnswers.front();
  saveChangesAnswers.pop_front();
  return answer;
}

bool ScriptedPrompts::AskYesNo(const std::string&, const std::string& text) {
  yesNoQuestions.push_back(text);
  if (yesNoAnswers.empty()) {
    // An empty queue answers false.
    return false;
  }
  const bool answer = yesNoAnswers.front();
  yesNoAnswers.pop_front();
  return answer;
}
