// The hex view's game text as the window drives it: the character column's choice follows the
// dump that is opened.
#include <QPushButton>

#include "CharacterEncoding.h"
#include "HexTextCommands.h"
#include "HexViewCommands.h"
#include "WindowFixture.h"

namespace {

TEST_F(WindowTest, EachDumpOpensWithTheCharacterColumnItWasLastReadWith) {
  Open(fatDump);
  HexTextCommands& text = form->QorHex1->Commands().TextCommands();
  text.Choose(TextChoice::OfEncoding(Encoding::ShiftJis));
  Open(titanDump);
  EXPECT_EQ(form->QorHex1->ShownTextCodec(), nullptr);
  Open(fatDump);
  EXPECT_EQ(text.Chosen(), TextChoice::OfEncoding(Encoding::ShiftJis));
  EXPECT_NE(form->QorHex1->ShownTextCodec(), nullptr);
}

}  // namespace
