// Go to, find, the listing request and the context menu through the widget: the shortcuts, the
// dialogs answered by ScriptedPrompts, the beeps and where the cursor ends. The number forms and
// the scan themselves are OffsetTextTest's and HexSearchTest's.
#include <QContextMenuEvent>
#include <QMenu>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HexViewFixture.h"
#include "InspetorWindow.h"
#include "TextEncoding.h"

namespace {

std::optional<TextInputAnswer> Answer(const std::string& text, bool checked = false) {
  return TextInputAnswer{Utf8ToWindows1252(text), checked};
}

// Pressing Ctrl or Shift before the command's key is a key down of its own, which paints.
std::size_t ModifierPaints(Qt::KeyboardModifiers modifiers) {
  return (modifiers.testFlag(Qt::ControlModifier) ? 1 : 0) +
         (modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0);
}

// The cursor is on the screen: its row lies within the sixteen shown.
void ExpectCursorInView(const TQorHex& view) {
  const std::int64_t fromTop = view.CursorOffset() - std::int64_t{view.TopRow} * 16;
  EXPECT_GE(fromTop, 0);
  EXPECT_LT(fromTop, 256);
}

// ---- Go to ----

struct GoToCase {
  const char* name;
  std::vector<std::optional<TextInputAnswer>> answers;
  std::int64_t offset;  // where the cursor ends; it starts on 0x100 of 0x2000 bytes
  int beeps;
};

void PrintTo(const GoToCase& c, std::ostream* os) {
  *os << c.name;
}

class HexViewGoToTest : public HexViewTest, public ::testing::WithParamInterface<GoToCase> {};

TEST_P(HexViewGoToTest, MovesTheCursorByTheGotoOffsetRules) {
  const GoToCase& c = GetParam();
  Load(0x2000);
  view.GotoOffset(0x100);
  const std::size_t reportsBefore = reports.size();
  prompts.textAnswers.assign(c.answers.begin(), c.answers.end());
  Press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), c.offset);
  EXPECT_EQ(view.CurrentOffset, c.offset);
  EXPECT_EQ(prompts.beeps, c.beeps);
  // One report for a move, none otherwise.
  EXPECT_EQ(reports.size(),
            reportsBefore + ModifierPaints(Qt::ControlModifier) + (c.offset != 0x100 ? 1 : 0));
  ExpectCursorInView(view);
  EXPECT_TRUE(prompts.textAnswers.empty());  // every answer was asked for
  ASSERT_FALSE(prompts.textInputs.empty());
  EXPECT_EQ(prompts.textInputs[0].text, "00000100");  // the dialog proposes the cursor offset
  EXPECT_TRUE(prompts.textInputs[0].message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HexViewGoToTest,
    ::testing::Values(GoToCase{"BareHex", {Answer("1A2B")}, 0x1A2B, 0},
                      GoToCase{"ZeroXPrefix", {Answer("0x1A2B")}, 0x1A2B, 0},
                      GoToCase{"DollarPrefix", {Answer("$1a2b")}, 0x1A2B, 0},
                      GoToCase{"HashIsDecimal", {Answer("#6699")}, 0x1A2B, 0},
                      GoToCase{"SameScreen", {Answer("1F0")}, 0x1F0, 0},
                      GoToCase{"FirstByte", {Answer("0")}, 0, 0},
                      GoToCase{"LastByte", {Answer("1FFF")}, 0x1FFF, 0},
                      GoToCase{"AppendPosition", {Answer("2000")}, 0x2000, 0},
                      GoToCase{"PastTheEndBeeps", {Answer("2001")}, 0x100, 1},
                      GoToCase{"FarPastTheEndBeeps", {Answer("FFFFFFFFFFFFFFFFFF")}, 0x100, 1},
                      GoToCase{"Cancelled", {std::nullopt}, 0x100, 0},
                      GoToCase{"BadTextAsksAgain", {Answer("1G"), Answer("#16")}, 16, 0},
                      GoToCase{"BadTextThenCancel", {Answer("zz"), std::nullopt}, 0x100, 0}),
    [](const ::testing::TestParamInfo<GoToCase>& testCase) { return testCase.param.name; });

