// Game text in the hex view through the widget: the character column through a table or an
// encoding chosen in the menu, typing through it, the choice remembered for each dump, the text
// window, find through the table and the relative search window. Tables are files written here;
// dialogs are answered by ScriptedPrompts.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HexTextCommands.h"
#include "HexViewCommands.h"
#include "HexViewFixture.h"
#include "RelativeSearchWindow.h"
#include "TextWindow.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Cells = std::vector<std::string>;

// Letters, a pair (DTE), a two-byte entry, a line break and an end token.
constexpr const char* GameTableText =
    "10=a\n11=b\n12=c\n14=e\n15=h\n16=t\n20= \n80=th\n9000=!\n*FE\n/FF\n";

// 日本語 in Shift-JIS, then an A.
const Bytes ShiftJisText = {0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x41};

class HexViewTextTest : public HexViewTest {
 protected:
  HexViewTextTest() {
    QSettings(QStringLiteral("md4-extrator"), QStringLiteral("md4-extrator")).clear();
  }

  std::string WriteFile(const std::string& name, const std::string& text) const {
    const std::string path = (std::filesystem::path(folder.path().toStdString()) / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  HexTextCommands& TextCommands() { return view.Commands().TextCommands(); }

  // The menu entry with the caption, in the context menu or one of its submenus.
  QAction* MenuEntry(const char* caption) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 40),
                            view.mapToGlobal(QPoint(100, 40)));
    QApplication::sendEvent(&view, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr);
    if (menu == nullptr) {
      return nullptr;
    }
    menu->hide();
    std::vector<QMenu*> menus = {menu};
    for (std::size_t i = 0; i < menus.size(); ++i) {
      for (QAction* action : menus[i]->actions()) {
        if (action->text() == QString::fromUtf8(caption)) {
          return action;
        }
        if (action->menu() != nullptr) {
          menus.push_back(action->menu());
        }
      }
    }
    ADD_FAILURE() << caption;
    return nullptr;
  }

  void Choose(const char* caption) {
    if (QAction* action = MenuEntry(caption)) {
      action->trigger();
    }
  }

  void LoadTable(const std::string& text = GameTableText) {
    prompts.openAnswers.push_back(WriteFile("jogo.tbl", text));
    Choose("Tabela de caracteres...");
  }

  void InTextColumn() {
    cursorState.InTextColumn = true;
    view.Paint();
  }

  QTemporaryDir folder;
};

TEST_F(HexViewTextTest, ATableChangesTheCharacterCellsUntilTheDefaultIsChosenAgain) {
  Load(Bytes{0x80, 0x14, 0x90, 0x00, 0x07, 0x41});
  const QImage defaultPicture = view.BackBuffer.copy();
  EXPECT_EQ(view.CharacterCellTexts(0, 6),
            (Cells{"€", "\x14", "\xC2\x90", std::string(1, '\0'), "\x07", "A"}));

  LoadTable();
  EXPECT_NE(prompts.openDialogs.back().filter.find("*.tbl"), std::string::npos);
  // th and e; the pair's second byte continues it; bytes the table does not know.
  EXPECT_EQ(view.CharacterCellTexts(0, 6), (Cells{"t", "e", "!", "·", ".", "."}));
  EXPECT_NE(view.BackBuffer.copy(TextCellArea(0, 0)), defaultPicture.copy(TextCellArea(0, 0)));
  EXPECT_TRUE(MenuEntry("Tabela: jogo.tbl")->isChecked());

  Choose("Tabela padrão (Windows-1252)");
  EXPECT_EQ(view.ShownTextCodec(), nullptr);
  EXPECT_EQ(view.BackBuffer, defaultPicture);  // drawn exactly as before
  EXPECT_TRUE(MenuEntry("Tabela padrão (Windows-1252)")->isChecked());
  Choose("Tabela: jogo.tbl");  // the table loaded stays on offer
  EXPECT_EQ(view.CharacterCellTexts(0, 1), Cells{"t"});
}

TEST_F(HexViewTextTest, ShiftJisReadsAsJapaneseAndTypesJapanese) {
  Load(ShiftJisText);
  EXPECT_FALSE(MenuEntry("Shift-JIS")->isChecked());
  Choose("Shift-JIS");
  EXPECT_TRUE(MenuEntry("Shift-JIS")->isChecked());
  EXPECT_FALSE(MenuEntry("Tabela padrão (Windows-1252)")->isChecked());
  EXPECT_EQ(view.CharacterCellTexts(0, 7), (Cells{"日", "·", "本", "·", "語", "·", "A"}));
  InTextColumn();
  view.GotoOffset(7);
  TypeText(QStringLiteral("語"));
  EXPECT_EQ(Contents(), (Bytes{0x93, 0xFA, 0x96, 0x7B, 0x8C, 0xEA, 0x41, 0x8C, 0xEA}));
  EXPECT_EQ(view.CursorOffset(), 9);
}

