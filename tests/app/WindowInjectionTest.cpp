// "Gravar no dump...": the hex view's bytes, edits included, put back into a new dump through the
// context menu; the new dump opened in the window shows the edit.
#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "WindowFixture.h"

namespace {

class WindowInjectionTest : public WindowTest {
 protected:
  void WriteIntoDump() {
    for (QAction* action :
         form->QorHex1->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly)->actions()) {
      if (action->text() == QStringLiteral("Gravar no dump...")) {
        action->trigger();
        return;
      }
    }
    ADD_FAILURE() << "the context menu has no \"Gravar no dump...\"";
  }

  const ScriptedPrompts::ShownMessage& LastMessage() const { return prompts.messages.back(); }
};

TEST_F(WindowInjectionTest, TheNewDumpShowsTheEdit) {
  const std::vector<std::uint8_t> before = FileBytes(titanDump);
  Open(titanDump);
  ClickLine(1);
  ASSERT_TRUE(form->QorHex1->WriteAtCursor({0xDE, 0xAD, 0xBE, 0xEF}));
  const std::vector<std::uint8_t> edited = StreamBytes(*form);

  // Cancelling the name writes nothing and says nothing.
  prompts.saveAnswers.push_back(std::nullopt);
  WriteIntoDump();
  EXPECT_TRUE(prompts.messages.empty());

  const std::string written = (FreshFolder("novo") / "novo.bin").string();
  prompts.saveAnswers.push_back(written);
  WriteIntoDump();
  ASSERT_EQ(prompts.saveDialogs.size(), 2u);
  EXPECT_TRUE(prompts.saveDialogs.back().overwritePrompt);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(LastMessage().title, kMessageTitle);
  EXPECT_EQ(LastMessage().icon, MessageIcon::Information);
  EXPECT_NE(LastMessage().shownText.find("Novo dump gravado com sucesso"), std::string::npos)
      << LastMessage().shownText;
  EXPECT_NE(LastMessage().shownText.find("Bytes de reserva"), std::string::npos);
  EXPECT_TRUE(FileBytes(titanDump) == before);

  form->QorHex1->DiscardEdits();
  Open(written);
  ClickLine(1);
  EXPECT_TRUE(StreamBytes(*form) == edited);
}

TEST_F(WindowInjectionTest, WhatCannotBeDoneIsAWarningAndNoFile) {
  Open(fatDump);
  ClickLine(2);
  // A run of the allocation table keeps its length: one byte more than it holds is refused.
  std::vector<std::uint8_t> longer(StreamBytes(*form).size() + 1, 0x55);
  ASSERT_TRUE(form->QorHex1->WriteAtCursor(longer));
  const fs::path written = FreshFolder("recusado") / "novo.bin";
  prompts.saveAnswers.push_back(written.string());
  WriteIntoDump();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(LastMessage().icon, MessageIcon::Warning);
  EXPECT_NE(LastMessage().shownText.find("é maior que o espaço do item"), std::string::npos)
      << LastMessage().shownText;
  EXPECT_FALSE(fs::exists(written));

  // The open dump is never the new one.
  form->QorHex1->DiscardEdits();
  prompts.saveAnswers.push_back(fatDump);
  WriteIntoDump();
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_NE(LastMessage().shownText.find("não pode substituir o dump aberto"), std::string::npos)
      << LastMessage().shownText;
}

TEST_F(WindowInjectionTest, NothingLoadedNothingAsked) {
  Open(fatDump);
  WriteIntoDump();
  EXPECT_TRUE(prompts.saveDialogs.empty());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(LastMessage().icon, MessageIcon::Error);
}

}  // namespace