TEST_F(HexViewTest, GoToShowsTheRefusedTextAgainWithAWord) {
  Load(64);
  prompts.textAnswers = {Answer("12 34"), std::nullopt};
  Press(Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(prompts.textInputs.size(), 2u);
  EXPECT_EQ(prompts.textInputs[1].text, "12 34");
  EXPECT_FALSE(prompts.textInputs[1].message.empty());
  EXPECT_EQ(prompts.textInputs[1].title, prompts.textInputs[0].title);
}

// ---- Find ----

// 0x300 bytes of 0x11 with 4E 75 across the end of row 0, across the end of the first screen and
// on the third; "Tavo" on the second screen; the last byte 4E, a match cut by the append position.
std::vector<std::uint8_t> FindData() {
  std::vector<std::uint8_t> data(0x300, 0x11);
  for (const std::size_t offset : {0x0F, 0xFF, 0x2A0}) {
    data[offset] = 0x4E;
    data[offset + 1] = 0x75;
  }
  const std::string tavo = "Tavo";
  std::copy(tavo.begin(), tavo.end(), data.begin() + 0x150);
  data.back() = 0x4E;
  return data;
}

struct FindStep {
  QKeyCombination keys;
  std::int64_t offset;  // where the cursor is after the keys
  int beeps;            // beeps so far
};

constexpr QKeyCombination CtrlF = Qt::CTRL | Qt::Key_F;
constexpr QKeyCombination F3 = QKeyCombination(Qt::Key_F3);
constexpr QKeyCombination ShiftF3 = Qt::SHIFT | Qt::Key_F3;

struct FindCase {
  const char* name;
  std::vector<std::optional<TextInputAnswer>> answers;
  std::int64_t start;
  std::vector<FindStep> steps;
  std::size_t notFound;  // boxes saying nothing matched
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class HexViewFindTest : public HexViewTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(HexViewFindTest, PutsTheCursorOnTheMatch) {
  const FindCase& c = GetParam();
  Load(FindData());
  view.GotoOffset(static_cast<std::int32_t>(c.start));
  prompts.textAnswers.assign(c.answers.begin(), c.answers.end());
  for (const FindStep& step : c.steps) {
    const std::size_t reportsBefore = reports.size();
    QTest::keyClick(&view, step.keys.key(), step.keys.keyboardModifiers());
    EXPECT_EQ(view.CursorOffset(), step.offset);
    EXPECT_EQ(prompts.beeps, step.beeps) << step.offset;
    EXPECT_LE(reports.size(), reportsBefore + ModifierPaints(step.keys.keyboardModifiers()) + 1);
    ExpectCursorInView(view);
  }
  EXPECT_EQ(prompts.messages.size(), c.notFound);
  EXPECT_EQ(Contents(), FindData());
  EXPECT_TRUE(prompts.textAnswers.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Searches, HexViewFindTest,
    ::testing::Values(
        FindCase{"HexFromTheCursor", {Answer("4E 75")}, 0, {{CtrlF, 0x0F, 0}}, 0},
        FindCase{"AMatchAtTheCursorIsFound", {Answer("4E 75")}, 0xFF, {{CtrlF, 0xFF, 0}}, 0},
        // Across a row, then a screen; the last byte's 4E is passed over and the search wraps.
        FindCase{"NextAcrossARowAndAPage",
                 {Answer("4e75")},
                 0,
                 {{CtrlF, 0x0F, 0}, {F3, 0xFF, 0}, {F3, 0x2A0, 0}, {F3, 0x0F, 1}},
                 0},
        FindCase{"PreviousAcrossAPageAndARow",
                 {Answer("4E 75")},
                 0x2A0,
                 {{CtrlF, 0x2A0, 0}, {ShiftF3, 0xFF, 0}, {ShiftF3, 0x0F, 0}, {ShiftF3, 0x2A0, 1}},
                 0},
        FindCase{"FromTheAppendPositionWraps", {Answer("4E 75")}, 0x300, {{CtrlF, 0x0F, 1}}, 0},
        FindCase{"Wildcard", {Answer("?? 75 11")}, 0x10, {{CtrlF, 0xFF, 0}}, 0},
        FindCase{"Text", {Answer("\"Tavo\"")}, 0, {{CtrlF, 0x150, 0}}, 0},
        FindCase{"TextWithoutRegardToCase", {Answer("\"tAVO\"", true)}, 0, {{CtrlF, 0x150, 0}}, 0},
        FindCase{"TextInAnotherCaseIsNotFound", {Answer("\"tAVO\"")}, 0, {{CtrlF, 0, 1}}, 1},
        FindCase{"NotFound", {Answer("4E 76")}, 0x20, {{CtrlF, 0x20, 1}, {F3, 0x20, 2}}, 2},
        FindCase{"BadTextAsksAgain", {Answer("4G"), Answer("\"Tavo\"")}, 0, {{CtrlF, 0x150, 0}}, 0},
        FindCase{"Cancelled", {std::nullopt}, 0x20, {{CtrlF, 0x20, 0}, {F3, 0x20, 0}}, 0},
        FindCase{"F3WithoutASearchAsks", {Answer("4E 75")}, 0x10, {{F3, 0xFF, 0}}, 0}),
    [](const ::testing::TestParamInfo<FindCase>& testCase) { return testCase.param.name; });

TEST_F(HexViewTest, FindKeepsTheLastSearchAndSaysWhatWasNotFound) {
  Load(FindData());
  prompts.textAnswers = {Answer("\"tavo\"", true), Answer("4G"), std::nullopt,
                         Answer("\"ninguém\"")};
  Press(Qt::Key_F, Qt::ControlModifier);
  Press(Qt::Key_F, Qt::ControlModifier);  // refused, then cancelled
  ASSERT_EQ(prompts.textInputs.size(), 3u);
  EXPECT_EQ(prompts.textInputs[1].text, "\"tavo\"");
  EXPECT_TRUE(prompts.textInputs[1].checked);
  EXPECT_FALSE(prompts.textInputs[2].message.empty());
  EXPECT_EQ(prompts.textInputs[2].text, "4G");
  Press(Qt::Key_F3);  // the search kept is the last one accepted
  EXPECT_EQ(view.CursorOffset(), 0x150);
  EXPECT_EQ(prompts.beeps, 1);  // found again by wrapping around

  Press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].text.find(Utf8ToWindows1252("\"ninguém\"")), std::string::npos);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Information);
}

