/*
 * Runs searches on one worker thread. submit keeps only the newest request, replacing any not yet
 * picked up, under a new generation number. The worker parses and evaluates it under a shared lock
 * on the index, then passes an early first screen and the complete list to the callback from its
 * own thread. A search stops once the generation moves on (a newer submit or destruction), and its
 * result is dropped.
 */
#include "finder/QueryRunner.h"

namespace lz::finder {

QueryRunner::QueryRunner(IndexHolder& holder, std::function<void(QueryResult)> deliver)
    : m_holder(holder), m_deliver(std::move(deliver)), m_thread([this] { run(); }) {}

QueryRunner::~QueryRunner() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    // Bumping the generation cancels a running search, so join waits only until its next check.
    ++m_generation;
  }
  m_wake.notify_all();
  m_thread.join();
}

std::uint64_t QueryRunner::submit(QueryRequest request) {
  std::uint64_t generation;
  {
    std::lock_guard lock(m_mutex);
    generation = ++m_generation;
    m_pending.emplace(generation, std::move(request));
  }
  m_wake.notify_all();
  return generation;
}

void QueryRunner::run() {
  // Kept across jobs so its allocation is reused.
  std::vector<std::uint8_t> matched;
  for (;;) {
    std::pair<std::uint64_t, QueryRequest> job;
    {
      std::unique_lock lock(m_mutex);
      // Stopping takes priority over a waiting request.
      m_wake.wait(lock, [this] { return m_stopping || m_pending; });
      if (m_stopping) return;
      job = std::move(*m_pending);
      m_pending.reset();
    }
    const std::uint64_t generation = job.first;
    const QueryRequest& request = job.second;
    const auto cancelled = [this, generation] { return m_generation.load(std::memory_order_relaxed) != generation; };

    QueryResult result;
    result.generation = generation;
    {
      // Held for the whole search; a null index yields an empty complete result.
      std::shared_lock indexLock(m_holder.lock);
      const FileIndex* index = m_holder.index.get();
      if (index) {
        const Query query = Query::parse(request.text, request.options);
        result.error = query.error();
        const bool all = query.matchesEverything();
        const auto firstScreen = [&](const std::vector<std::uint32_t>& ids) {
          QueryResult partial;
          partial.generation = generation;
          partial.ids = ids;
          partial.error = result.error;
          m_deliver(std::move(partial));
        };
        // A query that matches often fills the first screen from the head of the sorted list
        // at once; the whole list follows from a pass over every name.
        bool shown = false;
        if (!all) {
          std::vector<std::uint32_t> head;
          if (query.firstInOrder(*index, request.column, request.descending, kFirstScreen,
                                 query.needsPath() ? kProbePaths : kProbeNames, head, cancelled) &&
              head.size() == kFirstScreen) {
            firstScreen(head);
            shown = true;
          }
          // `continue` drops a cancelled job without delivering anything and releases the lock on
          // the way.
          if (cancelled() || !query.evaluate(*index, matched, cancelled)) continue;
        }
        if (!collectSorted(*index, all ? nullptr : &matched, request.column, request.descending, result.ids, cancelled,
                           kFirstScreen,
                           shown ? std::function<void(const std::vector<std::uint32_t>&)>() : firstScreen))
          continue;
      }
    }
    result.complete = true;
    // Checked once more so a result superseded during sorting is not delivered.
    if (!cancelled()) m_deliver(std::move(result));
  }
}

}  // namespace lz::finder
