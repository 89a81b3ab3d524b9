/*
 * Runs the program in a throwaway folder on an X display and drives it the way a user would, so
 * tests can check what it shows and what it starts. Construction builds the folder tree, links the
 * program into it and writes scripts that record desktop-command launches; environment() puts
 * those scripts first on PATH and points the program at its own home and probe socket. Program
 * state is read over the probe socket, X windows through xwininfo and xprop, and input goes
 * through xdotool or a brief xcb connection. Waiting helpers poll through waitFor, which stops
 * early when the program ends and attaches describe() on a timeout. SessionTest skips tests
 * without a display and, after a failure, stores a screenshot and a log in artifactDir().
 */
#include "e2e/DesktopSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "support/ProcessRunner.h"
#include "support/TempFolder.h"

// The process environment, copied by environment() minus the variables it drops or replaces.
extern char** environ;

namespace lz::e2e {
namespace {

using lz::testing::waitUntil;

// Every desktop command the program may start; each stand-in only records its arguments.
const char* const kStandIns[] = {"xdg-open",
                                 "gio",
                                 "kde-open",
                                 "kde-open5",
                                 "gnome-open",
                                 "x-www-browser",
                                 "sensible-browser",
                                 "firefox",
                                 "chromium",
                                 "google-chrome",
                                 "x-terminal-emulator",
                                 "gnome-terminal",
                                 "konsole",
                                 "xterm",
                                 "gnome-calculator",
                                 "kcalc",
                                 "mate-calc",
                                 "galculator",
                                 "qalculate-gtk",
                                 "nautilus",
                                 "dolphin",
                                 "thunar",
                                 "pcmanfm",
                                 "caja",
                                 "nemo",
                                 "systemctl",
                                 "shutdown",
                                 "poweroff",
                                 "reboot",
                                 "halt",
                                 "loginctl",
                                 "gnome-session-quit",
                                 "xfce4-session-logout"};

// Variables that would lead the program to the real desktop session.
const char* const kDroppedVariables[] = {
    "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",  "DESKTOP_SESSION", "KDE_FULL_SESSION",
    "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP",  "BROWSER",         "SESSION_MANAGER",
    "QT_QPA_PLATFORM",          "QT_QPA_PLATFORMTHEME", "LZ_TEST_PROBE"};

// The pointers point into the strings of items, so items must outlive the result; the trailing
// null is the terminator that exec expects.
std::vector<char*> cStrings(const std::vector<std::string>& items) {
  std::vector<char*> out;
  for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Starts a program with its output in `outputFile` ("" = /dev/null); `env` empty = ours.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& workDir,
            const fs::path& outputFile) {
  // Both arrays are built before fork, so the child does not allocate and only makes system calls
  // before exec.
  auto args = cStrings(argv);
  auto envp = cStrings(env);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // keys typed at the terminal never reach it
    // Exit code 126 marks a working folder that could not be entered.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    // Output is appended, so the output of successive launches collects in one log.
    const int out = outputFile.empty() ? open("/dev/null", O_WRONLY)
                                       : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
    }
    // Standard input comes from /dev/null, so nothing waits on a read from the terminal.
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    // An empty env means execvp with PATH search and this process's environment; otherwise execve,
    // which does no PATH search, so argv[0] must then be a path, as m_program is.
    if (env.empty())
      execvp(args[0], args.data());
    else
      execve(args[0], args.data(), envp.data());
    // Reached only when exec failed.
    _exit(127);
  }
  // The parent gets the child's pid, or -1 when fork failed.
  return pid;
}

