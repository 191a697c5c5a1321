// The listing window as the main window wires it to the hex view: Ctrl+L opens it on the
// cursor, its lines are md4fw disasm's, a double-click moves the view's cursor, its header shows
// the live position report, and it follows other data and another decoder.
#include "ListingWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <memory>
#include <string>
#include <vector>

#include "QorHex.h"
#include "ScriptedPrompts.h"
#include "U_Dizavaz_Idu_Zored.h"

namespace {

// Qt's toStdString yields UTF-8, so the expected texts below that hold accented letters are
// written as UTF-8 too.
std::string Text(const QString& text) {
  return text.toStdString();
}

// A line of md4fw disasm: offset, the bytes in a column as wide as the processor's longest
// instruction, the text.
std::string Line(const std::string& offset, const std::string& bytes, std::size_t column,
                 const std::string& text) {
  // Pads the bytes out to the column, so bytes must be no longer than column. For "4E 75" in the
  // 68000 column: 29 − 5 = 24 spaces, then the two before the text.
  return offset + "  " + bytes + std::string(column - bytes.size(), ' ') + "  " + text;
}

// Ten bytes written as two hex digits with one space between them take 10 × 3 − 1 = 29 characters.
constexpr std::size_t Column68K = 29;
// Four bytes written the same way take 4 × 3 − 1 = 11 characters.
constexpr std::size_t ColumnZ80 = 11;

class ListingWindowTest : public testing::Test {
 protected:
  // Shows and activates the window and focuses the hex view before each test, because the key
  // clicks below go to the view.
  ListingWindowTest() {
    view().BlinkTimer.stop();  // the tests paint on purpose
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    view().setFocus();
  }

  TQorHex& view() { return *form.QorHex1; }
  ListingWindow& listing() { return *form.Listing; }

  // Shows size zero bytes with the given bytes at an offset, as loading a file does, and puts
  // the cursor there.
  void Show(std::size_t size, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    // The dump is zero-filled, so whatever a decoder reads past the given bytes is zeros. The copy
    // does not check bounds, so offset plus bytes.size() must not exceed size.
    std::vector<std::uint8_t> data(size, 0);
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(offset));
    // The stream is replaced and the view reset before GotoOffset, so the cursor is placed against
    // the new data.
    view().FStream()->Clear();
    view().FStream()->Write(data.data(), data.size());
    view().ResetView();
    view().GotoOffset(static_cast<std::int32_t>(offset));
  }

  // The shortcut goes to the focused hex view, as a user's key press would.
  void OpenListing() { QTest::keyClick(&view(), Qt::Key_L, Qt::ControlModifier); }

  std::vector<std::string> Lines() const {
    // Splits on newlines. The counts checked against InstructionCount hold only while the text has
    // no trailing newline, which would add an empty last element.
    const QStringList lines = form.Listing->Lines->toPlainText().split(QLatin1Char('\n'));
    std::vector<std::string> result;
    for (const QString& line : lines) {
      result.push_back(Text(line));
    }
    return result;
  }

  // The listing window's header label, where the position report appears once the window has been
  // opened.
  std::string Header() { return Text(listing().Header->text()); }

  // Declared before form, so it is built before the window and destroyed after it.
  ScriptedPrompts prompts;
  TForm1 form;
};

// Twelve bytes that the cases read as rts, a bad opcode, a bra.s to itself and a six-byte jsr: 2 +
// 2 + 2 + 6 bytes, filling 0x10 to 0x1B.
const std::vector<std::uint8_t> Code68K = {0x4E, 0x75, 0xA0, 0x00, 0x60, 0xFE,
                                           0x4E, 0xB9, 0x00, 0x00, 0x12, 0x34};
// Seven bytes that the Z80 case reads as nop, a four-byte bit test and a jr to itself: 1 + 4 + 2.
const std::vector<std::uint8_t> CodeZ80 = {0x00, 0xDD, 0xCB, 0x05, 0x46, 0x18, 0xFE};

// One decoder scenario. firstLines is checked as a prefix of the listing, while lineCount is the
// whole number of lines expected.
struct ListingCase {
  const char* name;
  TDebugMode mode;
  std::size_t size;
  std::vector<std::uint8_t> code;  // at 0x10, where the cursor stands
  std::vector<std::string> firstLines;
  std::size_t lineCount;
  const char* title;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const ListingCase& c, std::ostream* os) {
  *os << c.name;
}

class ListingLinesTest : public ListingWindowTest,
                         public testing::WithParamInterface<ListingCase> {};

