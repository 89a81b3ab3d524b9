#include "search/FileSearch.h"

#include <chrono>
#include <unordered_set>

#include "search/FileNameWalker.h"

namespace lz {
namespace {

// A batch goes out when it is this large or this old, so the list fills steadily without
// one posted event per match.
constexpr std::size_t kBatchSize = 512;
constexpr auto kBatchAge = std::chrono::milliseconds(100);

}  // namespace

struct FileSearch::Run {
  std::uint64_t number = 0;
  std::string text;
  std::unordered_set<std::string> mountPoints;
  std::atomic<bool> stop{false};
  std::atomic<int> walkersLeft{0};
};

FileSearch::FileSearch(Callbacks callbacks) : m_callbacks(std::move(callbacks)) {}

FileSearch::~FileSearch() {
  stop();
  for (auto& worker : m_workers) worker.thread.join();
}

std::uint64_t FileSearch::start(const std::vector<std::string>& roots, const std::string& text,
                                const std::vector<std::string>& mountPoints) {
  stop();
  reapFinishedWorkers();
  auto run = std::make_shared<Run>();
  run->number = ++m_run;
  run->text = text;
  run->mountPoints.insert(mountPoints.begin(), mountPoints.end());
  run->walkersLeft = static_cast<int>(roots.size());
  m_current = run;
  if (roots.empty() && m_callbacks.finished) m_callbacks.finished(run->number);
  for (const auto& root : roots) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, run, root, done] {
      work(run, root);
      done->store(true);
    });
    m_workers.push_back({std::move(thread), done});
  }
  return run->number;
}

void FileSearch::stop() {
  if (m_current) m_current->stop = true;
}

void FileSearch::reapFinishedWorkers() {
  std::erase_if(m_workers, [](Worker& worker) {
    if (!worker.done->load()) return false;
    worker.thread.join();
    return true;
  });
}

void FileSearch::work(std::shared_ptr<Run> run, std::string root) const {
  std::vector<std::string> batch;
  auto batchStarted = std::chrono::steady_clock::now();
  auto deliver = [&] {
    if (!batch.empty() && m_callbacks.results) m_callbacks.results(run->number, std::move(batch));
    batch.clear();
    batchStarted = std::chrono::steady_clock::now();
  };

  FileNameWalker walker(run->text, run->stop, [&](const std::string& path) {
    batch.push_back(path);
    if (batch.size() >= kBatchSize || std::chrono::steady_clock::now() - batchStarted >= kBatchAge) deliver();
  });
  walker.setDirectoryHook([&] {
    if (!batch.empty() && std::chrono::steady_clock::now() - batchStarted >= kBatchAge) deliver();
  });
  auto mountPoints = run->mountPoints;
  mountPoints.erase(root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root);
  walker.setMountPoints(std::move(mountPoints));
  walker.walk(root);
  deliver();
  if (run->walkersLeft.fetch_sub(1) == 1 && m_callbacks.finished) m_callbacks.finished(run->number);
}

}  // namespace lz
