// What users expect of a desktop window: its kind, its fonts, keys and tab order, dropped
// files, remembered folders and Qt's own texts in Portuguese.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <map>

#include "ParameterTabLayout.h"
#include "QorCtrls.h"
#include "QtCatalogue.h"
#include "WindowFixture.h"

namespace {

TEST_F(WindowTest, IsAnOrdinaryFixedSizeWindowAndClosingItEndsTheProgram) {
  EXPECT_EQ(form->windowType(), Qt::Window);  // a taskbar entry, unlike a tool window
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form->minimumSize(), QSize(754, 608));
  EXPECT_EQ(form->maximumSize(), QSize(754, 608));

  ShowAndActivate();
  // The program's event loop ends when the window closes; should it not, the guard ends it
  // with a failure instead of letting the test hang.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
  guard.start(30000);
  QTimer::singleShot(0, form.get(), [this] { form->close(); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Widths come from the fonts' metrics, so this holds whichever faces a machine has.
TEST_F(WindowTest, EveryCaptionFitsItsBox) {
  std::map<std::string, const QLabel*> captions;
  for (const QLabel* label : form->Tab_BPB->findChildren<QLabel*>()) {
    captions[Text(label->text())] = label;
  }
  const auto right = [&captions](const char* caption) {
    const QLabel* label = captions.at(caption);
    return label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
  };
  for (const ValueBoxPlace& place : kValueBoxPlaces) {
    EXPECT_LT(right(place.caption), place.boxX) << place.caption;
    if (place.secondLine != nullptr) {
      EXPECT_LT(right(place.secondLine), place.boxX) << place.secondLine;
    }
  }
  for (std::size_t i = 0; i < kHeadingPlaces.size(); ++i) {
    const FramePlace& strip = kFramePlaces[i * 2];
    EXPECT_LE(right(kHeadingPlaces[i].caption), strip.x + strip.width) << kHeadingPlaces[i].caption;
  }

  const QCheckBox& checkBox = *form->Ckb_IgnoreDirStructure;
  QStyleOptionButton option;
  option.initFrom(&checkBox);
  option.text = checkBox.text();
  const QRect captionPlace =
      checkBox.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &checkBox);
  EXPECT_LE(QFontMetrics(checkBox.font()).horizontalAdvance(checkBox.text()), captionPlace.width());
  for (const QPushButton* button :
       {form->Btn_OpenFile, form->Btn_ExtractSelected, form->Btn_ExtracttAll}) {
    EXPECT_LE(button->sizeHint().width(), button->width()) << Text(button->text());
  }
  for (const QLabel* header : {form->Label41, form->Label42}) {
    EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(header->text()), header->width());
  }
  EXPECT_LE(form->Label40->x() +
                QFontMetrics(form->Label40->font()).horizontalAdvance(form->Label40->text()),
            form->Label39->x());
}

TEST_F(WindowTest, TheListShowsFourteenLinesOfThirteenPixelsInAFixedPitch) {
  ShowAndActivate();
  Open(fatDump);
  const QFontMetrics metrics(form->ListBox1->font());
  EXPECT_LE(metrics.height(), 13);
  EXPECT_EQ(form->ListBox1->sizeHintForRow(0), 13);
  EXPECT_EQ(form->ListBox1->viewport()->height() / 13, 14);
  // Every character as wide as the next, so the columns stand under their headers.
  const QString line = form->ListBox1->item(0)->text();
  for (const QChar character : line) {
    EXPECT_EQ(metrics.horizontalAdvance(character), metrics.horizontalAdvance(QChar('0')));
  }
  const QFontMetrics banner(form->QorLabel1->font());
  EXPECT_EQ(banner.horizontalAdvance(QChar('i')), banner.horizontalAdvance(QChar('W')));
}

TEST_F(WindowTest, TabGoesFromTheListThroughTheFileTabToTheOpenButton) {
  ShowAndActivate();
  Open(fatDump);  // the extraction buttons are enabled, so they take the focus too
  form->ListBox1->setFocus();
  const std::vector<QWidget*> expected = {form->QorHex1, form->Btn_ExtracttAll,
                                          form->Btn_ExtractSelected, form->Ckb_IgnoreDirStructure,
                                          form->Btn_OpenFile};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << Text(next->objectName());
  }
}

