#pragma once

#include <exception>
#include <optional>
#include <string>

// The modal conversations of the program: message boxes, the open and save dialogs, the
// text-input dialog and the beep. The window installs the Qt implementation; tests install
// ScriptedPrompts. Texts are Windows-1252 byte strings, as everywhere inside the program; paths are
// file-system (UTF-8) names.
enum class MessageIcon { Error, Information, Warning };

struct OpenDialogOptions {
  std::string filter;  // "description|pattern" pairs, as "*.bin|*.bin"
  bool fileMustExist = false;
  std::string folder;  // where the dialog starts (a file-system name); empty: its own choice
};

struct SaveDialogOptions {
  std::string fileName;  // the name proposed to the user
  std::string folder;    // where the dialog starts (a file-system name); empty: its own choice
  std::string filter;
  bool overwritePrompt = false;
  bool pathMustExist = false;
};

// A small dialog asking for one line of text, such as an offset to go to or bytes to find.
struct TextInputOptions {
  std::string title;
  std::string prompt;    // the hint above the box
  std::string text;      // what the box holds at first
  std::string message;   // a short word on why the last answer was refused; empty for none
  std::string checkBox;  // the caption of a check box below the box; empty for none
  bool checked = false;
  // Every text of the dialog, and the answer, in UTF-8 rather than Windows-1252: for text the
  // code page cannot hold, such as Japanese to find through a table.
  bool utf8 = false;
};

struct TextInputAnswer {
  std::string text;
  bool checked = false;  // the check box, when the dialog has one
};

// The answers to the question asked before changes that were not saved would be lost.
enum class SaveChangesAnswer { Save, Discard, Cancel };

class Prompts {
 public:
  virtual ~Prompts() = default;

  // A modal box with a single OK button.
  virtual void MessageBox(const std::string& title, const std::string& text, MessageIcon icon) = 0;
  // The error box for a failure that ended a handler. Its text is the error's own message in
  // UTF-8, naming paths as the file system spells them, which Windows-1252 often cannot; by
  // default it goes to MessageBox, converted, with the error icon.
  virtual void ErrorBox(const std::string& title, const std::string& utf8Text);
  // The chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> OpenDialog(const OpenDialogOptions& options) = 0;
  virtual std::optional<std::string> SaveDialog(const SaveDialogOptions& options) = 0;
  virtual void Beep() = 0;
  // The text entered, or nothing when the user cancels.
  virtual std::optional<TextInputAnswer> TextInputDialog(const TextInputOptions& options) = 0;
  // A modal question with three answers, "Salvar", "Descartar" and "Cancelar"; closing it
  // answers Cancel.
  virtual SaveChangesAnswer AskToSaveChanges(const std::string& title, const std::string& text) = 0;
  // A modal question with two answers, "Sim" (true) and "Não"; closing it answers "Não".
  virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
};

// The Prompts the program uses now. Until one is installed, a silent one that cancels every
// dialog is in place, so the engine never needs a null check.
Prompts& CurrentPrompts();
// Installs prompts (not owned; nullptr restores the silent default). Returns the previous one.
Prompts* InstallPrompts(Prompts* prompts);

// The caption the application shows where a box has no title of its own.
extern const char* const ApplicationTitle;

// Runs a handler entered from the event loop: a failure ends it and is shown in an error box.
template <typename Handler>
void RunHandled(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    CurrentPrompts().ErrorBox(ApplicationTitle, error.what());
  }
}