// Runs a helper to its end (at most `timeoutMs`) and returns its standard output; its error
// output is dropped, so a query about a window that is gone stays quiet.
std::string capture(const std::vector<std::string>& argv, int* exitCode = nullptr, int timeoutMs = 15000) {
  if (exitCode) *exitCode = -1;
  int fds[2];
  // O_CLOEXEC closes both pipe ends in the child on exec; the dup2 copy on standard output does
  // not carry the flag, so it survives exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  auto args = cStrings(argv);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      dup2(null, STDIN_FILENO);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must drop its write end, or read would never see end of file once the child exits.
  close(fds[1]);
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Each poll waits only for the time left until the shared deadline, so a chatty helper cannot
    // stretch the total wait.
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    // 0 is end of file, meaning the helper closed its output; a negative value is a read error.
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // If the helper has not exited yet, it gets 2 s more; after that it is killed and reaped, and
  // exitCode stays -1.
  if (waitpid(pid, &status, WNOHANG) != pid) {
    if (!waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 2000)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return out;
    }
  }
  // Only a normal exit yields a code; death by a signal reports -1.
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Output is returned, but the exit code is not collected.
std::string run(std::initializer_list<std::string> argv) {
  return capture(std::vector<std::string>(argv));
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", a trailing separator adds a final empty
// part, and "" gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// An empty text means no window and gives 0; std::stoul throws on text that is not a number.
unsigned long toXid(const std::string& text) {
  return text.empty() ? 0 : std::stoul(text);
}

// The key naming the widget differs: "name" in widget replies, "widget" in find records.
WidgetInfo widgetOf(const ProbeReply& r, const std::string& key) {
  WidgetInfo w;
  w.name = r.get(key);
  w.className = r.get("class");
  w.text = r.get("text");
  w.tooltip = r.get("tooltip");
  w.window = r.get("window");
  w.visible = r.flag("visible");
  w.enabled = r.flag("enabled");
  w.focus = r.flag("focus");
  w.rect = r.rect();
  w.xid = toXid(r.get("xid"));
  return w;
}

// An ampersand is dropped and the character after it kept, so "&File" reads "File" and "&&" reads
// "&"; an ampersand at the very end stays.
std::string withoutMnemonics(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// sigabbrev_np gives, for example, "SEGV" for 11, which becomes "SIGSEGV"; for an unknown number
// it gives null, and the bare number is returned.
std::string signalName(int sig) {
  const char* name = sigabbrev_np(sig);
  return name ? std::string("SIG") + name : std::to_string(sig);
}

// A short-lived connection of our own to the X server, for what xdotool cannot send.
template <typename Body>
bool withX(Body body) {
  // A null display name makes xcb use DISPLAY; a connection in an error state must still be
  // disconnected.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  // Requests made in body are only queued; the round trip on the next line makes sure the server
  // has handled them before the disconnect.
  body(c);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // a round trip: all sent
  xcb_disconnect(c);
  return true;
}

// With only_if_exists 0 the server creates the atom when it is new; a failed request yields
// XCB_ATOM_NONE.
xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  return atom;
}

// LZ_E2E_ARTIFACT_DIR in the environment wins over the build-time default, and both win over a
// folder under the temp directory; a failure to create it is ignored.
fs::path artifactDir() {
  const char* configured = std::getenv("LZ_E2E_ARTIFACT_DIR");
#ifdef LZ_E2E_ARTIFACT_DIR
  fs::path dir = configured ? configured : LZ_E2E_ARTIFACT_DIR;
#else
  fs::path dir = configured ? configured : (fs::temp_directory_path() / "lz-e2e-artifacts");
#endif
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace

// Atom names are compared exactly as xprop prints them.
bool XWindowState::hasNetWmState(const std::string& atom) const {
  for (const auto& state : netWmState)
    if (state == atom) return true;
  return false;
}

// ---- the run folder ----

DesktopSession::DesktopSession() {
  // Short: the probe's socket path must fit into a sockaddr_un.
  m_root = lz::test::makeTempFolder("lz-e2e");
  // home and runtime serve as HOME and XDG_RUNTIME_DIR, and bin holds the launch-recording scripts
  // that environment() puts first on PATH.
  for (const char* dir : {"run", "home", "home/.config", "home/.local/share", "home/.cache", "runtime", "bin"})
    fs::create_directories(m_root / dir);
  // The XDG base directory rules require the runtime folder to be accessible by its owner only.
  chmod((m_root / "runtime").c_str(), 0700);
  m_program = runDir() / "lanzhou-toolbox";
  // The program runs from its own folder (it keeps its files beside itself); a hard link
  // saves copying a large sanitizer build for every test.
  std::error_code linkError;
  // A hard link fails across file systems; a copy is made then, and copy_file throws if that fails
  // too.
  fs::create_hard_link(LZ_PROGRAM, m_program, linkError);
  if (linkError) fs::copy_file(LZ_PROGRAM, m_program);
  m_socket = m_root / "probe.sock";
  m_launchLog = m_root / "launches.log";
  m_outputLog = m_root / "program.log";
  writeStandIns();
}

// The program and its tools are ended before the folder they run from is removed; removal errors
// are ignored.
DesktopSession::~DesktopSession() {
  stop();
  stopClipboardOwner();
  std::error_code ec;
  fs::remove_all(m_root, ec);
}

// Each script appends one line to the launch log: its own base name and then every argument, each
// preceded by the 0x1F unit separator that launches() splits on.
void DesktopSession::writeStandIns() {
  for (const char* name : kStandIns) {
    const fs::path file = m_root / "bin" / name;
    std::ofstream out(file);
    out << "#!/bin/sh\n"
        << "# Stands in for " << name << " in end-to-end tests: records its arguments, starts nothing.\n"
        << "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; printf '\\n'; } >> '"
        << m_launchLog.string() << "'\n"
        << "exit 0\n";
    out.close();
    // The scripts must be executable to be found by a PATH lookup.
    chmod(file.c_str(), 0755);
  }
}

// Binary mode keeps the "\r\n" line ends exactly as written; an existing config.ini is replaced.
void DesktopSession::writeConfig(std::string_view text) {
  std::ofstream out(runDir() / "config.ini", std::ios::binary);
  out << text;
}

fs::path DesktopSession::createFolder(const fs::path& relativeToRoot) {
  const fs::path path = m_root / relativeToRoot;
  fs::create_directories(path);
  return path;
}

fs::path DesktopSession::createFile(const fs::path& relativeToRoot, std::string_view content) {
  const fs::path path = m_root / relativeToRoot;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

// Takes effect at the next launch, when environment() is built; for a name set twice, the later
// value wins.
void DesktopSession::setEnvironment(const std::string& name, const std::string& value) {
  m_extraEnvironment.emplace_back(name, value);
}

// Returns "NAME=value" entries: the parent's variables minus the dropped ones and minus the names
// set here, followed by the session's own values.
std::vector<std::string> DesktopSession::environment() const {
  std::vector<std::pair<std::string, std::string>> set = {
      {"HOME", homeDir().string()},
      {"XDG_CONFIG_HOME", (homeDir() / ".config").string()},
      {"XDG_DATA_HOME", (homeDir() / ".local/share").string()},
      {"XDG_CACHE_HOME", (homeDir() / ".cache").string()},
      {"XDG_RUNTIME_DIR", (m_root / "runtime").string()},
      {"PATH", (m_root / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
      {"QT_QPA_PLATFORM", "xcb"},
      {"LZ_TEST_PROBE", m_socket.string()},
  };
  for (const auto& extra : m_extraEnvironment) {
    // Removing the earlier entry before appending keeps each name once; for example, a test's own
    // HOME replaces the session home.
    std::erase_if(set, [&](const auto& entry) { return entry.first == extra.first; });  // the test's value wins
    set.push_back(extra);
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const char* drop : kDroppedVariables) dropped = dropped || name == drop;
    for (const auto& [key, value] : set) dropped = dropped || name == key;
    // Dropped names are removed even when set here, because the values in set are appended
    // afterwards.
    if (!dropped) env.push_back(entry);
  }
  for (const auto& [key, value] : set) env.push_back(key + "=" + value);
  return env;
}

// ---- the program ----

bool DesktopSession::launch() {
  // Any earlier run is ended first; the old socket is removed so that a ping cannot succeed before
  // the new program has created its own.
  stop();
  std::error_code ec;
  fs::remove(m_socket, ec);
  m_ended = false;
  m_exitCode = -1;
  m_signal = 0;
  // The explicit environment makes spawn use execve, which works here because m_program is a full
  // path.
  m_pid = spawn({m_program.string()}, environment(), runDir(), m_outputLog);
  return m_pid > 0;
}

// Looks for a visible window of this pid with the panel's title; an empty search result means none
// yet.
bool DesktopSession::windowMapped() {
  return !capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_pid), "--name", "岚舟文件工具箱"})
              .empty();
}

::testing::AssertionResult DesktopSession::start(int timeoutMs) {
  // The program counts as started once the probe answers a ping and the panel window is both
  // visible in Qt and viewable in X.
  if (!launch()) return ::testing::AssertionFailure() << "could not start " << m_program;
  return waitFor(
      "the panel to be shown after start", [&] { return probe("ping").ok() && panelShown(); }, timeoutMs);
}

bool DesktopSession::running() {
  // m_ended caches the end, since a pid that has been reaped cannot be waited for again.
  if (m_pid <= 0 || m_ended) return false;
  int status = 0;
  // WNOHANG makes this a check that never blocks; the exit code or the signal is stored for
  // endState().
  if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
    m_ended = true;
    if (WIFEXITED(status)) m_exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) m_signal = WTERMSIG(status);
    return false;
  }
  return true;
}