TEST_F(HexViewTextTest, TypingWritesEachCharacterThroughTheTable) {
  Load(Bytes(4, 0x00));
  LoadTable();
  InTextColumn();
  Type("e");
  TypeText(QStringLiteral("!"));  // a two-byte entry
  EXPECT_EQ(Contents(), (Bytes{0x14, 0x90, 0x00, 0x00}));
  EXPECT_EQ(view.CursorOffset(), 3);
  Press(Qt::Key_Return);  // the line break
  EXPECT_EQ(Contents(), (Bytes{0x14, 0x90, 0x00, 0xFE}));
  TypeText(QStringLiteral("x"));  // no entry: a beep and nothing written
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(Contents(), (Bytes{0x14, 0x90, 0x00, 0xFE}));
  EXPECT_EQ(view.CursorOffset(), 4);
  Press(Qt::Key_Z, Qt::ControlModifier);
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Contents(), (Bytes{0x14, 0x00, 0x00, 0x00}));  // one step per character
}

TEST_F(HexViewTextTest, TheChoiceIsRememberedForEachDump) {
  Load(ShiftJisText);
  view.SetDumpPath("/dumps/a.bin");
  Choose("Shift-JIS");
  view.SetDumpPath("/dumps/b.bin");
  EXPECT_EQ(view.ShownTextCodec(), nullptr);  // nothing chosen for b
  LoadTable();
  view.SetDumpPath("/dumps/a.bin");
  EXPECT_EQ(view.CharacterCellTexts(0, 1), Cells{"日"});

  // Another view, as the next run of the program has, finds b's table; once the file is gone,
  // it says so and shows the default.
  const auto restoredIn = [this](const std::string& dump) {
    HexCursorState otherCursor;
    TQorHex other(otherCursor, instructionWindow);
    other.SetDumpPath(dump);
    return other.Commands().TextCommands().Chosen();
  };
  const std::string table = folder.path().toStdString() + "/jogo.tbl";
  EXPECT_EQ(restoredIn("/dumps/b.bin"), TextChoice::OfTable(table));
  EXPECT_TRUE(prompts.messages.empty());
  std::filesystem::remove(table);
  EXPECT_EQ(restoredIn("/dumps/b.bin"), TextChoice{});
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Warning);

  // The default forgets a's choice.
  Choose("Tabela padrão (Windows-1252)");
  view.SetDumpPath("/dumps/b.bin");
  view.SetDumpPath("/dumps/a.bin");
  EXPECT_EQ(view.ShownTextCodec(), nullptr);
}

TEST_F(HexViewTextTest, BadTableLinesAreNamedAndTheRestLoads) {
  Load(Bytes{0x10, 0x11});
  LoadTable("10=a\nzz=b\n11=\n");
  ASSERT_EQ(prompts.messages.size(), 1u);
  const std::string& text = prompts.messages[0].shownText;
  EXPECT_NE(text.find("linha 2"), std::string::npos) << text;
  EXPECT_NE(text.find("linha 3"), std::string::npos) << text;
  EXPECT_EQ(view.CharacterCellTexts(0, 2), (Cells{"a", "."}));

  // A file that cannot be read is an error and leaves the table shown.
  prompts.openAnswers.push_back(folder.path().toStdString() + "/nenhuma.tbl");
  Choose("Tabela de caracteres...");
  EXPECT_EQ(prompts.messages.back().icon, MessageIcon::Error);
  EXPECT_EQ(view.CharacterCellTexts(0, 1), Cells{"a"});
}

// "the", a line break, "cab", an end token, "ace".
const Bytes GameText = {0x80, 0x14, 0xFE, 0x12, 0x10, 0x11, 0xFF, 0x10, 0x12, 0x14};

