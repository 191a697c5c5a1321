#include "ScriptedPrompts.h"

namespace {

std::optional<std::string> TakeAnswer(std::deque<std::optional<std::string>>& answers) {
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
  messages.push_back({title, text, icon});
}

void ScriptedPrompts::ErrorBox(const std::string& title, const std::string& utf8Text) {
  messages.push_back({title, utf8Text, MessageIcon::Error});
}

std::optional<std::string> ScriptedPrompts::OpenDialog(const OpenDialogOptions& options) {
  openDialogs.push_back(options);
  return TakeAnswer(openAnswers);
}

std::optional<std::string> ScriptedPrompts::SaveDialog(const SaveDialogOptions& options) {
  saveDialogs.push_back(options);
  return TakeAnswer(saveAnswers);
}
