// "Comparar com..." in the file tab's context menu: a second dump chosen through the prompts, a
// window of its own listing the files that differ, and a changed file loaded from the open dump.
#include <QAction>
#include <QListWidget>

#include "ComparisonWindow.h"
#include "WindowFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Filled(std::size_t size, std::uint8_t value) {
  return Bytes(size, value);
}

class WindowComparisonTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    oldDump = DirectoryDump("old.bin", {{"same.bin", Filled(3000, 1)},
                                        {"changed.bin", Filled(2000, 2)},
                                        {"removed.bin", Filled(100, 3)}});
    Bytes changed = Filled(2000, 2);
    changed[1500] = 9;
    newDump = DirectoryDump(
        "new.bin",
        {{"same.bin", Filled(3000, 1)}, {"changed.bin", changed}, {"added.bin", Filled(50, 4)}});
  }

  void CompareWith(const std::string& path) {
    prompts.openAnswers.push_back(path);
    form->Act_CompareWith->trigger();
  }

  std::string oldDump;
  std::string newDump;
};

TEST_F(WindowComparisonTest, TheFileTabOffersItOnceADumpIsOpen) {
  EXPECT_TRUE(form->TabSheet2->actions().contains(form->Act_CompareWith));
  EXPECT_TRUE(form->ListBox1->actions().contains(form->Act_CompareWith));
  EXPECT_EQ(form->TabSheet2->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_EQ(Text(form->Act_CompareWith->text()), "Comparar com...");
  EXPECT_FALSE(form->Act_CompareWith->isEnabled());
  Open(oldDump);
  EXPECT_TRUE(form->Act_CompareWith->isEnabled());
}

TEST_F(WindowComparisonTest, ListsTheDifferencesInAWindowThatIsNotModal) {
  Open(oldDump);
  CompareWith(newDump);
  ASSERT_EQ(prompts.openDialogs.size(), 2u);
  EXPECT_TRUE(prompts.openDialogs.back().fileMustExist);
  EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front().shownText;
  ComparisonWindow& window = *form->Comparison;
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isModal());
  EXPECT_TRUE(window.isWindow());
  ASSERT_EQ(window.Files->count(), 3);
  EXPECT_EQ(Text(window.Files->item(0)->text()), "alterado   changed.bin  (2000 → 2000 bytes)");
  EXPECT_EQ(Text(window.Files->item(1)->text()), "removido   removed.bin  (100 bytes)");
  EXPECT_EQ(Text(window.Files->item(2)->text()), "novo       added.bin  (50 bytes)");
  const std::string summary = Text(window.Summary->text());
  EXPECT_NE(summary.find("Comparado com new.bin"), std::string::npos) << summary;
  EXPECT_NE(summary.find("1 alterado(s), 1 novo(s), 1 removido(s), 1 igual(is)"), std::string::npos)
      << summary;
}

// A changed (or removed) file loads from the open dump, as a click on its line would; an added
// one is not in the open dump and beeps.
TEST_F(WindowComparisonTest, ChoosingAFileLoadsItFromTheOpenDump) {
  Open(oldDump);
  CompareWith(newDump);
  form->Comparison->ChooseLine(0);
  EXPECT_EQ(form->ListBox1->currentRow(), 1);
  EXPECT_EQ(StreamBytes(*form), Filled(2000, 2));
  form->Comparison->ChooseLine(1);
  EXPECT_EQ(form->ListBox1->currentRow(), 2);
  EXPECT_EQ(StreamBytes(*form), Filled(100, 3));
  form->Comparison->ChooseLine(2);
  EXPECT_EQ(prompts.beeps, 1);
  EXPECT_EQ(form->ListBox1->currentRow(), 2);
}

TEST_F(WindowComparisonTest, CancellingOrFailingShowsNoComparison) {
  Open(oldDump);
  prompts.openAnswers.push_back(std::nullopt);
  form->Act_CompareWith->trigger();
  EXPECT_FALSE(form->Comparison->isVisible());

  CompareWith((folder / "no such dump.bin").string());
  EXPECT_FALSE(form->Comparison->isVisible());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_NE(prompts.messages[0].shownText.find("no such dump.bin"), std::string::npos);
}

// Its files are the open dump's list: opening another dump drops the comparison.
TEST_F(WindowComparisonTest, OpeningAnotherDumpDropsIt) {
  Open(oldDump);
  CompareWith(newDump);
  ASSERT_TRUE(form->Comparison->isVisible());
  Open(newDump);
  EXPECT_FALSE(form->Comparison->isVisible());
  EXPECT_EQ(form->Comparison->Files->count(), 0);
  form->Comparison->ChooseLine(0);
  EXPECT_EQ(prompts.beeps, 0);
}

}  // namespace
