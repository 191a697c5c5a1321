// The view's decoders and Ctrl+D. What the report holds is HexPositionReportTest's.
#include <array>
#include <string>

#include "HexViewFixture.h"
#include "QorM68000D.h"

namespace {

// Places bytes at an offset of a zero-filled stream and moves the cursor there.
void ShowBytesAt(TQorHex& view, std::int32_t offset, const std::vector<std::uint8_t>& bytes) {
  // The 32 zero bytes past the placed bytes leave room for decoders to read beyond them.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(offset) + bytes.size() + 32, 0);
  std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
  view.FStream()->Clear();
  view.FStream()->Write(data.data(), data.size());
  // Resetting first makes the view pick up the new size before the cursor moves to the offset.
  view.ResetView();
  view.GotoOffset(offset);
}

// Decoders that say which one ran, where, and with what bytes.
std::string lastDecoder;
// Length the fake decoders report; the fixture resets it, because tests change it between
// keypresses.
std::uint8_t fakeLength = 2;
void Fake68K(InstructionWindow& window, std::int32_t position, std::string& text) {
  lastDecoder = "68K";
  // At offset 0x40 with byte 0x60 this gives "68K@64:96", which shows both the position and the
  // byte window the view filled.
  text = "68K@" + std::to_string(position) + ":" + std::to_string(window.InstructionBytes[0]);
  window.InstructionLength = fakeLength;
}
void FakeZ80(InstructionWindow& window, std::int32_t position, std::string& text) {
  lastDecoder = "Z80";
  text = "Z80@" + std::to_string(position);
  window.InstructionLength = fakeLength;
}

class HexViewDecoderTest : public HexViewTest {
 protected:
  HexViewDecoderTest() {
    // The list is indexed by debug mode, with the 68K decoder first and the Z80 decoder second.
    view.Disassemblers = {&Fake68K, &FakeZ80};
    fakeLength = 2;
  }
};

TEST_F(HexViewDecoderTest, DebugModeChoosesTheDecoder) {
  ShowBytesAt(view, 0x40, {0x60, 0x02});
  EXPECT_EQ(reports.back().Disassembly, "68K@64:96");
  view.SetDebugMode(dmZ80);
  view.Paint();
  EXPECT_EQ(reports.back().Disassembly, "Z80@64");
  EXPECT_EQ(reports.back().TargetAddress, 0x44);
}

TEST_F(HexViewDecoderTest, CtrlDStepsOverTheInstructionAtTheCursor) {
  Load(0x100);
  view.GotoOffset(0x20);
  const auto before = Contents();
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  // 0x20 plus the fake length 2 gives 0x22; the bytes stay unchanged, and the nibble returns to
  // high.
  EXPECT_EQ(view.CursorOffset(), 0x22);
  EXPECT_EQ(view.CurrentOffset, 0x22);
  EXPECT_EQ(reports.back().Offset, 0x22);
  EXPECT_EQ(Contents(), before);
  EXPECT_TRUE(cursorState.HighNibble);

  fakeLength = 6;
  view.SetDebugMode(dmZ80);
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(lastDecoder, "Z80");
  // With the Z80 decoder and length 6, 0x22 plus 6 gives 0x28.
  EXPECT_EQ(view.CursorOffset(), 0x28);
}

TEST_F(HexViewDecoderTest, CtrlDStaysOnAnInstructionOfLengthZero) {
  Load(0x100);
  view.GotoOffset(0x20);
  fakeLength = 0;
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  // A zero length leaves the cursor in place without counting as an error.
  EXPECT_EQ(view.CursorOffset(), 0x20);
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(HexViewDecoderTest, CtrlDPastTheEndBeepsAndKeepsTheCursor) {
  Load(0x22);
  view.GotoOffset(0x21);
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  // 0x21 plus 2 is 0x23, past the 0x22-byte stream, so the step is refused with a beep.
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(view.CursorOffset(), 0x21);
}

TEST_F(HexViewDecoderTest, CtrlDScrollsWhenTheNextInstructionIsOffTheScreen) {
  Load(0x400);
  view.GotoOffset(0xFF);
  fakeLength = 4;
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  // 0xFF plus 4 is 0x103, which is row 16 and just below the sixteen rows shown, so the view
  // scrolls that row to the top.
  EXPECT_EQ(view.CursorOffset(), 0x103);
  EXPECT_EQ(view.TopRow, 0x10);
  EXPECT_EQ(cursorState.CursorRow, 0);
}

TEST_F(HexViewTest, TheRealDecodersReportTextAndLength) {
  // In 68K these bytes are NOP and then RTS, each two bytes long.
  ShowBytesAt(view, 0x20, {0x4E, 0x71, 0x4E, 0x75});
  EXPECT_FALSE(reports.back().Disassembly.empty());
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x22);
  view.SetDebugMode(dmZ80);
  ShowBytesAt(view, 0x20, {0x00, 0x00});
  EXPECT_FALSE(reports.back().Disassembly.empty());
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x21);  // a Z80 NOP is one byte
}

}  // namespace