std::string DesktopSession::endState() {
  if (m_pid <= 0) return "not started";
  if (running()) return "running";
  if (m_signal) return "ended by signal " + std::to_string(m_signal) + " (" + signalName(m_signal) + ")";
  return "exited with code " + std::to_string(m_exitCode);
}

bool DesktopSession::waitForExit(int timeoutMs) {
  return waitUntil([&] { return !running(); }, timeoutMs);
}

// SIGTERM first, and if the program has not ended after 5 s, SIGKILL with another 5 s wait.
void DesktopSession::stop() {
  if (running()) {
    kill(m_pid, SIGTERM);
    if (!waitUntil([&] { return !running(); }, 5000)) {
      kill(m_pid, SIGKILL);
      waitUntil([&] { return !running(); }, 5000);
    }
  }
  // The panel starts its tools without waiting for them, so they outlive a panel that was
  // ended from outside; they run from this session's folder and are the session's to end.
  lz::testing::endProcessesRunningFrom(m_root);
}

void DesktopSession::sendSignal(int signal) {
  // A signal goes only to a program that is still running, never to a pid that may have been
  // reused.
  if (running()) kill(m_pid, signal);
}

// While the program runs, its own pid is among those running from the root and is removed from the
// list.
std::vector<pid_t> DesktopSession::toolProcesses() const {
  std::vector<pid_t> pids = lz::testing::processesRunningFrom(m_root);
  if (!m_ended) std::erase(pids, static_cast<pid_t>(m_pid));
  return pids;
}

