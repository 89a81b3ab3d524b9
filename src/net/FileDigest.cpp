/*
 * Hashes a file with SHA-256 through libsodium and compares the lower-case hex result with the
 * digest published in the settings. sodium_init runs once per process, before the first hash, and
 * the file is read in 64 KiB blocks.
 */
#include "net/FileDigest.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <mutex>

#include "net/SettingsStore.h"

namespace lz {

bool isSha256Hex(std::string_view text) {
  return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string sha256HexOfFile(const std::filesystem::path& file) {
  static std::once_flag once;
  // Only libsodium's random source can fail to start; hashing works regardless.
  std::call_once(once, [] {
    if (sodium_init() < 0) return;
  });
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::array<char, 64 * 1024> buffer{};
  // The last, short block makes read() fail at the end of the file, yet gcount() still gives its
  // bytes, so they are hashed too.
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  // A read error, unlike reaching the end, gives an empty result, which never equals a valid
  // published digest.
  if (in.bad()) return {};
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return hex.data();
}

bool matchesPublishedDigest(const std::filesystem::path& file, const std::string& name, SettingsStore& settings) {
  const std::string published = settings.read(kDigestSection, name);
  // A missing or malformed published digest fails before the file is read at all.
  return isSha256Hex(published) && sha256HexOfFile(file) == published;
}

}  // namespace lz
