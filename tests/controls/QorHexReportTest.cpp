#include <array>
#include <string>

#include "HexViewFixture.h"
#include "QorM68000D.h"

namespace {

// Places bytes at an offset of a zero-filled stream and moves the cursor there.
void ShowBytesAt(TQorHex& view, std::int32_t offset, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(offset) + bytes.size() + 32, 0);
  std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
  view.FStream()->Clear();
  view.FStream()->Write(data.data(), data.size());
  view.ResetView();
  view.GotoOffset(offset);
}

struct TargetCase {
  const char* name;
  std::int32_t offset;
  std::vector<std::uint8_t> bytes;
  std::int64_t target;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

class HexViewTargetTest : public HexViewTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(HexViewTargetTest, ReportsTheAddressOperandAtTheCursor) {
  const TargetCase& c = GetParam();
  for (const TDebugMode mode : {dm68K, dmZ80}) {
    view.SetDebugMode(mode);
    ShowBytesAt(view, c.offset, c.bytes);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Offset, c.offset);
    EXPECT_EQ(reports.back().TargetAddress, c.target) << "debug mode " << int(mode);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operands, HexViewTargetTest,
    ::testing::Values(
        TargetCase{"JsrAbsoluteLong", 0, {0x4E, 0xB9, 0x00, 0x01, 0x23, 0x45}, 0x12345},
        TargetCase{"AbsoluteLongIsSignExtended", 0, {0x4E, 0xB9, 0xFF, 0xFF, 0x00, 0x00}, -65536},
        TargetCase{"LeaAbsoluteLong", 4, {0x41, 0xF9, 0x00, 0x00, 0x10, 0x00}, 0x1000},
        TargetCase{"PcRelative", 0x30, {0x4E, 0xFA, 0xFF, 0xF0}, 0x30 + 2 - 16},
        TargetCase{"BranchToItself", 0x100, {0x60, 0xFE}, 0x100},
        TargetCase{"BranchWordDisplacement", 0x200, {0x60, 0x00, 0xFF, 0xFC}, 0x1FE},
        TargetCase{"DbraBackwards", 0x10, {0x51, 0xC8, 0xFF, 0xFE}, 0x10},
        TargetCase{"BsrForward", 0x40, {0x61, 0x02}, 0x44},
        TargetCase{"BeqForward", 0x40, {0x67, 0x7F}, 0x40 + 2 + 127},
        TargetCase{"ReturnHasNone", 0, {0x4E, 0x75}, 0},
        TargetCase{"ScccIsNoDbcc", 0, {0x51, 0xC0, 0x00, 0x10}, 0},
        TargetCase{"OtherFirstByte", 0, {0x70, 0x10, 0x00, 0x10}, 0}),
    [](const ::testing::TestParamInfo<TargetCase>& testCase) { return testCase.param.name; });

struct ValueCase {
  TDisplayMode mode;
  std::vector<std::uint8_t> bytes;
  std::int64_t value;
  const char* binaryText;
};

TEST_F(HexViewTest, ReportsTheLeadingValueAsTheDisplayModeGroups) {
  const std::array<ValueCase, 6> cases = {{
      {dmByte, {0xA5, 0x12}, 165, "10100101"},
      {dmWord, {0x12, 0x34, 0x56}, 0x1234, "0001001000110100"},
      {dmDWord, {0x12, 0x34, 0x56, 0x78}, 0x12345678, ""},
      {dmQWord, {0x12, 0x34, 0x56, 0x78}, 0x12345678, ""},
      {dm16Bytes, {0x12, 0x34, 0x56, 0x78}, 0x12345678, ""},
      {dmDWord, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, ""},
  }};
  for (const ValueCase& c : cases) {
    view.SetDisplayMode(c.mode);
    ShowBytesAt(view, 7, c.bytes);
    EXPECT_EQ(reports.back().Value, c.value) << int(c.mode);
    EXPECT_EQ(reports.back().BinaryText, c.binaryText) << int(c.mode);
  }
}

// Decoders that say which one ran, where, and with what bytes.
std::string lastDecoder;
std::uint8_t fakeLength = 2;
void Fake68K(std::int32_t position, std::string& text) {
  lastDecoder = "68K";
  text = "68K@" + std::to_string(position) + ":" + std::to_string(InstructionBytes[0]);
  InstructionLength = fakeLength;
}
void FakeZ80(std::int32_t position, std::string& text) {
  lastDecoder = "Z80";
  text = "Z80@" + std::to_string(position);
  InstructionLength = fakeLength;
}

class HexViewDecoderTest : public HexViewTest {
 protected:
  HexViewDecoderTest() {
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

TEST_F(HexViewDecoderTest, InstructionWindowHoldsZerosPastTheData) {
  InstructionBytes.fill(0xEE);
  Load({1, 2, 3, 4, 5});
  view.GotoOffset(2);
  EXPECT_EQ(InstructionAddress, 2);
  const std::array<std::uint8_t, 16> expected = {3, 4, 5};
  EXPECT_EQ(InstructionBytes, expected);
  view.GotoOffset(5);
  EXPECT_EQ(InstructionBytes, (std::array<std::uint8_t, 16>{}));
}

TEST_F(HexViewDecoderTest, CtrlDStepsOverTheInstructionAtTheCursor) {
  Load(0x100);
  view.GotoOffset(0x20);
  const auto before = Contents();
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x22);
  EXPECT_EQ(view.CurrentOffset, 0x22);
  EXPECT_EQ(reports.back().Offset, 0x22);
  EXPECT_EQ(Contents(), before);
  EXPECT_TRUE(HighNibble);

  fakeLength = 6;
  view.SetDebugMode(dmZ80);
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(lastDecoder, "Z80");
  EXPECT_EQ(view.CursorOffset(), 0x28);
}

TEST_F(HexViewDecoderTest, CtrlDStaysOnAnInstructionOfLengthZero) {
  Load(0x100);
  view.GotoOffset(0x20);
  fakeLength = 0;
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x20);
  EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(HexViewDecoderTest, CtrlDPastTheEndBeepsAndKeepsTheCursor) {
  Load(0x22);
  view.GotoOffset(0x21);
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(view.CursorOffset(), 0x21);
}

TEST_F(HexViewDecoderTest, CtrlDScrollsWhenTheNextInstructionIsOffTheScreen) {
  Load(0x400);
  view.GotoOffset(0xFF);
  fakeLength = 4;
  QTest::keyClick(&view, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(view.CursorOffset(), 0x103);
  EXPECT_EQ(view.TopRow, 0x10);
  EXPECT_EQ(CursorRow, 0);
}

TEST_F(HexViewTest, TheRealDecodersReportTextAndLength) {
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
