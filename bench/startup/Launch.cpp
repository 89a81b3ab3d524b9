/*
 * Starts a program in a throwaway folder and measures it from outside. RunFolder builds a
 * temporary tree with its own home, XDG folders and runtime folder, links or copies the program
 * into it, gives an environment that points there and leaves out the desktop-session variables,
 * and on destruction ends every process whose executable lies inside it. spawnProgram and
 * endProgram start and stop a program. RootWatch listens on the X root window so a caller can time
 * when a process's window appears or moves off screen. The /proc readers give memory, CPU ticks,
 * context switches and run time, and waitQuiet waits until CPU ticks stop changing.
 */
#include "Launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace lzbench {

namespace {

// Returns pointers into the strings of items, followed by a null, as argv and envp need. The
// pointers are valid only while items lives unchanged, which is why spawnProgram keeps both
// vectors alive until posix_spawnp returns.
std::vector<char*> cStrings(const std::vector<std::string>& items) {
  std::vector<char*> out;
  for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Non-blocking: true only when this call collected the exit of pid. For a pid that is not a child
// of this process, waitpid fails, so the result is false.
bool reaped(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

// Polls reaped every 10 ms until the deadline; a timeout of 0 or less returns false at once.
bool waitReaped(pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    if (reaped(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// only_if_exists is 0, so the server creates the atom when needed; a failed request gives atom 0.
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : 0;
  free(reply);
  return atom;
}

// Reads through rdbuf rather than by file size, because /proc files report size 0 yet have
// contents; a missing file gives an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Finds "key:" at the start of a line and parses the number after the colon, skipping blanks; 0
// when the key is absent. The colon is part of the match, so "Pss" does not match a "Pss_Anon:"
// line. Example: "\nPss:    2048 kB" gives 2048. It also reads plain counts such as context
// switches, not only kB.
long long fieldKb(const std::string& text, const std::string& key) {
  const auto at = text.find("\n" + key + ":");
  const auto from = at == std::string::npos ? (text.starts_with(key + ":") ? 0 : std::string::npos) : at + 1;
  if (from == std::string::npos) return 0;
  return std::atoll(text.c_str() + from + key.size() + 1);
}

}  // namespace

// ---- the run folder ----

RunFolder::RunFolder(const fs::path& program) {
  std::string pattern = (fs::temp_directory_path() / "lz-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  m_root = pattern;
  for (const char* dir : {"run", "home/.config", "home/.local/share", "home/.cache", "runtime"})
    fs::create_directories(m_root / dir);
  // The XDG base directory specification requires the runtime folder to be accessible by its owner
  // only.
  chmod((m_root / "runtime").c_str(), 0700);
  m_program = runDir() / program.filename();
  std::error_code linkError;
  // A hard link is tried first and a copy made when linking fails, for example across file
  // systems. Either way the running program's /proc exe link lies under m_root, which
  // endProgramsRunningHere relies on.
  fs::create_hard_link(program, m_program, linkError);
  if (linkError) fs::copy_file(program, m_program);
}

RunFolder::~RunFolder() {
  // Programs are ended before the folder is removed; the error_code form keeps remove_all from
  // throwing out of the destructor.
  endProgramsRunningHere();
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

// Inherited variables are kept unless they are in dropped or in set; the set ones are appended
// afterwards, so each of the six names appears exactly once with the folder's value.
std::vector<std::string> RunFolder::environment() const {
  const std::vector<std::pair<std::string, std::string>> set = {
      {"HOME", (m_root / "home").string()},
      {"XDG_CONFIG_HOME", (m_root / "home/.config").string()},
      {"XDG_DATA_HOME", (m_root / "home/.local/share").string()},
      {"XDG_CACHE_HOME", (m_root / "home/.cache").string()},
      {"XDG_RUNTIME_DIR", (m_root / "runtime").string()},
      {"QT_QPA_PLATFORM", "xcb"},
  };
  // Variables that would lead the program to the real desktop session are left out.
  const char* const dropped[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",  "DESKTOP_SESSION",
                                 "SESSION_MANAGER",          "QT_QPA_PLATFORMTHEME", "LZ_TEST_PROBE"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const char* d : dropped) drop = drop || name == d;
    for (const auto& [key, value] : set) drop = drop || name == key;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [key, value] : set) env.push_back(key + "=" + value);
  return env;
}

void RunFolder::endProgramsRunningHere() const {
  // The trailing slash keeps a sibling folder whose name only begins with the root's name from
  // matching.
  const std::string prefix = m_root.string() + "/";
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only numeric /proc entries are processes; entries whose exe link cannot be read are skipped.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
    if (ec || !exe.string().starts_with(prefix)) continue;
    const pid_t pid = std::atoi(name.c_str());
    if (pid == getpid()) continue;
    kill(pid, SIGTERM);
    // Waits up to 200 × 10 ms = 2 s after SIGTERM, stopping early once the process cannot be
    // signalled, its exe link is gone, or this process reaped it; SIGKILL follows only if it can
    // still be signalled.
    for (int i = 0; i < 200 && kill(pid, 0) == 0 && fs::exists(entry.path() / "exe"); ++i) {
      if (reaped(pid)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
    reaped(pid);
  }
}

// ---- programs ----

pid_t spawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& workDir) {
  // The child's stdout and stderr go to /dev/null and it changes into workDir before exec;
  // posix_spawnp searches PATH when argv[0] has no slash. Returns -1 when spawning fails.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  auto args = cStrings(argv);
  auto vars = cStrings(env);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Ignores pid 0 and -1, so a failed spawnProgram result can be passed in. SIGTERM gets 5 s, then
// SIGKILL another 5 s.
void endProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (waitReaped(pid, 5000)) return;
  kill(pid, SIGKILL);
  waitReaped(pid, 5000);
}

// ---- X events ----

RootWatch::RootWatch() {
  // The display comes from DISPLAY. On failure the constructor returns without setting
  // m_connection, and the destructor disconnects only when it is set.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  m_connection = c;
  m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // Substructure notification on the root delivers map and configure events for its top-level
  // windows, which waitMapped and waitMovedOffScreen consume.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
  m_pidAtom = internAtom(c, "_NET_WM_PID");
  m_nameAtom = internAtom(c, "_NET_WM_NAME");
  m_utf8Atom = internAtom(c, "UTF8_STRING");
  xcb_flush(c);
}

RootWatch::~RootWatch() {
  if (m_connection) xcb_disconnect(m_connection);
}

// Returns an already queued event first; otherwise waits on the connection's descriptor for the
// time left. Gives nullptr at the deadline or on a connection error; the caller frees each event.
xcb_generic_event_t* RootWatch::nextEvent(Clock::time_point deadline) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) return event;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || xcb_connection_has_error(m_connection)) return nullptr;
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

// Discards every event already queued, so that earlier notifications are not taken for the next
// wait's.
void RootWatch::drain() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) free(event);
}

// Reads _NET_WM_PID as one 32-bit CARDINAL; empty when the property is missing or its length is
// not 4 bytes.
std::optional<pid_t> RootWatch::windowPid(xcb_window_t window) {
  auto cookie = xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
  std::optional<pid_t> pid;
  if (reply && xcb_get_property_value_length(reply) == 4)
    pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
  free(reply);
  return pid;
}

std::string RootWatch::windowName(xcb_window_t window) {
  // Asks for at most 256 32-bit units, so names are cut at 1024 bytes.
  auto cookie = xcb_get_property(m_connection, 0, window, m_nameAtom, m_utf8Atom, 0, 256);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
  std::string name;
  if (reply) name.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  free(reply);
  return name;
}

std::optional<Mapped> RootWatch::waitMapped(pid_t pid, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (xcb_generic_event_t* event = nextEvent(deadline)) {
    // The time is taken when the event arrives, before the property round trip in windowPid, so
    // that query's delay is not counted.
    const auto at = Clock::now();
    // Masking with 0x7f clears the bit that marks events sent by other clients, so those count as
    // well.
    const bool isMap = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
    // Override-redirect windows such as menus and tooltips are skipped; events for other windows
    // are consumed and dropped.
    const xcb_window_t window = isMap && !map->override_redirect ? map->window : 0;
    free(event);
    if (window && windowPid(window) == pid) return Mapped{window, at};
  }
  return std::nullopt;
}

bool RootWatch::waitMovedOffScreen(xcb_window_t window, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (xcb_generic_event_t* event = nextEvent(deadline)) {
    const bool isConfigure = (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY;
    const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    // A window counts as moved off screen when either its x or its y coordinate is negative.
    const bool away = isConfigure && configure->window == window && (configure->x < 0 || configure->y < 0);
    free(event);
    if (away) return true;
  }
  return false;
}

// ---- /proc ----

Memory readMemory(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  Memory memory;
  // RSS comes from status and PSS from smaps_rollup, both in kB, converted to MB; a missing file
  // gives 0.
  memory.rssMb = static_cast<double>(fieldKb(readFile(proc / "status"), "VmRSS")) / 1024.0;
  memory.pssMb = static_cast<double>(fieldKb(readFile(proc / "smaps_rollup"), "Pss")) / 1024.0;
  std::set<std::string> libraries;
  std::istringstream maps(readFile(proc / "maps"));
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    // The set counts each library path once, even though a library is usually mapped several
    // times.
    if (path.find(".so") != std::string::npos) libraries.insert(path);
  }
  memory.sharedLibraries = static_cast<int>(libraries.size());
  memory.libraries.assign(libraries.begin(), libraries.end());
  return memory;
}

Activity readActivity(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  Activity activity;
  const std::string stat = readFile(proc / "stat");
  // The command name may hold blanks; the fields after its closing parenthesis are fixed.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) activity.ticks += std::atoll(field.c_str());
  std::error_code ec;
  // Sums voluntary and involuntary switches over every thread; ec stops the loop silently when the
  // process has gone.
  for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
    const std::string status = readFile(task.path() / "status");
    activity.switches += fieldKb(status, "voluntary_ctxt_switches") + fieldKb(status, "nonvoluntary_ctxt_switches");
    ++activity.threads;
  }
  return activity;
}

