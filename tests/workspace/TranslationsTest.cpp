// Qt's own dialogs speak the interface's language, whatever the machine's locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>

#include "app/Translations.h"

namespace lz {
namespace {

// Collects the captions of visible push buttons with the & markers removed, so a caption written
// as 打开(&O) compares as 打开(O).
QStringList buttonTexts(const QWidget& dialog) {
  QStringList texts;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->isVisible()) texts << button->text().remove('&');
  return texts;
}

TEST(Translations, FileDialogsAreChineseOnAnEnglishMachine) {
  // Skips when Qt's Chinese base translation file is not installed, because the dialog would then
  // stay in English.
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
    GTEST_SKIP() << "qt6-translations-l10n is not installed (scripts/deps.sh installs it)";
  // Both the LANGUAGE variable and the default QLocale are set to US English before installing, so
  // the machine reads as English.
  qputenv("LANGUAGE", "en_US");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_TRUE(installQtTranslations(*QApplication::instance()));

  QFileDialog dialog(nullptr, "x");
  // Qt's own dialog rather than the platform's, so its buttons are widgets that findChildren can
  // reach.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QStringList texts = buttonTexts(dialog);
  EXPECT_TRUE(texts.contains("打开(O)") || texts.contains("打开")) << texts.join(", ").toStdString();
  EXPECT_TRUE(texts.contains("取消")) << texts.join(", ").toStdString();
  dialog.reject();
  // Installing the translations also switches the default locale to Chinese.
  EXPECT_EQ(QLocale().language(), QLocale::Chinese);
}

}  // namespace
}  // namespace lz