std::string DesktopSession::programOutput(std::size_t lastBytes) const {
  std::ifstream in(m_outputLog, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // Long output is cut to its last lastBytes bytes and marked with a leading ellipsis.
  return text.size() > lastBytes ? "…" + text.substr(text.size() - lastBytes) : text;
}

// ---- waiting ----

::testing::AssertionResult DesktopSession::waitFor(const std::string& what, const std::function<bool()>& condition,
                                                   int timeoutMs, bool whileRunning) {
  bool ended = false;
  const bool held = waitUntil(
      [&] {
        // With whileRunning, the end of the program also ends the wait, so a crash is reported at
        // once instead of after the whole timeout.
        if (whileRunning && !running()) {
          ended = true;
          return true;
        }
        return condition();
      },
      timeoutMs);
  if (held && !ended) return ::testing::AssertionSuccess();
  if (ended)
    return ::testing::AssertionFailure() << "the program " << endState() << " while waiting for " << what
                                         << "\n--- program output ---\n"
                                         << programOutput();
  // A timeout adds describe(), with the probe's view of windows, menus and focus and the end of
  // the program output.
  return ::testing::AssertionFailure() << "timed out after " << timeoutMs << " ms waiting for " << what << "\n"
                                       << describe();
}

// True only if the condition never held during ms; when it keeps false, the call takes the full
// ms.
bool DesktopSession::staysFalse(const std::function<bool()>& condition, int ms) {
  return !waitUntil(condition, ms);
}

// ---- the probe ----

ProbeReply DesktopSession::probe(const std::string& request) {
  return lz::testing::askProbe(m_socket, request);
}

std::optional<WidgetInfo> DesktopSession::widget(const std::string& objectName) {
  // A reply that is not ok means no such widget, or no probe yet.
  const ProbeReply r = probe("widget " + objectName);
  if (!r.ok()) return std::nullopt;
  return widgetOf(r, "name");
}

std::string DesktopSession::text(const std::string& objectName) {
  return probe("text " + objectName).get("text");
}

// Each tab carries two rectangles: rect for the whole tab and the cx..ch one for its part that can
// be clicked, which is 0 × 0 when the probe sends none.
std::vector<TabInfo> DesktopSession::tabs() {
  std::vector<TabInfo> out;
  for (const ProbeReply& r : probe("tabs").records("tab"))
    out.push_back({r.number("tab"),
                   r.get("caption"),
                   r.flag("current"),
                   r.flag("visible"),
                   r.rect(),
                   {r.number("cx", 0), r.number("cy", 0), r.number("cw", 0), r.number("ch", 0)}});
  return out;
}

std::optional<TabInfo> DesktopSession::tab(const std::string& caption) {
  for (const TabInfo& t : tabs())
    if (t.caption == caption) return t;
  return std::nullopt;
}

int DesktopSession::currentTab() {
  return probe("tabs").number("current");
}

std::vector<RowInfo> DesktopSession::rows(const std::string& view) {
  std::vector<RowInfo> out;
  for (const ProbeReply& r : probe("rows " + view).records("row"))
    out.push_back({r.number("row"), r.get("text"), r.flag("selected"), r.flag("visible"), r.rect()});
  return out;
}

std::optional<RowInfo> DesktopSession::row(const std::string& view, const std::string& text) {
  for (const RowInfo& r : rows(view))
    if (r.text == text) return r;
  return std::nullopt;
}

// An empty rectangle stands for a failed probe or a hidden view; clickViewportAt waits for it to
// be non-empty.
Rect DesktopSession::viewport(const std::string& view) {
  const ProbeReply r = probe("rows " + view);
  if (!r.ok() || !r.flag("viewVisible")) return {};
  return {r.number("vx", 0), r.number("vy", 0), r.number("vw", 0), r.number("vh", 0)};
}

// Each menu record holds its action records, so items keep the name of the menu they came from.
std::vector<MenuInfo> DesktopSession::menus() {
  std::vector<MenuInfo> out;
  const ProbeReply reply = probe("menus");
  for (const ProbeReply& m : reply.records("menu")) {
    MenuInfo menu{m.get("menu"), m.rect(), {}};
    for (const ProbeReply& a : m.records("action")) {
      MenuItemInfo item;
      item.menu = menu.name;
      item.name = a.get("action");
      item.text = a.get("text");
      item.submenu = a.get("submenu");
      item.enabled = a.flag("enabled");
      item.separator = a.flag("separator");
      item.rect = a.rect();
      menu.items.push_back(item);
    }
    out.push_back(menu);
  }
  return out;
}

// Separators never match; a name matches only when it is not empty, and text matches either as
// shown or with its ampersands removed.
std::optional<MenuItemInfo> DesktopSession::menuItem(const std::string& nameOrText) {
  for (const MenuInfo& menu : menus())
    for (const MenuItemInfo& item : menu.items)
      if (!item.separator && ((!item.name.empty() && item.name == nameOrText) || item.text == nameOrText ||
                              withoutMnemonics(item.text) == nameOrText))
        return item;
  return std::nullopt;
}

std::vector<WindowInfo> DesktopSession::windows() {
  std::vector<WindowInfo> out;
  for (const ProbeReply& r : probe("windows").records("window")) {
    WindowInfo w;
    w.name = r.get("window");
    w.className = r.get("class");
    w.title = r.get("title");
    w.text = r.get("text");
    w.modal = r.flag("modal");
    w.active = r.flag("active");
    w.minimized = r.flag("minimized");
    w.xid = toXid(r.get("xid"));
    w.rect = r.rect();
    out.push_back(w);
  }
  return out;
}

// Only QMessageBox windows whose text equals the given text exactly.
std::optional<WindowInfo> DesktopSession::messageBox(const std::string& text) {
  for (const WindowInfo& w : windows())
    if (w.className == "QMessageBox" && w.text == text) return w;
  return std::nullopt;
}

// The first window whose object name or class name matches.
std::optional<WindowInfo> DesktopSession::window(const std::string& nameOrClass) {
  for (const WindowInfo& w : windows())
    if (w.name == nameOrClass || w.className == nameOrClass) return w;
  return std::nullopt;
}

ProbeReply DesktopSession::focus() {
  return probe("focus");
}

std::vector<WidgetInfo> DesktopSession::find(const std::string& shownText) {
  std::vector<WidgetInfo> out;
  for (const ProbeReply& r : probe("find " + shownText).records("widget")) out.push_back(widgetOf(r, "widget"));
  return out;
}

// ---- windows ----

unsigned long DesktopSession::mainWindowXid() {
  // 0 when the probe knows no MainWindow; windowState treats 0 as no window.
  const auto main = widget("MainWindow");
  return main ? main->xid : 0;
}

XWindowState DesktopSession::windowState(unsigned long xid) {
  XWindowState state;
  // A default state, with exists false, stands for no window.
  if (xid == 0) return state;
  const std::string id = std::to_string(xid);
  int code = -1;
  const std::string info = capture({"xwininfo", "-id", id}, &code);
  // xwininfo fails for a window that is gone; the state then stays non-existent.
  if (code != 0) return state;
  state.exists = true;
  // Returns the rest of the line after the first occurrence of label, without leading spaces, or
  // "" when label is absent.
  auto valueAfter = [&](const std::string& label) {
    const auto at = info.find(label);
    if (at == std::string::npos) return std::string();
    const auto end = info.find('\n', at);
    std::string value = info.substr(at + label.size(), end - at - label.size());
    value.erase(0, value.find_first_not_of(' '));
    return value;
  };
  auto integer = [&](const std::string& label) {
    const std::string value = valueAfter(label);
    // A missing label gives 0; std::stoi throws on text that is not a number.
    return value.empty() ? 0 : std::stoi(value);
  };
  state.viewable = valueAfter("Map State:") == "IsViewable";
  state.geometry = {integer("Absolute upper-left X:"), integer("Absolute upper-left Y:"), integer("Width:"),
                    integer("Height:")};
  const std::string props = capture({"xprop", "-id", id, "_NET_WM_STATE", "WM_NAME"});
  for (const std::string& line : split(props, '\n')) {
    // 22 is the length of the prefix; for example "_NET_WM_STATE(ATOM) = _NET_WM_STATE_ABOVE,
    // _NET_WM_STATE_STICKY" gives two atoms.
    if (line.starts_with("_NET_WM_STATE(ATOM) = "))
      for (std::string atom : split(line.substr(22), ',')) {
        atom.erase(0, atom.find_first_not_of(' '));
        state.netWmState.push_back(atom);
      }
    if (line.starts_with("WM_NAME(")) {
      const auto open = line.find('"');
      const auto close = line.rfind('"');
      // The name is the text between the first and the last quote of the WM_NAME line.
      if (open != std::string::npos && close > open) state.name = line.substr(open + 1, close - open - 1);
    }
  }
  return state;
}

// Settled means the X server shows the window viewable at exactly the position and size the probe
// reports, so a click at a probe rectangle lands where Qt expects it.
bool DesktopSession::windowSettled(unsigned long xid) {
  if (xid == 0) return false;
  for (const WindowInfo& w : windows()) {
    if (w.xid != xid) continue;
    const XWindowState x = windowState(xid);
    return x.viewable && x.geometry.x == w.rect.x && x.geometry.y == w.rect.y && x.geometry.w == w.rect.w &&
           x.geometry.h == w.rect.h;
  }
  return false;
}

bool DesktopSession::panelShown() {
  const auto main = widget("MainWindow");
  // Qt's visibility alone is not enough; the X window must also be viewable.
  return main && main->visible && windowState(main->xid).viewable;
}

::testing::AssertionResult DesktopSession::waitPanelShown(bool shown, int timeoutMs) {
  return waitFor(
      shown ? "the panel to be shown" : "the panel to be hidden", [&] { return panelShown() == shown; }, timeoutMs);
}

Rect DesktopSession::panelGeometry() {
  return windowState(mainWindowXid()).geometry;
}

Rect DesktopSession::screen() {
  // xdotool prints the width and then the height.
  std::istringstream in(capture({"xdotool", "getdisplaygeometry"}));
  Rect r;
  in >> r.w >> r.h;
  return r;
}

// Tries points 40 pixels in from the edges; a point counts as covered when it lies within 30
// pixels of any window. For example, on 1024 × 768 the first try is (984, 728); when all five are
// covered, the spot 5 pixels from the bottom right corner is used.
Point DesktopSession::freeSpot() {
  const Rect s = screen();
  const std::vector<WindowInfo> shown = windows();
  for (const Point candidate : {Point{s.w - 40, s.h - 40}, Point{40, s.h - 40}, Point{s.w - 40, 40},
                                Point{s.w / 2, s.h - 40}, Point{s.w - 40, s.h / 2}}) {
    bool covered = false;
    for (const WindowInfo& w : shown) {
      const Rect around{w.rect.x - 30, w.rect.y - 30, w.rect.w + 60, w.rect.h + 60};
      covered = covered || around.contains(candidate);
    }
    if (!covered) return candidate;
  }
  return {s.w - 5, s.h - 5};
}

bool DesktopSession::windowManagerRuns() {
  // LZ_E2E_WM decides when set: empty or "none" means no window manager, any other value means one
  // runs.
  if (const char* wm = std::getenv("LZ_E2E_WM")) return std::string(wm) != "" && std::string(wm) != "none";
  // A running window manager sets _NET_SUPPORTING_WM_CHECK on the root window, and xprop then
  // prints a window id.
  return capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") != std::string::npos;
}

void DesktopSession::activate(unsigned long xid) {
  const std::string id = std::to_string(xid);
  // With a window manager the window is activated and the wait lasts until it is the active one,
  // for up to 5 s; without one, only the keyboard focus is moved.
  if (windowManagerRuns()) {
    run({"xdotool", "windowactivate", id});
    waitUntil([&] { return capture({"xdotool", "getactivewindow"}).find(id) == 0; }, 5000);
  } else {
    run({"xdotool", "windowfocus", id});
  }
}

void DesktopSession::closeFromWindowManager(unsigned long xid) {
  if (windowManagerRuns()) {
    activate(xid);
    key("alt+F4");
    return;
  }
  // Without a window manager, the delete request a window manager would send is sent here: a
  // WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
  withX([xid](xcb_connection_t* c) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(xid);
    event.type = atomOf(c, "WM_PROTOCOLS");
    event.data.data32[0] = atomOf(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, static_cast<xcb_window_t>(xid), XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
  });
}

void DesktopSession::iconifyFromOutside(unsigned long xid) {
  if (windowManagerRuns()) {
    run({"xdotool", "windowminimize", std::to_string(xid)});
    return;
  }
  // Marked iconic; the program takes its window down itself when it sees that. (Unmapping it
  // from here first would keep Qt from noticing the new state at all.) A window manager sets
  // the state back to normal when the window is shown again; that comes first here, and Qt
  // reads the property when it is told of a change, so it needs a moment to see "normal".
  auto setState = [xid](std::uint32_t state) {
    withX([xid, state](xcb_connection_t* c) {
      const xcb_atom_t wmState = atomOf(c, "WM_STATE");
      const std::uint32_t value[] = {state, XCB_WINDOW_NONE};
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(xid), wmState, wmState, 32, 2, value);
    });
  };
  // In ICCCM's WM_STATE, 1 is the normal state and 3 the iconic one.
  setState(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  setState(3);
}

// ---- real input ----

void DesktopSession::moveTo(Point p) {
  run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y)});
}

