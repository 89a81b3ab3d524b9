#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <iostream>

#include "platform/linux/QtClipboard.h"
#include "workspace/ClipboardFiles.h"

namespace lz {
namespace {

constexpr const char* kReaderVariable = "LZ_CLIPBOARD_READER";

// The other side of the clipboard: this executable started again, as a file manager would
// read what the panel copied or cut.
TEST(ClipboardReader, PrintsWhatItReads) {
  if (!qEnvironmentVariableIsSet(kReaderVariable)) GTEST_SKIP() << "runs only as the reading process";
  QtClipboard clipboard;
  const ClipboardFileList list = getFilesFromClipboard(clipboard);
  std::cout << "gnome=[" << clipboard.format(kGnomeCopiedFilesFormat).value_or("none") << "]\n";
  std::cout << "kde=[" << clipboard.format(kKdeCutSelectionFormat).value_or("none") << "]\n";
  for (const std::string& path : list.paths) std::cout << "path=[" << path << "]\n";
}

TEST(ClipboardAcrossProcesses, AnotherProgramReadsTheCutFileList) {
  if (qEnvironmentVariableIsSet(kReaderVariable)) GTEST_SKIP();
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  QtClipboard clipboard;
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {"/tmp/a b.txt", "/数据/c"}, true));

  QProcess reader;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kReaderVariable, "1");
  reader.setProcessEnvironment(environment);
  reader.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ClipboardReader.*"});
  // This process owns the selection: it must keep answering while the reader asks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 20000));
  const std::string output = reader.readAllStandardOutput().toStdString();
  EXPECT_NE(output.find("gnome=[cut\nfile:///tmp/a%20b.txt\nfile:///%E6%95%B0%E6%8D%AE/c]"), std::string::npos)
      << output;
  EXPECT_NE(output.find("kde=[1]"), std::string::npos) << output;
  EXPECT_NE(output.find("path=[/tmp/a b.txt]\npath=[/数据/c]"), std::string::npos) << output;
}

}  // namespace
}  // namespace lz
