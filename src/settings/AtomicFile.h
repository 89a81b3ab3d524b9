#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace lz {

enum class FileReadStatus { Ok, Missing, Failed };

// Reads the whole file into `bytes` (cleared first).
[[nodiscard]] FileReadStatus readWholeFile(const std::filesystem::path& file, std::string& bytes);

// What the program writes that holds the user's content or names is for the user alone,
// whatever the umask says.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

// Writes `bytes` to a temporary file beside `file`, flushes it to disk and renames it over
// `file`, so readers see either the old or the new content, never a mix. A new file gets
// `newFileMode`; an existing file keeps its permission bits (see ReplacingFile::commit). On
// failure the old file is untouched and false is returned.
[[nodiscard]] bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                         unsigned newFileMode = 0644);

// The same replacement for content written piece by piece or by a library that writes to a
// file name of its own: the content goes to a hidden temporary file beside the target
// (`temporaryPath()`, open as `fd()`), and only `commit` puts it in the target's place. An
// object destroyed without a successful commit removes its temporary file.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::filesystem::path& target);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // False when no temporary file could be made (nothing to write to).
  bool isOpen() const { return !m_temporary.empty(); }
  int fd() const { return m_fd; }
  const std::filesystem::path& temporaryPath() const { return m_temporary; }

  // Appends at the temporary file's current position.
  [[nodiscard]] bool write(std::string_view bytes);
  // Flushes the temporary file to disk, gives it the permission bits of the file it replaces
  // (`newFileMode` when there is none) and renames it over the target. When `newFileMode`
  // grants others nothing, the replacement never does either, whatever the old file had.
  [[nodiscard]] bool commit(unsigned newFileMode = 0644);
  // Removes the temporary file now.
  void discard();

 private:
  std::filesystem::path m_target;
  std::filesystem::path m_temporary;
  int m_fd = -1;
};

// Unfinished writes live under a hidden name with a fixed mark, ".<name>.lz-part-XXXXXX" in
// the target's folder, so that a later start can tell what a killed write left behind from
// the user's own files.
inline constexpr std::string_view kTemporaryMark = ".lz-part-";
// The mkostemp pattern of a temporary file for `target` (its six X are to be replaced).
std::string temporaryPatternFor(const std::filesystem::path& target);
// True for a file name made from such a pattern.
bool isLeftoverTemporary(std::string_view fileName);
// Removes the leftover temporary files directly inside `folder`; returns how many went.
std::size_t removeLeftoverTemporaries(const std::filesystem::path& folder);

// Makes `folder` (and missing parents) with the user's access only; an existing folder of
// the user's is narrowed to that. False when it is not a folder of this user afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);
// Takes the group's and others' access away from a file or folder of this user. Symbolic
// links, other users' files and missing paths are left alone (false; true otherwise).
bool narrowToPrivate(const std::filesystem::path& path);

// The process-wide mutex that serialises read-modify-write cycles on one file; every path
// spelling of the same file gets the same mutex.
std::mutex& writeMutexFor(const std::filesystem::path& file);

}  // namespace lz
