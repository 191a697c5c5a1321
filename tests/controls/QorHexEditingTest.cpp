// Editing through the widget as hex editors do: selecting with Shift and the mouse, copy and
// paste through the clipboard, undo and redo, their keys taken before they become characters,
// and the data inspector. The arithmetic behind them is HexSelectionTest's,
// HexClipboardTextTest's, HexEditCommandTest's and InspetorValuesTest's.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <string>

#include "HexViewFixture.h"
#include "InspetorWindow.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives a point four pixels inside a hex cell: the hex cells start at x 78 and are 18 pixels wide,
// and rows are 17 high. For example, HexCell(0, 5) is (78 + 90 + 4, 4) = (172, 4).
QPoint HexCell(int row, int column) {
  return QPoint(78 + 18 * column + 4, 17 * row + 4);
}
// The character column starts at x 370 with cells 10 pixels wide, so TextCell(1, 2) is (394, 21),
// which is the byte at offset 18.
QPoint TextCell(int row, int column) {
  return QPoint(370 + 10 * column + 4, 17 * row + 4);
}

std::string Clipboard() {
  return QGuiApplication::clipboard()->text().toStdString();
}
void SetClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// Finds the inspector row by its exact name, and gives InspectorRows.size() when no name matches.
std::size_t RowIndex(const std::string& name) {
  for (std::size_t i = 0; i < InspectorRows.size(); ++i) {
    if (name == InspectorRows[i].name) {
      return i;
    }
  }
  return InspectorRows.size();
}

class HexViewEditingTest : public HexViewTest {
 protected:
  void Click(const QPoint& point, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(&view, Qt::LeftButton, modifiers, point);
  }
  // A move with the left button held, as a drag makes.
  void DragTo(const QPoint& point) {
    // During a drag Qt reports the event's own button as NoButton and the held buttons as
    // LeftButton. Only the move is sent, so the caller must press and release itself.
    QMouseEvent move(QEvent::MouseMove, point, view.mapToGlobal(point), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
  }
  // Each Shift+Right extends the selection by one byte. From column 5, three presses select 5
  // through 8, both ends included.
  void ShiftRight(int times) {
    for (int i = 0; i < times; ++i) {
      Press(Qt::Key_Right, Qt::ShiftModifier);
    }
  }
  QLineEdit& InspectorRow(const std::string& name) {
    return *view.Inspector().Values[RowIndex(name)];
  }
};

// ---- Selection ----

TEST_F(HexViewEditingTest, ShiftRightSelectsInBothColumnsAndTheReportGivesTheRange) {
  Load(64);
  Click(HexCell(0, 5));
  ShiftRight(3);
  // The range includes its end, so {5, 8} is the four bytes the report's SelectionLength gives.
  EXPECT_EQ(view.SelectedRange(), (ByteRange{5, 8}));
  // Columns 4 and 9 check that the highlight stops at both edges of the range, in the hex and the
  // character columns alike.
  for (int column = 4; column <= 9; ++column) {
    const bool selected = column >= 5 && column <= 8;
    EXPECT_EQ(AreaHasColor(view.BackBuffer, HexCellArea(0, column), clHighlight), selected)
        << column;
    EXPECT_EQ(AreaHasColor(view.BackBuffer, TextCellArea(0, column), clHighlight), selected)
        << column;
  }
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().SelectionStart, 5);
  EXPECT_EQ(reports.back().SelectionEnd, 8);
  EXPECT_EQ(reports.back().SelectionLength, 4);

  Press(Qt::Key_Right);  // an unshifted move clears it
  EXPECT_FALSE(view.SelectedRange());
  EXPECT_EQ(reports.back().SelectionLength, 0);
  EXPECT_FALSE(AreaHasColor(view.BackBuffer, HexCellArea(0, 6), clHighlight));
}

