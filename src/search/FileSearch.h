#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lz {

// Runs file-name walks on worker threads, one per root. Every search is a numbered run;
// starting a new one or stopping ends the walkers of the old one, so the caller can drop
// whatever of an earlier run still arrives. Matches come in batches, each root's in walk
// order, through callbacks made on the worker threads.
class FileSearch {
 public:
  struct Callbacks {
    std::function<void(std::uint64_t run, std::vector<std::string> paths)> results;
    // After the last walker of the run has delivered its final batch.
    std::function<void(std::uint64_t run)> finished;
  };

  explicit FileSearch(Callbacks callbacks);
  ~FileSearch();
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;

  // Stops the current run and starts a new one; returns its number. `mountPoints` are never
  // entered below a root.
  std::uint64_t start(const std::vector<std::string>& roots, const std::string& text,
                      const std::vector<std::string>& mountPoints);
  // Walkers stop before their next match or subdirectory; what they found is still delivered.
  void stop();
  std::uint64_t currentRun() const { return m_run; }

 private:
  struct Run;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void reapFinishedWorkers();
  void work(std::shared_ptr<Run> run, std::string root) const;

  Callbacks m_callbacks;
  std::uint64_t m_run = 0;
  std::shared_ptr<Run> m_current;
  std::vector<Worker> m_workers;
};

}  // namespace lz
