/*
 * Checks that the store reads a GB18030 INI file with section and key names matched regardless of
 * case and values trimmed, and rewrites it with only the touched lines changed.
 */
#include "updater/ConfigIniStore.h"

#include <gtest/gtest.h>

#include "../net/LocalServer.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

TEST(ConfigIniStore, ReadsAndRewritesKeysInPlace) {
  test::TempDir dir;
  const auto file = dir / "config.ini";
  test::writeFile(file, utf8ToGb18030("[style]\r\nstyle=4\r\n[BanBenXinXi]\r\nName = 旧名称 \r\nnum=1.0.1.7\r\n"
                                      "[wenjianjia]\r\n文档=/home/u/文档\r\n"));
  ConfigIniStore store(file);
  // Section and key match regardless of case, and the spaces around the value are dropped.
  EXPECT_EQ(store.read("banbenxinxi", "name"), "旧名称");
  EXPECT_EQ(store.read("wenjianjia", "文档"), "/home/u/文档");
  // An absent key or an absent section both read as an empty string.
  EXPECT_EQ(store.read("banbenxinxi", "url"), "");
  EXPECT_EQ(store.read("missing", "x"), "");

  // Changed keys keep their place, a new key goes after the last line of its section and a new
  // section at the end; untouched lines, even the spaced Name line, keep their bytes and CRLF.
  store.write("banbenxinxi", "num", "1.0.1.8");
  store.write("banbenxinxi", "url", "https://h/s?id=1");
  store.write("jiaoyan", "program", "abc");
  EXPECT_EQ(test::readFile(file),
            utf8ToGb18030("[style]\r\nstyle=4\r\n[BanBenXinXi]\r\nName = 旧名称 \r\nnum=1.0.1.8\r\nurl=https://h/s?id=1\r\n"
                          "[wenjianjia]\r\n文档=/home/u/文档\r\n[jiaoyan]\r\nprogram=abc\r\n"));

  // A store on a file that does not yet exist still writes and reads back.
  ConfigIniStore fresh(dir / "new.ini");
  fresh.write("banbenxinxi", "name", "岚舟");
  EXPECT_EQ(fresh.read("banbenxinxi", "name"), "岚舟");
}

}  // namespace
}  // namespace lz
