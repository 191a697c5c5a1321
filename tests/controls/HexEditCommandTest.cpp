// The undo history on a stream with no widget: QUndoStack with one command per typed byte (its
// two digits merged) or paste, and where each undo and redo puts the cursor.
#include <gtest/gtest.h>

#include <QUndoStack>
#include <vector>

#include "HexEditCommand.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class HexEditCommandTest : public ::testing::Test {
 protected:
  HexEditCommandTest() { stream.Write(Bytes{0x00, 0x11, 0x22, 0x33}); }

  // What typing or pasting does: the change is kept and made by the push.
  void Push(std::int64_t offset, Bytes bytes, std::int64_t cursorAfter,
            TypedStep step = TypedStep::WholeByte) {
    history.push(new HexEditCommand(stream, ByteChange::Writing(stream, offset, std::move(bytes)),
                                    cursorAfter, step,
                                    [this](std::int64_t at) { cursorPlaces.push_back(at); }));
  }

  Bytes Contents() const { return {stream.Bytes().begin(), stream.Bytes().end()}; }

  MemoryStream stream;
  QUndoStack history;
  std::vector<std::int64_t> cursorPlaces;
};

TEST_F(HexEditCommandTest, TheTwoDigitsOfAByteAreOneStep) {
  Push(1, {0xA1}, 1, TypedStep::FirstDigit);
  Push(1, {0xAB}, 2, TypedStep::SecondDigit);
  Push(2, {0xC2}, 2, TypedStep::FirstDigit);  // the next byte begun
  EXPECT_EQ(history.count(), 2);
  EXPECT_EQ(Contents(), (Bytes{0x00, 0xAB, 0xC2, 0x33}));
  EXPECT_TRUE(cursorPlaces.empty());  // the typing placed the cursor itself
  history.undo();
  history.undo();
  EXPECT_EQ(Contents(), (Bytes{0x00, 0x11, 0x22, 0x33}));
  EXPECT_EQ(cursorPlaces, (std::vector<std::int64_t>{2, 1}));
  history.redo();
  EXPECT_EQ(Contents(), (Bytes{0x00, 0xAB, 0x22, 0x33}));
  EXPECT_EQ(cursorPlaces.back(), 2);  // past the byte, as typing left it
}

TEST_F(HexEditCommandTest, AFirstDigitAloneAndDigitsOfAnotherByteStaySteps) {
  Push(1, {0xA1}, 1, TypedStep::FirstDigit);
  Push(3, {0x3B}, 4, TypedStep::SecondDigit);  // no merge across bytes
  Push(0, {0x10}, 1, TypedStep::WholeByte);
  Push(0, {0x12}, 1, TypedStep::SecondDigit);  // nor into a whole byte
  EXPECT_EQ(history.count(), 4);
}

TEST_F(HexEditCommandTest, UndoingAPasteThatGrewTheStreamShrinksItBack) {
  Push(2, {0xDE, 0xAD, 0xBE, 0xEF}, 6);
  EXPECT_EQ(Contents(), (Bytes{0x00, 0x11, 0xDE, 0xAD, 0xBE, 0xEF}));
  history.undo();
  EXPECT_EQ(Contents(), (Bytes{0x00, 0x11, 0x22, 0x33}));
  EXPECT_EQ(cursorPlaces.back(), 2);  // back where the change was
  history.redo();
  EXPECT_EQ(Contents(), (Bytes{0x00, 0x11, 0xDE, 0xAD, 0xBE, 0xEF}));
  EXPECT_EQ(cursorPlaces.back(), 6);
}

TEST_F(HexEditCommandTest, UndoingBackToTheSavedStateIsClean) {
  Push(0, {0x99}, 1);
  history.setClean();
  Push(1, {0x98}, 2);
  EXPECT_FALSE(history.isClean());
  history.undo();
  EXPECT_TRUE(history.isClean());
  history.undo();
  EXPECT_FALSE(history.isClean());
}

}  // namespace
