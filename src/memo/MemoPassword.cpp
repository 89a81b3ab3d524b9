#include "memo/MemoPassword.h"

#include <sodium.h>

#include <fstream>
#include <optional>

#include "memo/MemoDialogs.h"
#include "platform/Ui.h"
#include "settings/AtomicFile.h"

namespace lz {
namespace {

int showMessage(Ui& ui, MemoDialogs& dialogs, std::string_view text) {
  MemoDialogs::Scope scope(dialogs);
  return ui.messageBox(text);
}

std::optional<std::string> askMasked(Ui& ui, MemoDialogs& dialogs, std::string_view prompt) {
  MemoDialogs::Scope scope(dialogs);
  return ui.inputBox(prompt, prompt, {}, true);
}

}  // namespace

MemoPassword::Cost MemoPassword::Cost::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

MemoPassword::Cost MemoPassword::Cost::minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

MemoPassword::MemoPassword(std::filesystem::path file, Cost cost) : m_file(std::move(file)), m_cost(cost) {
  // Idempotent. It fails only without a random source; hashing then fails too and the
  // password settings report "设置密码失败！".
  if (sodium_init() < 0) m_cost = {};
}

std::string MemoPassword::storedHash() const {
  std::ifstream in(m_file, std::ios::binary);
  // A valid hash is shorter than crypto_pwhash_STRBYTES; a longer file is damage, not a hash,
  // and is read no further than that.
  std::string hash(crypto_pwhash_STRBYTES, '\0');
  in.read(hash.data(), static_cast<std::streamsize>(hash.size()));
  hash.resize(static_cast<std::size_t>(in.gcount()));
  return hash;
}

bool MemoPassword::matches(const std::string& hash, std::string_view typed) {
  if (hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

bool MemoPassword::store(std::string_view password) {
  std::string hash;
  if (!password.empty()) {
    char text[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(text, password.data(), password.size(), m_cost.operations, m_cost.memoryBytes) != 0)
      return false;
    hash = text;
  }
  // The user's alone, like the memo table it guards: a hash open to others could be guessed
  // at offline.
  return replaceFileAtomically(m_file, hash, kPrivateFileMode);
}

bool passMemoPasswordGate(Ui& ui, MemoDialogs& dialogs, const MemoPassword& password) {
  std::string hash = password.storedHash();
  if (hash.empty()) return true;
  auto typed = askMasked(ui, dialogs, "请输入密码：");
  if (!typed) return false;
  if (!MemoPassword::matches(hash, *typed)) {
    showMessage(ui, dialogs, "密码错误！");
    return false;
  }
  return true;
}

void runMemoPasswordSettings(Ui& ui, MemoDialogs& dialogs, MemoPassword& password) {
  std::string hash = password.storedHash();
  if (!hash.empty()) {
    auto old = askMasked(ui, dialogs, "请输入旧密码：");
    if (!old) return;
    if (!MemoPassword::matches(hash, *old)) {
      showMessage(ui, dialogs, "密码错误");
      return;
    }
  }
  auto fresh = askMasked(ui, dialogs, "请输入新密码：");
  if (!fresh) return;
  const char* outcome = fresh->empty() ? "密码已清空！" : "设置密码成功！";
  if (!password.store(*fresh)) outcome = "设置密码失败！";
  showMessage(ui, dialogs, outcome);
}

}  // namespace lz