// Keeps first and last counts per thread id. On the first call each thread's first counts are its
// current ones, so only later activity is counted; threads that exit keep their last values.
void ThreadTally::sample(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
    const std::string status = readFile(task.path() / "status");
    if (status.empty()) continue;
    const long long switches =
        fieldKb(status, "voluntary_ctxt_switches") + fieldKb(status, "nonvoluntary_ctxt_switches");
    // The first number in schedstat is the thread's time on the CPU in nanoseconds.
    const long long runNs = std::atoll(readFile(task.path() / "schedstat").c_str());
    const std::string tid = task.path().filename().string();
    auto [it, added] = m_threads.try_emplace(tid);
    // A thread born after the first sample counts from zero.
    if (added && m_started) it->second = Counts{0, 0, 0, 0};
    if (added && !m_started) it->second = Counts{switches, switches, runNs, runNs};
    it->second.lastSwitches = switches;
    it->second.lastRunNs = runNs;
  }
  m_started = true;
}

long long ThreadTally::switches() const {
  long long total = 0;
  // Sums each thread's last minus first counts; zero before two samples.
  for (const auto& [tid, counts] : m_threads) total += counts.lastSwitches - counts.firstSwitches;
  return total;
}

long long ThreadTally::runNanoseconds() const {
  long long total = 0;
  for (const auto& [tid, counts] : m_threads) total += counts.lastRunNs - counts.firstRunNs;
  return total;
}

// Samples CPU ticks every 100 ms and returns once they have not changed for quietMs, or silently
// at timeoutMs, so the caller cannot tell the two apart.
void waitQuiet(pid_t pid, int quietMs, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  long long last = readActivity(pid).ticks;
  auto quietSince = Clock::now();
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long long now = readActivity(pid).ticks;
    if (now != last) {
      last = now;
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) {
      return;
    }
  }
}

// Takes values by copy and sorts that copy. Example: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2
// + 3) / 2 = 2.5; an empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Fractional milliseconds; negative when to is earlier than from.
double msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace lzbench
