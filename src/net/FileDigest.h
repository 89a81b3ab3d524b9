#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lz {

class SettingsStore;

// The digests of downloadable files are published on the version feed and kept in this
// section of config.ini, one key per download: "program" for the program itself, the archive
// name without ".zip" for each group of a sibling tool ("Zeldor2").
inline constexpr const char* kDigestSection = "jiaoyan";
inline constexpr const char* kProgramDigestName = "program";

// 64 lower-case hexadecimal digits.
bool isSha256Hex(std::string_view text);
// The SHA-256 of the file's bytes as 64 lower-case hex digits; empty when it cannot be read.
std::string sha256HexOfFile(const std::filesystem::path& file);
// True only when a digest is published under `name` and the file has exactly that digest.
bool matchesPublishedDigest(const std::filesystem::path& file, const std::string& name, SettingsStore& settings);

}  // namespace lz