// ---- The shortcuts and the character column ----

TEST_F(HexViewTest, CommandKeysTypeNothingWhileOtherControlKeysStillDo) {
  Load(std::vector<std::uint8_t>(8, 0x00));
  cursorState.InTextColumn = true;
  int listings = 0;
  view.OnListing = [&listings](QObject*) { ++listings; };
  for (const Qt::Key key : {Qt::Key_G, Qt::Key_F, Qt::Key_L}) {
    Press(key, Qt::ControlModifier);
  }
  EXPECT_EQ(prompts.textInputs.size(), 2u);  // go to and find, both cancelled
  EXPECT_EQ(listings, 1);
  EXPECT_EQ(Contents(), std::vector<std::uint8_t>(8, 0x00));
  EXPECT_EQ(view.CursorOffset(), 0);
  // Sent straight to the view, as when its window is not the active one and no shortcut matches.
  for (const Qt::Key key : {Qt::Key_G, Qt::Key_F, Qt::Key_L}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(&view, &press);
  }
  EXPECT_EQ(prompts.textInputs.size(), 4u);
  EXPECT_EQ(listings, 2);
  EXPECT_EQ(Contents(), std::vector<std::uint8_t>(8, 0x00));
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);  // no command: still code 7
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{0x01, 0x07, 0, 0, 0, 0, 0, 0}));
}

