#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "finder/FileIndex.h"
#include "finder/Query.h"

namespace lz::finder {

// The live index and its lock: queries read under a shared lock, changes take it alone.
struct IndexHolder {
  std::shared_mutex lock;
  std::unique_ptr<FileIndex> index;
};

struct QueryRequest {
  std::string text;
  QueryOptions options;
  SortColumn column = SortColumn::Name;
  bool descending = false;
};

struct QueryResult {
  std::uint64_t generation = 0;
  std::vector<std::uint32_t> ids;
  bool complete = false;  // false: the first screen of the sorted list, the rest follows
  std::string error;
};

// Runs one query at a time on its own thread. Every submit() starts a new generation; a
// running query sees the change within a few thousand entries and gives up, so only the
// newest text is ever finished. Results go to `deliver` on the runner's thread.
class QueryRunner {
 public:
  static constexpr std::size_t kFirstScreen = 200;
  // Entries tested in sorted order for the first screen before a full pass takes over (a path
  // costs more to test than a name).
  static constexpr std::size_t kProbeNames = 20000;
  static constexpr std::size_t kProbePaths = 2000;

  QueryRunner(IndexHolder& holder, std::function<void(QueryResult)> deliver);
  ~QueryRunner();

  std::uint64_t submit(QueryRequest request);
  // Makes the running query give up (before the index changes).
  void cancel() { ++m_generation; }
  std::uint64_t generation() const { return m_generation.load(); }

 private:
  void run();

  IndexHolder& m_holder;
  std::function<void(QueryResult)> m_deliver;
  std::atomic<std::uint64_t> m_generation{0};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<std::pair<std::uint64_t, QueryRequest>> m_pending;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace lz::finder
