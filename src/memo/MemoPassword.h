#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace lz {

class MemoDialogs;
class Ui;

// The one optional password in front of the memo commands. Only an Argon2id hash of it is
// kept, in a file beside the executable that every user of this copy shares; a missing or
// empty file means no password. The file is read afresh at every use.
class MemoPassword {
 public:
  // Argon2id cost of new hashes. Verification reads the cost from the stored hash.
  struct Cost {
    unsigned long long operations;
    std::size_t memoryBytes;
    static Cost interactive();  // libsodium's interactive limits (a few tenths of a second)
    static Cost minimum();      // for tests only
  };

  explicit MemoPassword(std::filesystem::path file, Cost cost = Cost::interactive());

  // The stored hash; empty when no password is set.
  std::string storedHash() const;
  // True when `typed` is the password behind `hash` (exact bytes, no trimming).
  static bool matches(const std::string& hash, std::string_view typed);
  // Replaces the stored password; the empty text clears it. The file is replaced atomically:
  // on failure the old one stays as it was.
  [[nodiscard]] bool store(std::string_view password);

 private:
  std::filesystem::path m_file;
  Cost m_cost;
};

// The gate of add, open, delete one and delete all: passes at once without a password,
// otherwise asks for it ("请输入密码：", masked). Cancel stops silently; a wrong one shows
// "密码错误！" and stops.
bool passMemoPasswordGate(Ui& ui, MemoDialogs& dialogs, const MemoPassword& password);

// "备忘录密码设置(&S)": asks for the old password when one is set, then for the new one,
// stores it and reports "设置密码成功！", "密码已清空！" or "设置密码失败！".
void runMemoPasswordSettings(Ui& ui, MemoDialogs& dialogs, MemoPassword& password);

}  // namespace lz
