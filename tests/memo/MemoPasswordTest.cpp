/*
 * Tests MemoPassword, which stores an Argon2id hash of the memo password in a file, together with
 * passMemoPasswordGate and runMemoPasswordSettings, which ask for passwords through the fake ui.
 * The fixture uses the minimum hashing cost so the many store calls stay fast. Its gate() helper
 * queues one typed answer, where nullopt means cancel, and then runs the gate.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "TempDir.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoPassword.h"
#include "platform/fake/FakeUi.h"

namespace lz {
namespace {

// Reads the whole file as bytes, and an absent file gives an empty string.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class MemoPasswordTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "memo-password";
  MemoPassword password{file, MemoPassword::Cost::minimum()};
  AutoHide autoHide;
  MemoDialogs dialogs{autoHide, {}};
  FakeUi ui;

  // ASSERT inside a void helper ends only the helper, not the calling test.
  void setPassword(const std::string& text) { ASSERT_TRUE(password.store(text)); }
  bool gate(std::optional<std::string> typed) {
    ui.inputAnswers.push_back(std::move(typed));
    return passMemoPasswordGate(ui, dialogs, password);
  }
};

TEST_F(MemoPasswordTest, GateAsksOnlyWhenAPasswordIsSetAndComparesExactly) {
  struct Case {
    std::optional<std::string> stored;  // nullopt: no file at all
    std::optional<std::string> typed;   // nullopt: cancel
    bool passes;
    std::vector<std::string> messages;
  };
  // An empty stored password behaves like no file: there is no prompt and the gate passes.
  // Otherwise the typed text must match byte for byte, so case and a trailing space matter, and a
  // cancel fails without a message.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, true, {}},
      {"", std::nullopt, true, {}},
      {" ", "", false, {"密码错误！"}},
      {" ", " ", true, {}},
      {"Secret", "secret", false, {"密码错误！"}},
      {"Secret", "Secret", true, {}},
      {"pw ", "pw", false, {"密码错误！"}},
      {"备忘录", "备忘录", true, {}},
      {"Secret", std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    if (c.stored) setPassword(*c.stored);
    // Resets the fake ui so each case sees only its own prompts and messages.
    ui = FakeUi{};
    SCOPED_TRACE(c.stored.value_or("<no file>") + " / " + c.typed.value_or("<cancel>"));
    EXPECT_EQ(gate(c.typed), c.passes);
    EXPECT_EQ(ui.messages(), c.messages);
    bool asked = !ui.shown.empty() && ui.shown.front().kind == "input";
    EXPECT_EQ(asked, c.stored && !c.stored->empty());
    if (asked) {
      EXPECT_EQ(ui.shown.front().text, "请输入密码：");
    }
  }
}

TEST_F(MemoPasswordTest, OnlyAnArgon2idHashIsStored) {
  setPassword("my secret");
  std::string stored = fileText(file);
  // rfind at position 0 checks that the file starts with the $argon2id$ prefix.
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(stored.find("my secret"), std::string::npos);
}

TEST_F(MemoPasswordTest, DefaultCostIsLibsodiumsInteractiveLimit) {
  MemoPassword real(file);
  ASSERT_TRUE(real.store("x"));
  // The hash string carries its own cost parameters, so the cost can be read from the file.
  EXPECT_NE(fileText(file).find("m=65536,t=2"), std::string::npos) << fileText(file);
  EXPECT_TRUE(MemoPassword::matches(real.storedHash(), "x"));
}

TEST_F(MemoPasswordTest, DamagedFileIsAPasswordNobodyKnows) {
  // Text that is not a hash, and 4096 dollar signs, match no input, not even an empty answer or a
  // lone dollar sign.
  std::ofstream(file) << "plain text, not a hash";
  EXPECT_FALSE(gate(""));
  std::ofstream(file) << std::string(4096, '$');
  EXPECT_FALSE(gate("$"));
}

TEST_F(MemoPasswordTest, SettingsFlows) {
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> prompts;
    std::vector<std::string> messages;
    std::string passwordAfter;  // "" = none; checked with a gate
  };
  // When a password is stored it is asked for first. An empty new password clears it, and a wrong
  // old password or a cancel at either prompt keeps the old one.
  const std::vector<Case> cases = {
      {"first password", std::nullopt, {"abc"}, {"请输入新密码："}, {"设置密码成功！"}, "abc"},
      {"a space is a password", std::nullopt, {" "}, {"请输入新密码："}, {"设置密码成功！"}, " "},
      {"change", "old", {"old", "new"}, {"请输入旧密码：", "请输入新密码："}, {"设置密码成功！"}, "new"},
      {"clear", "old", {"old", ""}, {"请输入旧密码：", "请输入新密码："}, {"密码已清空！"}, ""},
      {"wrong old password", "old", {"OLD"}, {"请输入旧密码："}, {"密码错误"}, "old"},
      {"cancel the old password", "old", {std::nullopt}, {"请输入旧密码："}, {}, "old"},
      {"cancel the new password", "old", {"old", std::nullopt}, {"请输入旧密码：", "请输入新密码："}, {}, "old"},
      {"clearing nothing", std::nullopt, {""}, {"请输入新密码："}, {"密码已清空！"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (c.stored) setPassword(*c.stored);
    ui = FakeUi{};
    ui.inputAnswers.assign(c.answers.begin(), c.answers.end());
    runMemoPasswordSettings(ui, dialogs, password);
    std::vector<std::string> prompts;
    for (const auto& s : ui.shown)
      if (s.kind == "input") {
        prompts.push_back(s.text);
        EXPECT_EQ(s.title, s.text);
      }
    EXPECT_EQ(prompts, c.prompts);
    EXPECT_EQ(ui.messages(), c.messages);

    ui = FakeUi{};
    // passwordAfter also serves as the typed answer. With no password the gate asks nothing and
    // passes, and otherwise the answer must match.
    bool gatePasses = gate(c.passwordAfter);
    EXPECT_TRUE(gatePasses);
    EXPECT_EQ(ui.shown.empty(), c.passwordAfter.empty()) << "the gate asks exactly when a password is set";
  }
}

TEST_F(MemoPasswordTest, FailedWriteKeepsTheOldPassword) {
  setPassword("old");
  std::string before = fileText(file);
  // A file-size limit makes every write of the new hash fail, whoever runs the test.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit tiny = previous;
  // An 8-byte limit is far below the size of any stored hash.
  tiny.rlim_cur = 8;
  setrlimit(RLIMIT_FSIZE, &tiny);
  ui.inputAnswers = {"old", "new"};
  runMemoPasswordSettings(ui, dialogs, password);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(ui.messages(), std::vector<std::string>{"设置密码失败！"});
  EXPECT_EQ(fileText(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file left";
}

TEST_F(MemoPasswordTest, MissingFolderFailsWithoutCreatingAnything) {
  // Storing fails when the folder does not exist, and storedHash stays empty.
  MemoPassword elsewhere(dir.path() / "no-such-folder" / "memo-password", MemoPassword::Cost::minimum());
  ui.inputAnswers = {"new"};
  runMemoPasswordSettings(ui, dialogs, elsewhere);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"设置密码失败！"});
  EXPECT_EQ(elsewhere.storedHash(), "");
}

}  // namespace
}  // namespace lz
