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

bool isProcessId(const char* name) {
  if (*name == '\0') return false;
  for (; *name; ++name)
    if (*name < '0' || *name > '9') return false;
  return true;
}

std::uint64_t hexNumber(std::string_view text) {
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return value;
}

// The mapped ranges of a process from its "maps" file. The vsyscall page is the kernel's,
// not the process's, and is left out.
std::vector<iovec> mappedRanges(std::string_view maps) {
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

// Advises every range in batches. A range the kernel refuses (locked or device memory) ends
// a batch early; it is skipped and the rest goes on. A refusal of the whole process ends it.
void pageOutRanges(int pidFd, std::vector<iovec>& ranges, const std::stop_token& stop) {
  std::size_t next = 0;
  while (next < ranges.size() && !stop.stop_requested()) {
    std::size_t count = std::min<std::size_t>(IOV_MAX, ranges.size() - next);
    ssize_t done = ::process_madvise(pidFd, &ranges[next], count, MADV_PAGEOUT, 0);
    if (done < 0) {
      if (errno == EPERM || errno == ESRCH || errno == ENOSYS || errno == EACCES) return;
      ++next;
      continue;
    }
    std::size_t batchEnd = next + count;
    auto remaining = static_cast<std::size_t>(done);
    while (next < batchEnd && remaining >= ranges[next].iov_len) remaining -= ranges[next++].iov_len;
    if (next < batchEnd) ++next;
  }
}

void pageOutProcess(int pid, const std::stop_token& stop) {
  // Through syscall(): glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
  int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidFd < 0) return;
  // An empty request tells whether the kernel lets us advise this process at all, before
  // its map is read.
  if (::process_madvise(pidFd, nullptr, 0, MADV_PAGEOUT, 0) == 0) {
    if (auto maps = readWholeFile("/proc/" + std::to_string(pid) + "/maps")) {
      std::vector<iovec> ranges = mappedRanges(*maps);
      pageOutRanges(pidFd, ranges, stop);
    }
  }
  ::close(pidFd);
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

std::int64_t LinuxSystemInfo::systemTime100ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<std::int64_t>(now.tv_sec) + kEpochDifferenceSeconds) * 10'000'000 + now.tv_nsec / 100;
}

int LinuxSystemInfo::interfaceIndex(const std::string& name) {
  return static_cast<int>(::if_nametoindex(name.c_str()));
}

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

void LinuxSystemInfo::pageOutAllProcesses(std::stop_token stop) {
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return;
  while (dirent* entry = ::readdir(proc.get())) {
    if (stop.stop_requested()) return;
    if (isProcessId(entry->d_name)) pageOutProcess(std::atoi(entry->d_name), stop);
  }
}

}  // namespace lz