void DesktopSession::click(Point p, int button) {
  // Held for a moment, like a finger: a press and release in the same instant can end before
  // the window manager has even begun what the press asked for (a window move, a focus).
  const std::string b = std::to_string(button);
  run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "mousedown", b, "sleep", "0.12", "mouseup",
       b});
}

// Used after pointing, as in chooseMenuItem, when no pause between press and release is needed.
void DesktopSession::quickClick(Point p, int button) {
  run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", std::to_string(button)});
}

// Two presses of button 1, 80 ms apart.
void DesktopSession::doubleClick(Point p) {
  run({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "--repeat", "2", "--delay", "80",
       "1"});
}

// Integer steps between the points: from (0, 0) to (120, 60), step 1 is at (10, 5) and step 12 at
// (120, 60); the pauses add up to about 0.6 s.
void DesktopSession::drag(Point from, Point to) {
  // A hand moves in steps; each step is a motion event with the button held.
  std::vector<std::string> argv = {"xdotool",   "mousemove", std::to_string(from.x), std::to_string(from.y),
                                   "mousedown", "1"};
  constexpr int kSteps = 12;
  for (int i = 1; i <= kSteps; ++i) {
    argv.insert(argv.end(), {"sleep", "0.04", "mousemove", std::to_string(from.x + (to.x - from.x) * i / kSteps),
                             std::to_string(from.y + (to.y - from.y) * i / kSteps)});
  }
  argv.insert(argv.end(), {"sleep", "0.1", "mouseup", "1"});
  // capture takes the vector directly, since run only accepts an initializer list.
  capture(argv);
}