TEST_P(ListingLinesTest, ListsFromTheCursorAsMd4fwDisasmWrites) {
  const ListingCase& c = GetParam();
  view().SetDebugMode(c.mode);
  Show(c.size, 0x10, c.code);
  // The listing stays hidden until Ctrl+L. It then opens as its own read-only window that is not
  // modal.
  EXPECT_FALSE(listing().isVisible());
  OpenListing();
  ASSERT_TRUE(listing().isVisible());
  EXPECT_TRUE(listing().isWindow());
  EXPECT_FALSE(listing().isModal());
  EXPECT_TRUE(listing().Lines->isReadOnly());
  EXPECT_EQ(Text(listing().windowTitle()), c.title);
  const auto lines = Lines();
  // Checked first so that the prefix slice below cannot run past the end of lines.
  ASSERT_GE(lines.size(), c.firstLines.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.firstLines.size()),
            c.firstLines);
  EXPECT_EQ(lines.size(), c.lineCount);
  // LineOffsets holds one offset per listed line, so its size matches the line count.
  EXPECT_EQ(listing().LineOffsets().size(), c.lineCount);
  EXPECT_EQ(listing().ListedFrom(), 0x10);
  // rfind with start position 0 can match only at the beginning, so this checks that the header
  // starts with the cursor's offset.
  EXPECT_EQ(Header().rfind("Offset: 00000010", 0), 0u) << Header();
}

// The generator at the end turns each case's name into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Decoders, ListingLinesTest,
    testing::Values(
        ListingCase{"M68000",
                    dm68K,
                    0x4000,
                    Code68K,
                    {Line("00000010", "4E 75", Column68K, "rts"),
                     Line("00000012", "A0 00", Column68K, "bad opcode"),
                     Line("00000014", "60 FE", Column68K, "bra.s   Offset_0x000014"),
                     Line("00000016", "4E B9 00 00 12 34", Column68K, "jsr     (Offset_0x001234)"),
                     Line("0000001C", "00 00 00 00", Column68K, "ori.b   #$00, D0")},
                    ListingWindow::InstructionCount,
                    "Listagem - 68000"},
        ListingCase{"Z80",
                    dmZ80,
                    0x4000,
                    CodeZ80,
                    {Line("00000010", "00", ColumnZ80, "nop"),
                     Line("00000011", "DD CB 05 46", ColumnZ80, "bit     0, (IX+005h)"),
                     Line("00000015", "18 FE", ColumnZ80, "jr      z80_0015h")},
                    ListingWindow::InstructionCount,
                    "Listagem - Z80"},
        // Fewer instructions than the listing holds: it stops at the end of the data, and the last
        // one, cut short, decodes zeros past the end.
        ListingCase{"EndOfTheData",
                    dm68K,
                    0x1E,
                    Code68K,
                    {Line("00000010", "4E 75", Column68K, "rts"),
                     Line("00000012", "A0 00", Column68K, "bad opcode"),
                     Line("00000014", "60 FE", Column68K, "bra.s   Offset_0x000014"),
                     Line("00000016", "4E B9 00 00 12 34", Column68K, "jsr     (Offset_0x001234)"),
                     Line("0000001C", "00 00", Column68K, "ori.b   #$00, D0")},
                    5,
                    "Listagem - 68000"}),
    [](const testing::TestParamInfo<ListingCase>& testCase) { return testCase.param.name; });

TEST_F(ListingWindowTest, ADoubleClickPutsTheViewsCursorOnTheInstruction) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  QPlainTextEdit* lines = listing().Lines;
  // Block 3 is the fourth line, the jsr at 0x16.
  const QTextBlock block = lines->document()->findBlockByNumber(3);
  // Takes the centre of the cursor rectangle at the start of the block and moves it 40 pixels
  // right, so the click lands on the line's text.
  const QPoint place = lines->cursorRect(QTextCursor(block)).center() + QPoint(40, 0);
  QTest::mouseDClick(lines->viewport(), Qt::LeftButton, {}, place);
  // The view's cursor moves to the clicked instruction's offset, the header follows it, and the
  // whole line ends up selected.
  EXPECT_EQ(view().CursorOffset(), 0x16);
  EXPECT_EQ(Header().rfind("Offset: 00000016", 0), 0u) << Header();
  EXPECT_EQ(Text(lines->textCursor().selectedText()),
            Line("00000016", "4E B9 00 00 12 34", Column68K, "jsr     (Offset_0x001234)"));
}