// The keys are the window's: the hex view never gets them, not even where it would write
// their control codes into the file, and they work only while their button does.
TEST_F(WindowTest, ShortcutsClickTheirButtonsAndNeverTypeIntoTheHexView) {
  ShowAndActivate();
  ClickHexCell(0, 0, true);
  ASSERT_TRUE(form->QorHex1->CursorState().InTextColumn);
  QTest::keyClick(form->QorHex1, Qt::Key_S, Qt::ControlModifier);  // the button is disabled
  EXPECT_TRUE(StreamBytes(*form).empty());
  EXPECT_TRUE(prompts.saveDialogs.empty());

  Open(titanDump);
  ClickLine(1);
  ClickHexCell(0, 3, true);
  ASSERT_TRUE(form->QorHex1->CursorState().InTextColumn);
  const auto before = StreamBytes(*form);
  QTest::keyClick(form->QorHex1, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(form->QorHex1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(form->QorHex1, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(StreamBytes(*form), before);
  ASSERT_EQ(prompts.saveDialogs.size(), 2u);  // each answered "cancel"
  EXPECT_EQ(prompts.saveDialogs[0].fileName, SampleDumps::SampleTitanEntries()[1].name);
  EXPECT_EQ(prompts.saveDialogs[1].fileName, "tmp.bin");
  EXPECT_EQ(prompts.openDialogs.size(), 2u);

  EXPECT_NE(Text(form->Btn_OpenFile->toolTip()).find("Ctrl+O"), std::string::npos);
  EXPECT_NE(Text(form->Btn_ExtractSelected->toolTip()).find("Ctrl+S"), std::string::npos);
  EXPECT_NE(Text(form->Btn_ExtracttAll->toolTip()).find("Ctrl+Shift+S"), std::string::npos);
}

// Drags a list of files onto the window and drops them; whether the window took them.
bool DropFiles(QWidget& window, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) {
    urls << QUrl::fromLocalFile(path);
  }
  data.setUrls(urls);
  const QPoint place(300, 300);
  QDragEnterEvent enter(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) {
    return false;
  }
  QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  QApplication::processEvents();  // the dump opens once the drop is over
  return drop.isAccepted();
}

TEST_F(WindowTest, ADroppedDumpOpensAsTheOpenButtonWouldOpenIt) {
  EXPECT_TRUE(DropFiles(*form, {QString::fromStdString(titanDump)}));
  EXPECT_EQ(form->ListBox1->count(), static_cast<int>(SampleDumps::SampleTitanEntries().size()));
  EXPECT_TRUE(form->Btn_ExtracttAll->isEnabled());

  const fs::path notes = folder / "notas.txt";
  std::ofstream(notes) << "no dump";
  EXPECT_FALSE(DropFiles(*form, {QString::fromStdString(notes.string())}));
  EXPECT_FALSE(
      DropFiles(*form, {QString::fromStdString(titanDump), QString::fromStdString(fatDump)}));

  EXPECT_TRUE(DropFiles(*form, {QString::fromStdString((folder / "sumiu.bin").string())}));
  ASSERT_EQ(prompts.messages.size(), 1u);  // the same error box as the open button's
  EXPECT_EQ(prompts.messages[0].icon, MessageIcon::Error);
  EXPECT_NE(prompts.messages[0].text.find("sumiu.bin"), std::string::npos);
  EXPECT_EQ(form->ListBox1->count(), static_cast<int>(SampleDumps::SampleTitanEntries().size()));
  EXPECT_TRUE(prompts.openDialogs.empty());
}

TEST_F(WindowTest, TheDialogsStartInTheFolderUsedLastEvenInTheNextRun) {
  Open(fatDump);
  EXPECT_EQ(prompts.openDialogs[0].folder, "");
  Open(titanDump);
  EXPECT_EQ(prompts.openDialogs[1].folder, folder.string());

  const fs::path out = FreshFolder("chosen");
  prompts.saveAnswers.push_back((out / "tmp.bin").string());
  form->Btn_ExtracttAll->click();
  EXPECT_EQ(prompts.saveDialogs[0].folder, folder.string());
  ClickLine(0);
  form->Btn_ExtractSelected->click();
  EXPECT_EQ(prompts.saveDialogs[1].folder, out.string());

  form = std::make_unique<TForm1>();  // the next run
  form->Btn_OpenFile->click();
  EXPECT_EQ(prompts.openDialogs[2].folder, out.string());
  EXPECT_FALSE(fs::is_empty(settingsFolder));  // kept in the test's folder, not the user's
}

TEST_F(WindowTest, QtsOwnTextsSpeakPortugueseWhereItsCatalogueIsInstalled) {
  const auto cancelCaption = [] {
    const QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return Text(buttons.button(QDialogButtonBox::Cancel)->text());
  };
  EXPECT_EQ(InstallQtCatalogue(*application, QString::fromStdString(folder.string())), nullptr);
  EXPECT_EQ(cancelCaption(), "Cancel");  // no catalogue there: Qt's English, and no complaint

  QTranslator* catalogue = InstallQtCatalogue(*application);
  ASSERT_NE(catalogue, nullptr) << "scripts/setup-deps installs qt6-translations-l10n";
  EXPECT_EQ(cancelCaption(), "Cancelar");
  const QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Yes);
  EXPECT_EQ(Text(buttons.button(QDialogButtonBox::Open)->text()), "Abrir");
  EXPECT_EQ(Text(buttons.button(QDialogButtonBox::Yes)->text()), "&Sim");
  QApplication::removeTranslator(catalogue);
  delete catalogue;
}

}  // namespace
