#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace lz {

enum class FileReadStatus { Ok, Missing, Failed };

// Reads the whole file into `bytes` (cleared first).
FileReadStatus readWholeFile(const std::filesystem::path& file, std::string& bytes);

// Writes `bytes` to a temporary file beside `file`, flushes it to disk and renames it over
// `file`, so readers see either the old or the new content, never a mix. An existing file
// keeps its permission bits. On failure the old file is untouched and false is returned.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The process-wide mutex that serialises read-modify-write cycles on one file; every path
// spelling of the same file gets the same mutex.
std::mutex& writeMutexFor(const std::filesystem::path& file);

}  // namespace lz
