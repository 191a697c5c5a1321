// The position report and the step over one instruction, with no widget.
#include <array>
#include <string>

#include "HexCursorFixture.h"
#include "QorZ80D.h"

namespace {

class HexReportTest : public HexCursorTest {
 protected:
  // Places bytes at an offset of a zero-filled stream and moves the cursor there.
  void ShowBytesAt(std::int32_t offset, const std::vector<std::uint8_t>& bytes) {
    // 32 zero bytes after the placed ones keep the cursor off the append position and give the
    // decoder data past them.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(offset) + bytes.size() + 32, 0);
    std::copy(bytes.begin(), bytes.end(), data.begin() + offset);
    Load(data);
    // GotoOffset paints, so reports.back() is the report for this offset.
    GotoOffset(offset);
  }
};

struct TargetCase {
  const char* name;
  std::int32_t offset;
  std::vector<std::uint8_t> bytes;
  std::int64_t target;
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

class HexReportTargetTest : public HexReportTest,
                            public ::testing::WithParamInterface<TargetCase> {};

TEST_P(HexReportTargetTest, ReportsTheAddressOperandAtTheCursor) {
  const TargetCase& c = GetParam();
  // Each case expects one target under both decoders, so the reported target must not depend on
  // which decoder runs.
  for (const TDisassembler chosen : {&Disassemble68K, &DisassembleZ80}) {
    decoder = chosen;
    ShowBytesAt(c.offset, c.bytes);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().Offset, c.offset);
    EXPECT_EQ(reports.back().TargetAddress, c.target)
        << (chosen == &Disassemble68K ? "68000" : "Z80");
  }
}

// Relative targets count from the offset plus 2. 0xFFF0 is -16, giving 0x30 + 2 - 16, and 0xFE is
// -2, so a branch at 0x100 reaches 0x100. Word 0xFFFC gives 0x200 + 2 - 4 = 0x1FE, and 0xFFFF0000
// becomes -65536. Cases with no address operand report 0.
INSTANTIATE_TEST_SUITE_P(
    Operands, HexReportTargetTest,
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

TEST_F(HexReportTest, ReportsTheLeadingValueAsTheDisplayModeGroups) {
  // Values are read high byte first, so {0x12, 0x34, 0x56} in word mode is 0x1234. Only byte and
  // word modes get binary text. Every wider mode here reports 0x12345678, and 0xFFFFFFFF stays
  // positive.
  const std::array<ValueCase, 6> cases = {{
      {dmByte, {0xA5, 0x12}, 165, "10100101"},
      {dmWord, {0x12, 0x34, 0x56}, 0x1234, "0001001000110100"},
      {dmDWord, {0x12, 0x34, 0x56, 0x78}, 0x12345678, ""},
      {dmQWord, {0x12, 0x34, 0x56, 0x78}, 0x12345678, ""},
      {dm16Bytes, {0x12, 0x34, 0x56, 0x78}, 0x12345678, ""},
      {dmDWord, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, ""},
  }};
  for (const ValueCase& c : cases) {
    displayMode = c.mode;
    ShowBytesAt(7, c.bytes);
    EXPECT_EQ(reports.back().Value, c.value) << int(c.mode);
    EXPECT_EQ(reports.back().BinaryText, c.binaryText) << int(c.mode);
  }
}

// A decoder that says where it ran and with what bytes, and claims a fixed length.
std::uint8_t fakeLength = 2;
std::vector<std::int32_t> fakePositions;
// Records each position, writes the position and the window's first byte as text, and reports
// fakeLength as the instruction length.
void FakeDecoder(InstructionWindow& window, std::int32_t position, std::string& text) {
  fakePositions.push_back(position);
  text = "at " + std::to_string(position) + ":" + std::to_string(window.InstructionBytes[0]);
  window.InstructionLength = fakeLength;
}

class HexFakeDecoderTest : public HexReportTest {
 protected:
  // The globals outlive each test, so each fixture resets them.
  HexFakeDecoderTest() {
    decoder = &FakeDecoder;
    fakeLength = 2;
    fakePositions.clear();
  }
};

TEST_F(HexFakeDecoderTest, TheDecoderSeesTheBytesAtTheCursor) {
  ShowBytesAt(0x40, {0x60, 0x02});
  // 0x40 is 64 and 0x60 is 96.
  EXPECT_EQ(reports.back().Disassembly, "at 64:96");
  EXPECT_EQ(window.InstructionAddress, 0x40);
}

TEST_F(HexFakeDecoderTest, InstructionWindowHoldsZerosPastTheData) {
  // Filling with 0xEE first shows that the report overwrites every byte. At offset 2 of five bytes
  // the window holds 3, 4, 5 and zeros, and at the append position it holds only zeros.
  window.InstructionBytes.fill(0xEE);
  Load({1, 2, 3, 4, 5});
  GotoOffset(2);
  EXPECT_EQ(window.InstructionAddress, 2);
  const std::array<std::uint8_t, 16> expected = {3, 4, 5};
  EXPECT_EQ(window.InstructionBytes, expected);
  GotoOffset(5);
  EXPECT_EQ(window.InstructionBytes, (std::array<std::uint8_t, 16>{}));
}

TEST_F(HexFakeDecoderTest, TheReportLeavesTheStreamAfterTheBytesItRead) {
  Load(40);
  GotoOffset(10);
  // The read takes up to 16 bytes: from 10 it ends at 26, and from 30 it stops at the end, 40.
  EXPECT_EQ(stream.Position(), 26);
  GotoOffset(30);
  EXPECT_EQ(stream.Position(), 40);
}

// Stepping decodes again at the offset of the last report, from the bytes that report loaded.
TEST_F(HexFakeDecoderTest, SteppingGoesPastTheInstructionTheDecoderMeasures) {
  ShowBytesAt(0x20, {0x4E, 0x71});
  window.InstructionBytes[0] = 0x99;  // what stepping decodes is the window as the report left it
  fakePositions.clear();
  // Stepping decodes at CurrentOffset 0x20 and adds the measured length 2, giving 0x22, without
  // reloading the window.
  EXPECT_EQ(NextInstructionOffset(window, state.CurrentOffset, decoder), 0x22);
  EXPECT_EQ(fakePositions, std::vector<std::int32_t>{0x20});
  EXPECT_EQ(window.InstructionBytes[0], 0x99);
  fakeLength = 0;
  // A length of 0 leaves the offset where it was.
  EXPECT_EQ(NextInstructionOffset(window, state.CurrentOffset, decoder), 0x20);
}

}  // namespace
