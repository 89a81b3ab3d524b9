/*
 * Answers system questions from /proc, POSIX calls and the real-time clock, and pages process
 * memory out to swap. Process facts come from parsing each process's stat and status files.
 * Page-out reads a process's maps file into address ranges and hands them in batches to
 * pageOutRanges, which calls madvise for this process or process_madvise on a pidfd for another,
 * both with MADV_PAGEOUT. Every /proc read goes through readWholeFile, and the stop token is
 * checked between batches so a long page-out can end early.
 */
#include "platform/linux/LinuxSystemInfo.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <memory>

namespace lz {
namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifferenceSeconds = 11'644'473'600;

// /proc files report no size, so the text grows in 8 KiB pieces until end of file, and reads
// interrupted by a signal are retried. An error partway keeps what was read; only a failed open
// gives nullopt.
std::optional<std::string> readWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[8192];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
struct IfAddrsFreer {
  void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

// True only for a non-empty name made of ASCII digits, the form /proc gives process directories;
// "self" and the like are rejected.
bool isProcessId(const char* name) {
  if (*name == '\0') return false;
  for (; *name; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

// A text with no hex digits leaves the value 0. Example: "7f00" gives 32512.
std::uint64_t hexNumber(std::string_view text) {
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

// The mapped ranges of a process from its "maps" file. The vsyscall page is the kernel's,
// not the process's, and is left out.
std::vector<iovec> mappedRanges(std::string_view maps) {
  // A line such as "1000-3000 rw-p ..." gives iov_base 0x1000 and iov_len 0x2000. Lines without a
  // dash before the first space are skipped, and an empty or reversed range is dropped, so no
  // zero-length iovec reaches the kernel.
  std::vector<iovec> ranges;
  while (!maps.empty()) {
    std::size_t end = maps.find('\n');
    std::string_view line = maps.substr(0, end);
    maps = end == std::string_view::npos ? std::string_view{} : maps.substr(end + 1);
    std::size_t dash = line.find('-');
    std::size_t space = line.find(' ');
    if (dash == std::string_view::npos || space == std::string_view::npos || space < dash) continue;
    if (line.ends_with("[vsyscall]")) continue;
    std::uint64_t from = hexNumber(line.substr(0, dash));
    std::uint64_t to = hexNumber(line.substr(dash + 1, space - dash - 1));
    if (to > from) ranges.push_back({reinterpret_cast<void*>(from), static_cast<std::size_t>(to - from)});
  }
  return ranges;
}

// Advises every range in batches through `advise` (process_madvise for another process,
// madvise for this one). A range the kernel refuses (locked or device memory) ends a batch
// early; it is skipped and the rest goes on. A refusal of the whole process ends it.
template <typename Advise>
PageOutResult pageOutRanges(std::vector<iovec>& ranges, const std::stop_token& stop, Advise advise) {
  std::size_t next = 0;
  bool anyDone = ranges.empty();
  while (next < ranges.size() && !stop.stop_requested()) {
    std::size_t count = std::min<std::size_t>(IOV_MAX, ranges.size() - next);
    ssize_t done = advise(&ranges[next], count);
    if (done < 0) {
      // Permission denied or no such system call stops the whole page-out: Done if an earlier
      // batch already went through, else Refused.
      if (errno == EPERM || errno == EACCES || errno == ENOSYS)
        return anyDone ? PageOutResult::Done : PageOutResult::Refused;
      if (errno == ESRCH) return PageOutResult::Gone;
      // Any other error means the kernel would not take this one range, so it is skipped and the
      // next batch starts after it.
      ++next;
      continue;
    }
    anyDone = true;
    std::size_t batchEnd = next + count;
    auto remaining = static_cast<std::size_t>(done);
    while (next < batchEnd && remaining >= ranges[next].iov_len) remaining -= ranges[next++].iov_len;
    // Each pass moves next forward by at least one range, so the loop always ends.
    if (next < batchEnd) ++next;
  }
  return anyDone ? PageOutResult::Done : PageOutResult::Refused;
}

// This process pages out its own memory with madvise, which needs no privilege.
PageOutResult pageOutSelf(const std::stop_token& stop) {
  auto maps = readWholeFile("/proc/self/maps");
  if (!maps) return PageOutResult::Refused;
  std::vector<iovec> ranges = mappedRanges(*maps);
  // Gives madvise the same contract as process_madvise: bytes advised, or -1 with errno when the
  // first range fails. A failure later in the batch shows as a short count.
  return pageOutRanges(ranges, stop, [](iovec* batch, std::size_t count) -> ssize_t {
    ssize_t advised = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (::madvise(batch[i].iov_base, batch[i].iov_len, MADV_PAGEOUT) != 0) {
        if (i == 0) return -1;
        break;  // reported like a short batch: this range is skipped
      }
      advised += static_cast<ssize_t>(batch[i].iov_len);
    }
    return advised;
  });
}

// ESRCH at the pidfd, the empty request or the maps read is reported as Gone, a process that has
// ended; other failures leave Refused. The pidfd is closed on every path before returning.
PageOutResult pageOutOther(int pid, const std::stop_token& stop) {
  // Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) return errno == ESRCH ? PageOutResult::Gone : PageOutResult::Refused;
  PageOutResult result = PageOutResult::Refused;
  // An empty request tells whether the kernel lets us advise this process at all, before
  // its map is read.
  if (::process_madvise(pidFd, nullptr, 0, MADV_PAGEOUT, 0) == 0) {
    if (auto maps = readWholeFile("/proc/" + std::to_string(pid) + "/maps")) {
      std::vector<iovec> ranges = mappedRanges(*maps);
      // A kernel thread has no memory map of its own.
      result =
          ranges.empty() ? PageOutResult::Gone : pageOutRanges(ranges, stop, [pidFd](iovec* batch, std::size_t count) {
            return ::process_madvise(pidFd, batch, count, MADV_PAGEOUT, 0);
          });
    } else {
      result = PageOutResult::Gone;
    }
  } else if (errno == ESRCH) {
    result = PageOutResult::Gone;
  }
  ::close(pidFd);
  return result;
}

// Fields of /proc/<pid>/stat after the command name, which may itself hold blanks and ")".
std::optional<ProcessFacts> readProcessFacts(int pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  auto stat = readWholeFile(dir + "/stat");
  auto status = readWholeFile(dir + "/status");
  if (!stat || !status) return std::nullopt;
  // The last ")" ends the command name, since the name may itself contain ")". Example: "42 (a) b)
  // S 1 42 42" leaves " S 1 42 42".
  const std::size_t nameEnd = stat->rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  // state ppid pgrp session ...
  std::string_view rest = std::string_view(*stat).substr(nameEnd + 1);
  std::vector<long> numbers;
  std::size_t at = rest.find_first_not_of(' ');
  // Skipping the state letter leaves ppid, pgrp and session as the three numbers read; the process
  // group is read only to reach the session.
  at = rest.find(' ', at);  // past the state letter
  while (numbers.size() < 3 && at != std::string_view::npos) {
    at = rest.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    long value = 0;
    auto [end, error] = std::from_chars(rest.data() + at, rest.data() + rest.size(), value);
    if (error != std::errc{}) return std::nullopt;
    numbers.push_back(value);
    at = static_cast<std::size_t>(end - rest.data());
  }
  // Matching with the leading newline keeps the match at a line start; the first field after
  // "Uid:" is the real user id.
  const std::size_t uidAt = status->find("\nUid:");
  if (numbers.size() < 3 || uidAt == std::string::npos) return std::nullopt;
  const char* uidText = status->data() + uidAt + 5;
  while (*uidText == ' ' || *uidText == '\t') ++uidText;
  unsigned uid = 0;
  if (std::from_chars(uidText, status->data() + status->size(), uid).ec != std::errc{}) return std::nullopt;
  return ProcessFacts{pid, static_cast<int>(numbers[0]), static_cast<int>(numbers[2]), uid};
}

}  // namespace

std::optional<std::string> LinuxSystemInfo::readProcFile(std::string_view name) {
  return readWholeFile("/proc/" + std::string(name));
}

long LinuxSystemInfo::clockTicksPerSecond() {
  static const long ticks = [] {
    long value = ::sysconf(_SC_CLK_TCK);
    return value > 0 ? value : 100L;
  }();
  return ticks;
}

// The seconds are moved to a 1601 epoch and scaled to 100 ns units, plus the nanoseconds divided
// by 100. Example: tv_sec 0 and tv_nsec 250 give 116444736000000000 + 2.
std::int64_t LinuxSystemInfo::systemTime100ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<std::int64_t>(now.tv_sec) + kEpochDifferenceSeconds) * 10'000'000 + now.tv_nsec / 100;
}

// Dotted IPv4 addresses of every interface except loopback; interfaces without an address are
// skipped, and a failed getifaddrs gives an empty list.
std::vector<std::string> LinuxSystemInfo::ipv4Addresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return addresses;
  std::unique_ptr<ifaddrs, IfAddrsFreer> owner(list);
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (entry->ifa_flags & IFF_LOOPBACK) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) addresses.emplace_back(text);
  }
  return addresses;
}