// keys is in xdotool's notation, such as "ctrl+alt+Next" or "alt+F4".
void DesktopSession::key(const std::string& keys) {
  run({"xdotool", "key", keys});
}

void DesktopSession::typeAscii(const std::string& text) {
  // 40 ms between keystrokes.
  run({"xdotool", "type", "--delay", "40", text});
}

void DesktopSession::stopClipboardOwner() {
  if (m_clipboardOwner <= 0) return;
  // The pid is wrapped so killProgram can end it; -1 then marks that no owner exists.
  lz::testing::Spawned owner{m_clipboardOwner};
  lz::testing::killProgram(owner);
  m_clipboardOwner = -1;
}

::testing::AssertionResult DesktopSession::pasteText(const std::string& utf8) {
  // The earlier owner is ended first, so the new xclip alone holds the clipboard.
  stopClipboardOwner();
  const fs::path file = createFile("clipboard.txt", utf8);
  // In the foreground, so that it stays our own child and ends with the session.
  m_clipboardOwner =
      spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file.string()}, {}, {}, m_root / "xclip.log");
  auto result = waitFor(
      "the clipboard to hold the text",
      [&] {
        // Paste only once the clipboard reads back exactly the text; each reading may take at most
        // 3 s.
        return capture({"xclip", "-o", "-selection", "clipboard"}, nullptr, 3000) == utf8;
      },
      kWaitMs);
  if (!result) return result;
  key("ctrl+v");
  return ::testing::AssertionSuccess();
}

// ---- controls ----

