// Saves memos into a memo table until it is killed, appending "new N" or "edit N" to a
// progress file after each save that reported success. The crash test kills it with SIGKILL
// and checks the reopened table against that file.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "memo/MemoRecord.h"
#include "platform/SqliteRecordTable.h"

namespace {

bool report(int fd, const std::string& line) {
  std::string text = line + "\n";
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  auto table = lz::SqliteRecordTable::open(argv[1], lz::memoTableLayout());
  int progress = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (!table || progress < 0) return 1;
  const pid_t parent = ::getppid();
  // Record 1 is rewritten in edit mode after every new memo.
  if (table->recordCount() == 0) {
    lz::MemoRecord counter;
    counter.title = "counter";
    if (!lz::saveMemo(*table, 0, counter)) return 1;
  }
  // Stops by itself if the test that started it is gone.
  for (int round = 0; round < 100000 && ::getppid() == parent; ++round) {
    int next = table->recordCount() + 1;
    lz::MemoRecord memo;
    memo.title = "memo " + std::to_string(next);
    memo.body = "正文 " + std::to_string(next) + std::string(static_cast<std::size_t>(next % 7) * 100, 'x');
    memo.savedAt = {2026, 3, 5, 14, 30, next % 60};
    memo.alarmArmed = next % 2 == 0;
    memo.alarm = {3, 5, 14, next % 60};
    if (lz::saveMemo(*table, 0, memo)) report(progress, "new " + std::to_string(next));

    lz::MemoRecord counter;
    counter.title = "counter";
    counter.body = std::to_string(next);
    if (lz::saveMemo(*table, 1, counter)) report(progress, "edit " + std::to_string(next));
  }
  return 0;
}
