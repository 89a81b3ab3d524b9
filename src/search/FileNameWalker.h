#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace lz {

// Finds files whose names contain a piece of text (bytes compared exactly, so the match is
// case-sensitive) below one directory. Hidden files are included; directories whose name
// begins with "." are never entered. A directory's own matches come before those of its
// subdirectories, both in the order the file system lists them. The walk stays on the root's
// file system, never enters a directory named in `mountPoints` (bind mounts share the device
// number) and never follows a symbolic link to a directory, so it cannot loop. Directories
// that cannot be read are passed over.
//
// Directories are listed by several threads at once (the caller's and helpers), but matches
// reach the sink on the caller's thread, in the order above.
class FileNameWalker {
 public:
  using MatchSink = std::function<void(const std::string& fullPath)>;

  FileNameWalker(std::string_view text, const std::atomic<bool>& stop, MatchSink sink);

  // Called on the caller's thread as each directory's matches are about to be passed on (lets
  // a caller pass on what it holds in good time).
  void setDirectoryHook(std::function<void()> hook) { m_directoryHook = std::move(hook); }

  // Mount points (without a trailing "/") the walk must not enter below its root.
  void setMountPoints(std::unordered_set<std::string> mountPoints) { m_mountPoints = std::move(mountPoints); }

  // Threads listing directories besides the caller's; by default one fewer than the processors
  // (at most 3). 0 walks on the caller's thread alone.
  void setHelperThreads(unsigned count) { m_helperThreads = count; }

  // Returns when the tree is done or the stop flag was seen before a match or a subdirectory.
  void walk(const std::string& root);

 private:
  std::string m_text;
  const std::atomic<bool>& m_stop;
  MatchSink m_sink;
  std::function<void()> m_directoryHook;
  std::unordered_set<std::string> m_mountPoints;
  unsigned m_helperThreads;
};

}  // namespace lz