::testing::AssertionResult DesktopSession::clickControl(const std::string& objectName, int button) {
  std::optional<WidgetInfo> found;
  auto shown = waitFor("control " + objectName + " to be shown", [&] {
    found = widget(objectName);
    // A click only makes sense on a visible, enabled control whose window has settled where the
    // probe sees it.
    return found && found->visible && found->enabled && !found->rect.empty() && windowSettled(found->xid);
  });
  // The probe's last raw reply is added to show why the control never qualified.
  if (!shown) return shown << "\nlast reply: " << probe("widget " + objectName).line();
  click(found->rect.centre(), button);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::clickControlAt(const std::string& objectName, double fx, double fy,
                                                          int button) {
  std::optional<WidgetInfo> found;
  auto shown = waitFor("control " + objectName + " to be shown", [&] {
    found = widget(objectName);
    return found && found->visible && !found->rect.empty() && windowSettled(found->xid);
  });
  if (!shown) return shown;
  // Fractions of the control's size: with a width of 200, fx 0.25 clicks 50 pixels right of its
  // left edge; this call does not require the control to be enabled.
  click({found->rect.x + static_cast<int>(found->rect.w * fx), found->rect.y + static_cast<int>(found->rect.h * fy)},
        button);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::clickViewportAt(const std::string& view, double fx, double fy, int button) {
  Rect area;
  auto shown = waitFor("the rows of " + view + " to be shown", [&] {
    area = viewport(view);
    return !area.empty();
  });
  if (!shown) return shown;
  click({area.x + static_cast<int>(area.w * fx), area.y + static_cast<int>(area.h * fy)}, button);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::waitFocus(const std::string& objectName) {
  return waitFor("the keyboard focus in " + objectName, [&] { return focus().get("focus") == objectName; });
}

::testing::AssertionResult DesktopSession::typeInto(const std::string& objectName, const std::string& ascii) {
  if (auto clicked = clickControl(objectName); !clicked) return clicked;
  if (auto focused = waitFocus(objectName); !focused) return focused;
  // Select all, so the typed text replaces what the field held instead of being added to it.
  key("ctrl+a");
  typeAscii(ascii);
  // Success only once the probe reads back exactly the typed text.
  return waitFor(objectName + " to read \"" + ascii + "\"", [&] { return text(objectName) == ascii; });
}

::testing::AssertionResult DesktopSession::clickTab(const std::string& caption, int button) {
  std::optional<TabInfo> found;
  // A tab beyond the end of a full bar is scrolled into view with the bar's arrow, as by hand.
  constexpr int kEnough = 8;
  // At most 12 arrow clicks; each round first waits for the tab to be listed at all.
  for (int scroll = 0; scroll < 12; ++scroll) {
    auto listed = waitFor("tab \"" + caption + "\"", [&] {
      found = tab(caption);
      return found.has_value();
    });
    if (!listed) return listed;
    // A visible clickable part of at least 8 × 8 pixels is taken as reachable.
    if (found->clickable.w >= kEnough && found->clickable.h >= kEnough) break;
    const ProbeReply bar = probe("tabs");
    // The arrow is chosen by where the tab lies relative to the current one: a higher index means
    // scrolling right.
    const std::string arrow = found->index > bar.number("current") ? "ScrollRightButton" : "ScrollLeftButton";
    bool clicked = false;
    for (const ProbeReply& b : bar.records("scroll"))
      if (b.get("scroll") == arrow && b.flag("enabled")) {
        const Rect before = found->clickable;
        click(b.rect().centre());
        // The wait ends when the tab's clickable height changes, or after 3 s.
        waitUntil([&] { return tab(caption) && tab(caption)->clickable.h != before.h; }, 3000);
        clicked = true;
      }
    // Without an enabled arrow, scrolling cannot help, and the size check below decides.
    if (!clicked) break;
  }
  if (!found || found->clickable.w < kEnough || found->clickable.h < kEnough)
    return ::testing::AssertionFailure() << "tab \"" << caption << "\" cannot be reached\n" << describe();
  click(found->clickable.centre(), button);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::clickRow(const std::string& view, const std::string& text, int button) {
  std::optional<RowInfo> found;
  auto shown = waitFor("row \"" + text + "\" of " + view + " to be shown", [&] {
    found = row(view, text);
    return found && found->visible && !found->rect.empty();
  });
  if (!shown) return shown;
  click(found->rect.centre(), button);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::doubleClickRow(const std::string& view, const std::string& text) {
  std::optional<RowInfo> found;
  auto shown = waitFor("row \"" + text + "\" of " + view + " to be shown", [&] {
    found = row(view, text);
    return found && found->visible && !found->rect.empty();
  });
  if (!shown) return shown;
  doubleClick(found->rect.centre());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::waitMenu(const std::string& menuName) {
  return waitFor("menu " + menuName + " to be shown", [&] {
    for (const MenuInfo& m : menus())
      if (m.name == menuName && !m.rect.empty()) return true;
    return false;
  });
}

::testing::AssertionResult DesktopSession::chooseMenuItem(const std::string& nameOrText) {
  std::optional<MenuItemInfo> item;
  auto shown = waitFor("menu item \"" + nameOrText + "\" to be shown and enabled", [&] {
    item = menuItem(nameOrText);
    return item && item->enabled && !item->rect.empty();
  });
  if (!shown) return shown;
  // Pointed at first, as a hand does, so the menu has made it its active item before the press.
  moveTo(item->rect.centre());
  auto active = waitFor("menu item \"" + nameOrText + "\" to become active", [&] {
    for (const ProbeReply& m : probe("menus").records("menu"))
      for (const ProbeReply& a : m.records("action"))
        if ((a.get("action") == nameOrText || a.get("text") == nameOrText ||
             withoutMnemonics(a.get("text")) == nameOrText) &&
            a.flag("active"))
          return true;
    return false;
  });
  if (!active) return active;
  quickClick(item->rect.centre());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::closeMenusWithEscape() {
  // Up to six Escape presses, each followed by a wait of up to 5 s for one menu fewer.
  for (int attempt = 0; attempt < 6 && !menus().empty(); ++attempt) {
    const std::size_t before = menus().size();
    key("Escape");
    waitUntil([&] { return menus().size() < before; }, 5000);
  }
  return waitFor("every menu to close", [&] { return menus().empty(); });
}

::testing::AssertionResult DesktopSession::clickButton(const std::string& shownText, unsigned long inWindow) {
  std::optional<WidgetInfo> button;
  auto shown = waitFor("a button \"" + shownText + "\"", [&] {
    // Any widget whose class name contains "Button"; an inWindow of 0 accepts every window,
    // otherwise only the window with that id.
    for (const WidgetInfo& w : find(shownText))
      if (w.className.find("Button") != std::string::npos && w.visible && w.enabled && !w.rect.empty() &&
          (inWindow == 0 || w.xid == inWindow) && windowSettled(w.xid)) {
        button = w;
        return true;
      }
    return false;
  });
  if (!shown) return shown;
  click(button->rect.centre());
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopSession::waitWindow(const std::string& nameOrClass) {
  return waitFor("window " + nameOrClass + " to be shown", [&] { return window(nameOrClass).has_value(); });
}

::testing::AssertionResult DesktopSession::waitNoWindow(const std::string& nameOrClass) {
  return waitFor("window " + nameOrClass + " to close", [&] { return !window(nameOrClass).has_value(); });
}

::testing::AssertionResult DesktopSession::waitMessageBox(const std::string& text) {
  return waitFor("the box \"" + text + "\"", [&] { return messageBox(text).has_value(); });
}

::testing::AssertionResult DesktopSession::waitNoMessageBox(const std::string& text) {
  return waitFor("the box \"" + text + "\" to close", [&] { return !messageBox(text).has_value(); });
}

// ---- launches ----

std::vector<std::vector<std::string>> DesktopSession::launches() const {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(m_launchLog);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(split(line, '\x1f'));
  return out;
}

::testing::AssertionResult DesktopSession::waitLaunch(const std::string& program, const std::string& argument) {
  return waitFor(program + " to be started with " + argument, [&] {
    for (const auto& launch : launches()) {
      if (launch.empty() || launch[0] != program) continue;
      for (std::size_t i = 1; i < launch.size(); ++i)
        if (launch[i] == argument || launch[i] == "file://" + argument) return true;
    }
    return false;
  });
}

// ---- diagnostics ----

std::string DesktopSession::screenshot(const std::string& name) {
  const fs::path file = artifactDir() / (name + ".png");
  int code = -1;
  // ImageMagick's import grabs the whole root window; it may take up to 30 s, and an empty result
  // means no picture was written.
  capture({"import", "-window", "root", file.string()}, &code, 30000);
  return code == 0 ? file.string() : std::string();
}

std::string DesktopSession::describe() {
  std::ostringstream out;
  out << "--- program: " << endState() << (windowManagerRuns() ? ", window manager running" : ", no window manager")
      << "\n";
  // The probe and the window queries are skipped once the program has ended, since they would find
  // nothing.
  if (running()) {
    out << "probe windows: " << probe("windows").line() << "\n";
    out << "probe menus: " << probe("menus").line() << "\n";
    out << "probe focus: " << probe("focus").line() << "\n";
    const unsigned long xid = mainWindowXid();
    const XWindowState main = windowState(xid);
    out << "main window " << xid << ": " << (main.viewable ? "viewable" : "not viewable") << " " << main.geometry
        << " state:";
    for (const auto& s : main.netWmState) out << " " << s;
    out << "\n";
  }
  out << "launches:";
  for (const auto& launch : launches()) {
    out << "\n ";
    for (const auto& arg : launch) out << " " << arg;
  }
  out << "\n--- program output (end) ---\n" << programOutput(3000);
  return out.str();
}

// ---- fixture ----

void SessionTest::SetUp() {
  // Without DISPLAY nothing can be shown or clicked, so the test is skipped rather than failed.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
}

void SessionTest::TearDown() {
  if (!HasFailure()) return;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The suffix keeps the artifacts of runs with and without a window manager apart.
  const std::string name = std::string(info->test_suite_name()) + "." + info->name() +
                           (DesktopSession::windowManagerRuns() ? "-wm" : "-bare");
  const std::string picture = session.screenshot(name);
  // The log has the short description followed by up to 1 MiB of program output.
  std::ofstream(artifactDir() / (name + ".log")) << session.describe() << "\n--- full output ---\n"
                                                 << session.programOutput(1 << 20);
  std::cout << "[ e2e ] screenshot: " << (picture.empty() ? "(none)" : picture) << "\n"
            << "[ e2e ] state and output: " << (artifactDir() / (name + ".log")).string() << "\n"
            << session.describe() << std::endl;
}

}  // namespace lz::e2e