ProcessFacts LinuxSystemInfo::ownProcess() {
  const int pid = static_cast<int>(::getpid());
  return {pid, static_cast<int>(::getppid()), static_cast<int>(::getsid(0)), static_cast<unsigned>(::getuid())};
}

std::vector<ProcessFacts> LinuxSystemInfo::listProcesses() {
  std::vector<ProcessFacts> processes;
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return processes;
  while (dirent* entry = ::readdir(proc.get()))
    if (isProcessId(entry->d_name))
      if (auto facts = readProcessFacts(std::atoi(entry->d_name))) processes.push_back(*facts);
  return processes;
}

// Reads the hex effective capability mask after "CapEff:" and tests bit 23, CAP_SYS_NICE, which
// process_madvise needs for another process. A mask that does not parse stays 0 and gives false.
bool LinuxSystemInfo::mayPageOutOthers() {
  constexpr int kCapSysNice = 23;
  auto status = readWholeFile("/proc/self/status");
  if (!status) return false;
  const std::size_t at = status->find("\nCapEff:");
  if (at == std::string::npos) return false;
  const char* digits = status->data() + at + 8;
  while (*digits == ' ' || *digits == '\t') ++digits;
  std::uint64_t effective = 0;
  std::from_chars(digits, status->data() + status->size(), effective, 16);
  return (effective >> kCapSysNice) & 1;
}

PageOutResult LinuxSystemInfo::pageOutProcess(int pid, std::stop_token stop) {
  if (pid == static_cast<int>(::getpid())) return pageOutSelf(stop);
  return pageOutOther(pid, stop);
}

}  // namespace lz