// A command that fails ends there, and its error's message reaches the error box as it stands:
// a path names its letters beyond ASCII as the file system spells them.
TEST_F(HexViewTest, ACommandsFailureShowsItsMessageInAnErrorBox) {
  const std::string message = "/tmp/c\u00F3digo-\u00E7.bin: No such file or directory";
  view.OnListing = [&message](QObject*) { throw std::runtime_error(message); };
  Press(Qt::Key_L, Qt::ControlModifier);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(prompts.messages[0].shownText, message);
}

TEST_F(HexViewTest, TheToolTipNamesTheShortcuts) {
  const QString tip = view.toolTip();
  for (const char* keys : {"Ctrl+G", "Ctrl+F", "F3", "Shift+F3", "Ctrl+L", "Ctrl+D"}) {
    EXPECT_TRUE(tip.contains(QString::fromLatin1(keys))) << keys;
  }
}

// ---- The context menu ----

class HexViewMenuTest : public HexViewTest {
 protected:
  // Opens the menu as a right click does and gives the entry with the caption, if any.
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
    for (QAction* action : menu->actions()) {
      if (action->text() == QString::fromUtf8(caption)) {
        return action;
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
};

TEST_F(HexViewMenuTest, TheRightButtonLeavesTheCursorWhereItIs) {
  Load(64);
  cursorState.CursorRow = 1;
  cursorState.CursorColumn = 1;
  const std::size_t reportsBefore = reports.size();
  int downs = 0;
  view.OnMouseDown = [&downs](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    ++downs;
  };
  QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(100, 40));
  EXPECT_EQ(view.CursorOffset(), 17);
  EXPECT_EQ(reports.size(), reportsBefore);
  EXPECT_EQ(downs, 1);  // the event still fires
}

TEST_F(HexViewMenuTest, OffersTheCommands) {
  Load(64);  // byte i holds i
  prompts.textAnswers = {Answer("20"), Answer("0F")};
  Choose("Ir para...");
  EXPECT_EQ(view.CursorOffset(), 0x20);
  Choose("Localizar...");
  EXPECT_EQ(view.CursorOffset(), 0x0F);
  Choose("Localizar próxima");
  EXPECT_EQ(view.CursorOffset(), 0x0F);
  EXPECT_EQ(prompts.beeps, 2);  // both found by wrapping around
  int listings = 0;
  view.OnListing = [&listings](QObject*) { ++listings; };
  Choose("Listagem");
  EXPECT_EQ(listings, 1);
}

TEST_F(HexViewMenuTest, OffersTheEditingCommands) {
  Load(std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_FALSE(MenuEntry("Desfazer")->isEnabled());  // nothing to undo yet
  Type("AB");
  Choose("Desfazer digitação");  // the entry names the step
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{1, 2, 3}));
  Choose("Refazer digitação");
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{0xAB, 2, 3}));
  Choose("Copiar");  // the byte at the cursor, offset 1
  Choose("Colar");
  EXPECT_EQ(Contents(), (std::vector<std::uint8_t>{0xAB, 2, 3}));
  EXPECT_EQ(view.CursorOffset(), 2);
  Choose("Inspetor");
  EXPECT_TRUE(view.Inspector().isVisible());
}

// The decoder chosen in the menu is the one Ctrl+D steps with: 00 00 is a four-byte 68000
// instruction and a one-byte Z80 one.
TEST_F(HexViewMenuTest, TheDecoderChoiceReachesCtrlD) {
  Load(std::vector<std::uint8_t>(0x40, 0x00));
  view.GotoOffset(0x20);
  EXPECT_TRUE(MenuEntry("Decodificar como 68000")->isChecked());
  Choose("Decodificar como Z80");
  EXPECT_EQ(view.DebugMode(), dmZ80);
  EXPECT_TRUE(MenuEntry("Decodificar como Z80")->isChecked());
  EXPECT_FALSE(MenuEntry("Decodificar como 68000")->isChecked());
  Press(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x21);
  Choose("Decodificar como 68000");
  EXPECT_EQ(view.DebugMode(), dm68K);
  Press(Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x25);
}

}  // namespace