TEST_F(ListingWindowTest, TheHeaderFollowsTheCursorAsKeysMoveIt) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  // One Right from 0x10 puts the cursor on 0x11, where the word read is 75 A0, spanning the rts
  // and the bad opcode.
  QTest::keyClick(&view(), Qt::Key_Right);
  EXPECT_EQ(Header(),
            "Offset: 00000011   Valor: 75A0   Binário: 0111010110100000   Endereço: 00000000\n"
            "Instrução: moveq   #$FFFFFFA0, D2");
  QTest::keyClick(&view(), Qt::Key_Right);
  QTest::keyClick(&view(), Qt::Key_Right);
  // Three more presses give 0x11 + 3 = 0x14, the bra.s, whose target the report shows as the
  // address.
  QTest::keyClick(&view(), Qt::Key_Right);
  EXPECT_EQ(Header(),
            "Offset: 00000014   Valor: 60FE   Binário: 0110000011111110   Endereço: 00000014\n"
            "Instrução: bra.s   Offset_0x000014");
  EXPECT_EQ(listing().ListedFrom(), 0x10);  // the lines stay until asked
}

TEST_F(ListingWindowTest, TheHeaderGivesTheSelectionsStartEndAndLength) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  // Shift+Right three times from 0x10 reaches 0x13, a selection of 0x13 − 0x10 + 1 = 4 bytes.
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
  }
  EXPECT_EQ(Header(),
            "Offset: 00000013   Valor: 0060   Binário: 0000000001100000   Endereço: 00000000\n"
            "Instrução: ori.w   #$FE4E, -(A0)\n"
            "Seleção: 00000010 a 00000013 (4 bytes)");
  // A plain Left drops the selection, and the selection line leaves the header with it.
  QTest::keyClick(&view(), Qt::Key_Left);
  EXPECT_EQ(Header().find("Sele"), std::string::npos);
}

TEST_F(ListingWindowTest, WhileClosedTheReportIsNotShownNorTheDataListed) {
  Show(0x4000, 0x10, Code68K);
  QTest::keyClick(&view(), Qt::Key_Right);
  // Before the window first opens, the report stays empty and nothing is listed.
  EXPECT_EQ(Header(), "");
  EXPECT_TRUE(listing().LineOffsets().empty());
  OpenListing();
  // Once the window is closed again, neither the header nor the listing may change.
  listing().close();
  const std::string header = Header();
  // New data and a new cursor arrive while the window is closed.
  Show(0x100, 0x20, Code68K);
  QApplication::processEvents();
  EXPECT_EQ(Header(), header);
  // The listing still starts at the offset it had when the window opened: the Right above had
  // moved the cursor from 0x10 to 0x11.
  EXPECT_EQ(listing().ListedFrom(), 0x11);
}

TEST_F(ListingWindowTest, FollowsOtherDataAndAnotherDecoder) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  // Writes new data straight to the stream without Show, so no GotoOffset follows the reset.
  view().FStream()->Clear();
  view().FStream()->Write(CodeZ80.data(), CodeZ80.size());
  view().ResetView();
  QApplication::processEvents();
  // The listing starts again at offset 0 of the new data.
  EXPECT_EQ(listing().ListedFrom(), 0);
  // The 68000 decoder is still chosen, so the Z80 bytes go through it in the 29-wide column.
  EXPECT_EQ(Lines().front(), Line("00000000", "00 DD", Column68K, "Unknow Opcode"));

  view().SetDebugMode(dmZ80);  // as the context menu sets it
  // A paint and the event loop run before the title and the lines are checked against the Z80
  // decoder.
  view().Paint();
  QApplication::processEvents();
  EXPECT_EQ(Text(listing().windowTitle()), "Listagem - Z80");
  EXPECT_EQ(Lines().front(), Line("00000000", "00", ColumnZ80, "nop"));
}

TEST_F(ListingWindowTest, TheButtonListsAgainFromTheCursor) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  // Moving the cursor alone leaves the lines as they were. The button lists again from the new
  // cursor.
  view().GotoOffset(0x14);
  listing().RefreshButton->click();
  EXPECT_EQ(listing().ListedFrom(), 0x14);
  EXPECT_EQ(Lines().front(), Line("00000014", "60 FE", Column68K, "bra.s   Offset_0x000014"));
}

// The listing decodes two thousand instructions between the last paint and a Ctrl+D: the step
// still goes over the instruction at the cursor.
TEST_F(ListingWindowTest, CtrlDStillStepsOverTheInstructionAtTheCursor) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  view().GotoOffset(0x16);
  listing().RefreshButton->click();
  // Ctrl+D as a character is ASCII control code 4.
  char ctrlD = 4;
  view().KeyPress(ctrlD);
  // The step goes over the six-byte jsr at 0x16 and lands on 0x1C.
  EXPECT_EQ(view().CursorOffset(), 0x16 + 6);
}

TEST_F(ListingWindowTest, LinesCanBeSelectedAndCopied) {
  Show(0x4000, 0x10, Code68K);
  OpenListing();
  const auto flags = listing().Lines->textInteractionFlags();
  EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
  EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByKeyboard));
  // The lines use the system's fixed-pitch font, so the bytes column stays aligned.
  EXPECT_EQ(listing().Lines->font().family(),
            QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

}  // namespace