TEST_F(HexViewTextTest, TheTextWindowListsFromTheCursorAndFollowsIt) {
  Load(GameText);
  LoadTable();
  view.GotoOffset(1);
  Press(Qt::Key_T, Qt::ControlModifier);
  TextWindow& window = view.Texts();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.Lines->toPlainText(),
            QStringLiteral("00000001  e\n00000003  cab[FF]\n00000007  ace"));

  // A double-click on the b of cab puts the view's cursor on it, and the window follows.
  QTextCursor b(window.Lines->document()->findBlockByNumber(1));
  b.setPosition(b.position() + 12);
  QTest::mouseDClick(window.Lines->viewport(), Qt::LeftButton, Qt::NoModifier,
                     window.Lines->cursorRect(b).center() + QPoint(2, 0));
  EXPECT_EQ(view.CursorOffset(), 5);
  EXPECT_EQ(window.Lines->toPlainText(), QStringLiteral("00000005  b[FF]\n00000007  ace"));

  // An edit shows at once.
  cursorState.InTextColumn = false;
  Type("10");
  view.GotoOffset(5);
  EXPECT_EQ(window.Lines->toPlainText(), QStringLiteral("00000005  a[FF]\n00000007  ace"));
  // So does another choice: the default reads Windows-1252, control characters unknown.
  Choose("Tabela padrão (Windows-1252)");
  EXPECT_EQ(window.Lines->toPlainText(), QStringLiteral("00000005  [10]ÿ[10][12][14]"));
}

TEST_F(HexViewTextTest, CtrlFFindsTextThroughTheTableInEachWriting) {
  Bytes data(32, 0x00);
  const Bytes pairAndLetter = {0x80, 0x14};
  const Bytes letters = {0x16, 0x15, 0x14};
  std::copy(pairAndLetter.begin(), pairAndLetter.end(), data.begin() + 5);
  std::copy(letters.begin(), letters.end(), data.begin() + 20);
  Load(data);
  LoadTable();
  prompts.textAnswers = {TextInputAnswer{"\"the\"", false}};
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(prompts.textInputs.back().utf8);
  EXPECT_TRUE(prompts.textInputs.back().checkBox.empty());  // case is the table's
  EXPECT_EQ(view.CursorOffset(), 5);
  Press(Qt::Key_F3);
  EXPECT_EQ(view.CursorOffset(), 20);
  Press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(view.CursorOffset(), 5);
  EXPECT_EQ(prompts.beeps, 0);

  // Text the table cannot write brings the dialog back; bytes are still bytes.
  prompts.textAnswers = {TextInputAnswer{"\"xyz\"", false}, TextInputAnswer{"16 15", false}};
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(prompts.textInputs.back().message.empty());
  EXPECT_EQ(prompts.textInputs.back().text, "\"xyz\"");
  EXPECT_EQ(view.CursorOffset(), 20);
}

// Hello World in a made-up font: lower case from 0x30, upper case from 0x0A, space 0x60.
Bytes MadeUpText(const std::string& text) {
  Bytes bytes;
  for (const char c : text) {
    bytes.push_back(c == ' ' ? 0x60 : c >= 'a' ? 0x30 + (c - 'a') : 0x0A + (c - 'A'));
  }
  return bytes;
}

TEST_F(HexViewTextTest, RelativeSearchSavesTheTableItImpliesAndLoadsIt) {
  Bytes data(0x40, 0x00);
  const Bytes planted = MadeUpText("Hello World");
  std::copy(planted.begin(), planted.end(), data.begin() + 0x21);
  Load(data);
  Choose("Busca relativa...");
  RelativeSearchWindow& window = TextCommands().RelativeSearch();
  ASSERT_TRUE(window.isVisible());
  window.Search("Hello World");
  ASSERT_EQ(window.Hits().size(), 1u);
  EXPECT_EQ(window.Hits()[0].offset, 0x21);
  EXPECT_EQ(window.HitList->topLevelItem(0)->text(0), QStringLiteral("00000021"));
  window.GoToHit(0);
  EXPECT_EQ(view.CursorOffset(), 0x21);

  const std::string saved = folder.path().toStdString() + "/relativa.tbl";
  prompts.saveAnswers.push_back(saved);
  window.SaveTable(0);
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(TextCommands().Chosen(), TextChoice::OfTable(saved));
  EXPECT_EQ(view.CharacterCellTexts(0x21, 11),
            (Cells{"H", "e", "l", "l", "o", " ", "W", "o", "r", "l", "d"}));
  // Find and the text window read through the table at once.
  view.GotoOffset(0);
  prompts.textAnswers = {TextInputAnswer{"\"World\"", false}};
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x27);
  Press(Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(view.Texts().Lines->toPlainText().startsWith(QStringLiteral("00000027  World")));

  window.Search("Hi");  // one letter of each case: nothing to measure
  EXPECT_TRUE(window.Hits().empty());
  EXPECT_FALSE(window.Status->text().isEmpty());
}

}  // namespace