TEST_F(HexViewEditingTest, ADragSelectsAndAClickClears) {
  Load(64);
  // The press is on offset 1 * 16 + 2 = 18 and the release on 2 * 16 + 1 = 33. Starting in the
  // character column leaves the cursor there.
  QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, TextCell(1, 2));
  DragTo(TextCell(2, 1));
  QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, TextCell(2, 1));
  EXPECT_EQ(view.SelectedRange(), (ByteRange{18, 33}));
  EXPECT_TRUE(cursorState.InTextColumn);
  Click(HexCell(0, 0));
  EXPECT_FALSE(view.SelectedRange());
}

// ---- Copy and paste ----

TEST_F(HexViewEditingTest, CopyGivesHexTextOrTextByColumn) {
  // The last byte, 0xE9, is the Windows-1252 code for e acute, so a copy from the character column
  // gives it as that character in UTF-8.
  Load(Bytes{0x4E, 0x75, 0x00, 0x01, 'R', 'T', 'S', 0xE9});
  Click(HexCell(0, 0));
  ShiftRight(3);
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "4E 75 00 01");

  // From the character column the copy is the characters themselves rather than hex digits.
  Click(TextCell(0, 4));
  ShiftRight(3);
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "RTS\u00E9");

  Click(HexCell(0, 1));  // no selection: the byte at the cursor
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard(), "75");
  EXPECT_EQ(prompts.beeps, 0);

  // End followed by GotoOffset(8) puts the cursor on the append position. That copy beeps and
  // leaves the clipboard with the earlier "75".
  Press(Qt::Key_End);
  view.GotoOffset(8);  // the append position holds nothing to copy
  Press(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(Clipboard(), "75");
}

