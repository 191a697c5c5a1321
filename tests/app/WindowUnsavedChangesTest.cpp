// No edit of the hex view is lost without a question: before choosing another line, opening
// another dump (dialog or drop), extracting all and closing, the window asks whether to save,
// discard or keep the changes, and each answer does what it says.
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <map>

#include "TextEncoding.h"
#include "WindowFixture.h"

namespace {

enum class Action { ChooseLine, ChooseLineByKey, OpenDialog, DropDump, ExtractAll, Close };
// Save whose save dialog is cancelled, or whose save fails, too: the action must not go on.
enum class Answer { Save, SaveCancelled, SaveFails, Discard, Cancel };

struct QuestionCase {
  const char* name;
  Action action;
  Answer answer;
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
  *os << c.name;
}

class UnsavedChangesTest : public WindowTest {
 protected:
  // The second entry of the directory-table sample, shown with its first byte typed over.
  void EditAnEntry() {
    Open(titanDump);
    ClickLine(1);
    ClickHexCell(0, 0);
    QTest::keyClicks(form->QorHex1, "AB");
    edited = entries[1].content;
    edited[0] = 0xAB;
    ASSERT_EQ(StreamBytes(*form), edited);
    ASSERT_TRUE(form->QorHex1->IsModified());
  }

  void Drop(const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint place(300, 300);
    QDragEnterEvent enter(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    QApplication::processEvents();  // the dump opens once the drop is over
  }

  // Runs the action; false only for a close the window refused.
  bool Perform(Action action) {
    switch (action) {
      case Action::ChooseLine:
        ClickLine(2);
        QApplication::processEvents();  // the question waits for the list to finish the click
        break;
      case Action::ChooseLineByKey:
        QTest::keyClick(form->ListBox1, Qt::Key_Down);
        QApplication::processEvents();
        break;
      case Action::OpenDialog:
        prompts.openAnswers.push_back(fatDump);
        form->Btn_OpenFile->click();
        break;
      case Action::DropDump:
        Drop(fatDump);
        break;
      case Action::ExtractAll:
        form->Btn_ExtracttAll->click();
        break;
      case Action::Close:
        return form->close();
    }
    return true;
  }

  bool WentOn(Action action, bool closed) {
    switch (action) {
      case Action::ChooseLine:
      case Action::ChooseLineByKey:
        return form->ListBox1->currentRow() == 2 && StreamBytes(*form) == entries[2].content;
      case Action::OpenDialog:
      case Action::DropDump:
        return form->ListBox1->count() != static_cast<int>(entries.size());
      case Action::ExtractAll:
        return !fs::is_empty(allFolder);
      case Action::Close:
        return closed;
    }
    return false;
  }

  const std::vector<SampleDumps::SampleEntry> entries = SampleDumps::SampleTitanEntries();
  std::vector<std::uint8_t> edited;
  fs::path allFolder;
};

class UnsavedChangesQuestionTest : public UnsavedChangesTest,
                                   public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(UnsavedChangesQuestionTest, AsksFirstAndDoesWhatTheAnswerSays) {
  const QuestionCase& c = GetParam();
  EditAnEntry();
  allFolder = FreshFolder("all");
  const fs::path saved = FreshFolder("saved") / "entry.bin";
  if (c.action == Action::ExtractAll) {
    prompts.saveAnswers.push_back((allFolder / "tmp.bin").string());  // the folder, asked first
  }
  // Counted before the action, which asks for ExtractAll's folder itself.
  const std::size_t dialogsBefore = prompts.saveDialogs.size();
  const std::map<Answer, SaveChangesAnswer> answers = {
      {Answer::Save, SaveChangesAnswer::Save},
      {Answer::SaveCancelled, SaveChangesAnswer::Save},
      {Answer::SaveFails, SaveChangesAnswer::Save},
      {Answer::Discard, SaveChangesAnswer::Discard},
      {Answer::Cancel, SaveChangesAnswer::Cancel}};
  prompts.saveChangesAnswers.push_back(answers.at(c.answer));
  if (c.answer == Answer::Save) {
    prompts.saveAnswers.push_back(saved.string());
  } else if (c.answer == Answer::SaveCancelled) {
    prompts.saveAnswers.push_back(std::nullopt);
  } else if (c.answer == Answer::SaveFails) {
    prompts.saveAnswers.push_back((folder / "no-such-folder" / "entry.bin").string());
  }

  const bool closed = Perform(c.action);

  ASSERT_EQ(prompts.saveChangesQuestions.size(), 1u);
  EXPECT_NE(prompts.saveChangesQuestions[0].find(entries[1].name), std::string::npos)
      << prompts.saveChangesQuestions[0];
  const bool goesOn = c.answer == Answer::Save || c.answer == Answer::Discard;
  EXPECT_EQ(WentOn(c.action, closed), goesOn);
  if (c.answer == Answer::Save || c.answer == Answer::SaveCancelled ||
      c.answer == Answer::SaveFails) {
    // Saving as Ctrl+S does: the save dialog proposes the entry's name.
    ASSERT_GT(prompts.saveDialogs.size(), dialogsBefore);
    EXPECT_EQ(prompts.saveDialogs.back().fileName, entries[1].name);
  }
  EXPECT_EQ(fs::exists(saved), c.answer == Answer::Save);
  if (c.answer == Answer::Save) {
    EXPECT_EQ(FileBytes(saved), edited);
    EXPECT_EQ(prompts.messages.front().text, Utf8ToWindows1252("Arquivo extraído com sucesso."));
  }
  if (c.answer == Answer::SaveFails) {
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().icon, MessageIcon::Error);
  }
  if (c.answer == Answer::Discard) {
    EXPECT_EQ(prompts.saveDialogs.size(), dialogsBefore + (c.action == Action::ExtractAll ? 1 : 0));
  }
  if (!goesOn) {
    // Everything as it was: the edit, the history, the list and its chosen line.
    EXPECT_EQ(StreamBytes(*form), edited);
    EXPECT_TRUE(form->QorHex1->IsModified());
    EXPECT_EQ(form->ListBox1->count(), static_cast<int>(entries.size()));
    EXPECT_EQ(form->ListBox1->currentRow(), 1);
    ASSERT_EQ(form->ListBox1->selectedItems().size(), 1);
    EXPECT_EQ(form->ListBox1->row(form->ListBox1->selectedItems().first()), 1);
  }
}

std::vector<QuestionCase> AllQuestionCases() {
  const std::pair<Action, const char*> actions[] = {
      {Action::ChooseLine, "ChooseLine"}, {Action::ChooseLineByKey, "ChooseLineByKey"},
      {Action::OpenDialog, "OpenDialog"}, {Action::DropDump, "DropDump"},
      {Action::ExtractAll, "ExtractAll"}, {Action::Close, "Close"}};
  const std::pair<Answer, const char*> answers[] = {{Answer::Save, "Save"},
                                                    {Answer::SaveCancelled, "SaveCancelled"},
                                                    {Answer::SaveFails, "SaveFails"},
                                                    {Answer::Discard, "Discard"},
                                                    {Answer::Cancel, "Cancel"}};
  static std::vector<std::string> names;
  names.reserve(std::size(actions) * std::size(answers));
  std::vector<QuestionCase> cases;
  for (const auto& [action, actionName] : actions) {
    for (const auto& [answer, answerName] : answers) {
      names.push_back(std::string(actionName) + answerName);
      cases.push_back({names.back().c_str(), action, answer});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachActionEachAnswer, UnsavedChangesQuestionTest,
                         ::testing::ValuesIn(AllQuestionCases()),
                         [](const ::testing::TestParamInfo<QuestionCase>& testCase) {
                           return testCase.param.name;
                         });

TEST_F(UnsavedChangesTest, NoQuestionWithoutUnsavedChanges) {
  Open(titanDump);
  ClickLine(1);
  ClickLine(2);  // nothing typed
  ClickHexCell(0, 0);
  QTest::keyClicks(form->QorHex1, "AB");
  QTest::keyClick(form->QorHex1, Qt::Key_Z, Qt::ControlModifier);  // undone: as loaded
  ClickLine(3);
  ClickHexCell(0, 0);
  QTest::keyClicks(form->QorHex1, "CD");
  prompts.saveAnswers.push_back((FreshFolder("saved") / "entry.bin").string());
  form->Btn_ExtractSelected->click();  // saved: nothing left to lose
  ClickLine(4);
  EXPECT_TRUE(prompts.saveChangesQuestions.empty());
  EXPECT_EQ(StreamBytes(*form), entries[4].content);
}

// A saved file holds exactly the bytes of every step done and not undone: typed bytes, an undo
// and its redo, and a paste that grows the file, undone and redone too.
TEST_F(UnsavedChangesTest, ASavedFileAfterTypeUndoRedoAndPasteHoldsExactlyTheExpectedBytes) {
  ShowAndActivate();  // Ctrl+S is the window's key
  Open(titanDump);
  ClickLine(1);
  std::vector<std::uint8_t> expected = entries[1].content;
  ASSERT_GE(expected.size(), 4u);
  TQorHex& view = *form->QorHex1;
  ClickHexCell(0, 0);
  QTest::keyClicks(&view, "1234");                         // bytes 0 and 1
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);  // byte 1 back
  QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);  // and typed again
  QTest::keyClicks(&view, "5");                            // half of byte 2, undone
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  expected[0] = 0x12;
  expected[1] = 0x34;
  QGuiApplication::clipboard()->setText(QStringLiteral("DE AD 0xBE EF"));
  view.GotoOffset(static_cast<std::int32_t>(expected.size() - 2));
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);  // overwrites two, appends two
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  expected.resize(expected.size() - 2);
  expected.insert(expected.end(), {0xDE, 0xAD, 0xBE, 0xEF});

  const fs::path target = FreshFolder("saved") / "edited.bin";
  prompts.saveAnswers.push_back(target.string());
  QTest::keyClick(&view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(FileBytes(target), expected);
  EXPECT_FALSE(view.IsModified());
  EXPECT_TRUE(prompts.saveChangesQuestions.empty());
}

}  // namespace