TEST_F(HexViewEditingTest, PasteOverwritesAtTheCursorAndGrowsTheStream) {
  Load(Bytes{0, 1, 2, 3});
  Click(HexCell(0, 2));
  // Both "0x" prefixes and a run of digits are taken, and "BEEF" splits into BE EF. Four bytes
  // written from offset 2 overwrite bytes 2 and 3 and append two more, so the size becomes 6.
  SetClipboard("0xDE 0xAD BEEF");
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Contents(), (Bytes{0, 1, 0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(view.CursorOffset(), 6);  // past the bytes pasted, on the append position

  Click(TextCell(0, 0));
  // In the character column each character is written as its Windows-1252 code, so e acute becomes
  // 0xE9.
  SetClipboard("\u00E9a");
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Contents(), (Bytes{0xE9, 'a', 0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(view.CursorOffset(), 2);
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(HexViewEditingTest, APasteTheColumnCannotTakeBeepsAndWritesNothing) {
  // The refused pastes are an odd number of hex digits, a word that is not hex, and an empty
  // clipboard in the hex column. In the character column they are omega, which has no Windows-1252
  // code, and an empty clipboard.
  const struct {
    const char* text;
    bool textColumn;
  } refused[] = {
      {"DE AD BE E", false}, {"hello", false}, {"", false}, {"\u03A9", true}, {"", true}};
  Load(Bytes{0, 1, 2, 3});
  int beeps = 0;
  for (const auto& [text, textColumn] : refused) {
    Click(textColumn ? TextCell(0, 1) : HexCell(0, 1));
    SetClipboard(text);
    Press(Qt::Key_V, Qt::ControlModifier);
    // The beep count is cumulative, and each click puts the cursor back on offset 1 before the
    // paste.
    EXPECT_EQ(prompts.beeps, ++beeps) << text;
    EXPECT_EQ(Contents(), (Bytes{0, 1, 2, 3})) << text;
    EXPECT_EQ(view.CursorOffset(), 1) << text;
  }
  EXPECT_FALSE(view.IsModified());
}

// ---- Undo and redo ----

TEST_F(HexViewEditingTest, UndoTakesBackAWholeTypedByteAndPutsTheCursorThere) {
  // "41" writes byte 0. The next "5" replaces only the high nibble of byte 1, which turns FF into
  // 5F.
  Load(Bytes(8, 0xFF));
  Type("41");
  Type("5");  // half of the next byte
  EXPECT_EQ(Contents()[1], 0x5F);
  EXPECT_TRUE(view.IsModified());

  // The first undo takes back the half-typed byte and leaves the cursor on it, waiting for a high
  // nibble again.
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Contents()[1], 0xFF);
  EXPECT_EQ(view.CursorOffset(), 1);
  EXPECT_TRUE(cursorState.HighNibble);
  Press(Qt::Key_Z, Qt::ControlModifier);  // both digits of the first byte at once
  EXPECT_EQ(Contents(), Bytes(8, 0xFF));
  EXPECT_EQ(view.CursorOffset(), 0);
  EXPECT_FALSE(view.IsModified());        // back where it was shown
  Press(Qt::Key_Z, Qt::ControlModifier);  // nothing left: nothing happens
  EXPECT_EQ(Contents(), Bytes(8, 0xFF));

  // Redo brings back the whole first byte and leaves the cursor just after it. Ctrl+Shift+Z is a
  // second redo key.
  Press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Contents()[0], 0x41);
  EXPECT_EQ(view.CursorOffset(), 1);
  Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Contents()[1], 0x5F);
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(HexViewEditingTest, UndoingGrowthAtTheEndShrinksTheStreamAndItsScrollRange) {
  // 250 bytes plus the append position fill rows 0 to 15, exactly one screen, so the scroll bar
  // starts with a maximum of 0. Pasting 20 bytes puts the append position at 270, which is on row
  // 16.
  Load(250);
  view.GotoOffset(250);
  SetClipboard("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 02 03 04");
  Press(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(view.FStream()->Size(), 270);
  EXPECT_EQ(view.CursorOffset(), 270);
  EXPECT_EQ(view.VerticalScrollBar().maximum(), 1);  // the last rows can be scrolled to
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.FStream()->Size(), 250);
  EXPECT_EQ(view.CursorOffset(), 250);
  EXPECT_EQ(view.TopRow, 0);
  EXPECT_EQ(view.VerticalScrollBar().maximum(), 0);
}

TEST_F(HexViewEditingTest, TheHistoryBelongsToTheDataShown) {
  // MarkSaved makes the current bytes the unmodified state, and only the edits after it count as
  // modified.
  Load(8);
  Type("12");
  view.MarkSaved();
  EXPECT_FALSE(view.IsModified());
  Type("34");
  EXPECT_TRUE(view.IsModified());
  Load(8);  // other data: its own history
  EXPECT_FALSE(view.IsModified());
  // The new Load starts an empty history, so this undo finds nothing from the edits on the earlier
  // data.
  Press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Contents()[0], 0x00);
  EXPECT_EQ(Contents()[1], 0x01);
}

TEST_F(HexViewEditingTest, DiscardingPutsBackTheBytesAsShown) {
  Load(Bytes{1, 2, 3});
  // "AABB" overwrites bytes 0 and 1, and the paste at offset 3 appends a byte. Discarding has to
  // undo the growth as well as the overwrites, and empty the history.
  Type("AABB");
  view.GotoOffset(3);
  SetClipboard("CC");
  Press(Qt::Key_V, Qt::ControlModifier);
  view.DiscardEdits();
  EXPECT_EQ(Contents(), (Bytes{1, 2, 3}));
  EXPECT_FALSE(view.IsModified());
  EXPECT_EQ(view.History().count(), 0);
}

// ---- Keys taken before they become characters ----

TEST_F(HexViewEditingTest, EditingShortcutsNeverWriteTheirCodes) {
  Load(Bytes(8, 0x00));
  Click(TextCell(0, 0));
  SetClipboard("");  // so the paste refuses, before the copy fills the clipboard
  // In the character column an unhandled Ctrl+letter would write its control code, so each of
  // these shortcuts must change neither the bytes nor the cursor.
  for (const QKeyCombination keys :
       {Qt::CTRL | Qt::Key_V, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y,
        Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_I}) {
    QTest::keyClick(&view, keys.key(), keys.keyboardModifiers());
    EXPECT_EQ(Contents(), Bytes(8, 0x00)) << QKeySequence(keys).toString().toStdString();
    EXPECT_EQ(view.CursorOffset(), 0);
  }
  view.Inspector().close();
  // Every other Ctrl+letter still writes its code.
  Press(Qt::Key_A, Qt::ControlModifier);
  Press(Qt::Key_B, Qt::ControlModifier);
  // Ctrl+A and Ctrl+B write codes 1 and 2, and each advances the cursor.
  EXPECT_EQ(Contents(), (Bytes{1, 2, 0, 0, 0, 0, 0, 0}));
}

TEST_F(HexViewEditingTest, TheToolTipNamesTheEditingKeys) {
  const QString tip = view.toolTip();
  for (const char* keys : {"Ctrl+C", "Ctrl+V", "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+I"}) {
    EXPECT_TRUE(tip.contains(QString::fromLatin1(keys))) << keys;
  }
}

// ---- The inspector ----

TEST_F(HexViewEditingTest, TheInspectorFollowsTheCursor) {
  // At offset 0, FF FE read as big-endian int16 is -2. FF FE 00 01 read as little-endian is
  // 0x0100FEFF = 16842495, and FF is y with diaeresis in Windows-1252.
  Load(Bytes{0xFF, 0xFE, 0x00, 0x01, 0x41});
  Press(Qt::Key_I, Qt::ControlModifier);
  ASSERT_TRUE(view.Inspector().isVisible());
  EXPECT_EQ(view.Inspector().windowTitle().toStdString(), "Inspetor");
  EXPECT_EQ(InspectorRow("int16 BE").text().toStdString(), "-2");
  EXPECT_EQ(InspectorRow("uint32 LE").text().toStdString(), "16842495");
  EXPECT_EQ(InspectorRow("caractere").text().toStdString(), "\u00FF");
  Press(Qt::Key_Right);
  EXPECT_EQ(InspectorRow("uint8").text().toStdString(), "254");
  // FE 00 01 41 read as a signed number is 0xFE000141 - 2^32 = -33554111.
  EXPECT_EQ(InspectorRow("int32 BE").text().toStdString(), "-33554111");  // FE 00 01 41
  Press(Qt::Key_Right);
  // From offset 2 only 00 01 41 remain, too few for an int32, so the row is empty.
  EXPECT_EQ(InspectorRow("int32 BE").text().toStdString(), "");  // three bytes left
  // The header gives the cursor offset as eight hex digits.
  EXPECT_NE(view.Inspector().Header->text().toStdString().find("00000002"), std::string::npos);
}

TEST_F(HexViewEditingTest, AValueTypedIntoTheInspectorIsOneUndoableWrite) {
  Load(Bytes{0, 0, 0, 0});
  view.GotoOffset(1);
  Press(Qt::Key_I, Qt::ControlModifier);
  // -2 as a little-endian int16 is FE FF, written at offset 1 into bytes 1 and 2.
  QLineEdit& row = InspectorRow("int16 LE");
  row.setFocus();
  row.selectAll();
  QTest::keyClicks(&row, "-2");
  QTest::keyClick(&row, Qt::Key_Return);
  EXPECT_EQ(Contents(), (Bytes{0, 0xFE, 0xFF, 0}));
  EXPECT_EQ(view.CursorOffset(), 1);  // the cursor stays on the value
  EXPECT_EQ(row.text().toStdString(), "-2");

  // 256 is outside uint8's range, so the write is refused with a beep and no byte changes.
  EXPECT_FALSE(view.Inspector().WriteRow(RowIndex("uint8"), QStringLiteral("256")));
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(Contents(), (Bytes{0, 0xFE, 0xFF, 0}));

  // A big-endian uint32 at offset 1 needs bytes 1 to 4, one byte past the four held, so the stream
  // grows to five bytes.
  EXPECT_TRUE(view.Inspector().WriteRow(RowIndex("uint32 BE"), QStringLiteral("0x11223344")));
  EXPECT_EQ(Contents(), (Bytes{0, 0x11, 0x22, 0x33, 0x44}));  // grows as a paste does
  // Each inspector write is one history step, so two undos take back both the uint32 and the int16
  // writes.
  view.Undo();
  view.Undo();
  EXPECT_EQ(Contents(), (Bytes{0, 0, 0, 0}));
}

}  // namespace
