// startup_probe: starts a program and times it from exec to its first
// top-level window being mapped, then reads its peak resident memory and
// closes it as a window manager would.
//
//   startup_probe [--name TITLE] [--settle-ms N] [--timeout-ms N] -- PROGRAM [ARGS...]
//
// Prints one line:
//   map_us=<µs from exec to MapNotify> hwm_kb=<VmHWM before closing>
//   maxrss_kb=<peak over the whole run, from wait4> status=<exit status>
// and exits 0 only when the window appeared and the program ended with 0.
//
// Meant for a bare X server without a window manager (Xvfb): there a
// top-level window is a child of the root, and once mapped it is viewable.
// The probe listens to the root's substructure events before it starts the
// program, so the time is taken when the MapNotify event arrives, not by
// polling; the clock is CLOCK_MONOTONIC, read in microseconds.

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::int64_t NowMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000 + ts.tv_nsec / 1'000;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "startup_probe: %s\n", what.c_str());
  std::exit(2);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  if (!reply) Fail(std::string("cannot intern atom ") + name);
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

std::optional<std::string> Property(xcb_connection_t* c, xcb_window_t w,
                                    xcb_atom_t property, xcb_atom_t type) {
  auto cookie = xcb_get_property(c, 0, w, property, type, 0, 4096);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  if (!reply) return std::nullopt;
  std::optional<std::string> value;
  if (reply->type != XCB_ATOM_NONE) {
    const int bytes = xcb_get_property_value_length(reply);
    value.emplace(static_cast<const char*>(xcb_get_property_value(reply)),
                  static_cast<std::size_t>(bytes));
  }
  std::free(reply);
  return value;
}

std::optional<std::uint32_t> WindowPid(xcb_connection_t* c, xcb_window_t w,
                                       xcb_atom_t net_wm_pid) {
  auto value = Property(c, w, net_wm_pid, XCB_ATOM_CARDINAL);
  if (!value || value->size() < 4) return std::nullopt;
  std::uint32_t pid = 0;
  std::memcpy(&pid, value->data(), 4);
  return pid;
}

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  auto cookie = xcb_get_window_attributes(c, w);
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, cookie, nullptr);
  if (!reply) return false;
  const bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(reply);
  return viewable;
}

long StatusField(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::strtol(line.c_str() + n + 1, nullptr, 10);
  }
  return -1;
}

// Waits for the child with a deadline; returns true when it has ended.
bool WaitChild(pid_t pid, std::int64_t deadline_us, int* status, rusage* usage) {
  while (true) {
    const pid_t r = wait4(pid, status, WNOHANG, usage);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) Fail("wait4 failed");
    if (NowMicroseconds() >= deadline_us) return false;
    usleep(1000);
  }
}

void Usage() {
  std::fprintf(stderr,
               "usage: startup_probe [--name TITLE] [--settle-ms N] "
               "[--timeout-ms N] -- PROGRAM [ARGS...]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  bool match_name = false;
  long settle_ms = 300;
  long timeout_ms = 20000;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") { ++i; break; }
    if (i + 1 >= argc) Usage();
    if (arg == "--name") { name = argv[++i]; match_name = true; }
    else if (arg == "--settle-ms") settle_ms = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--timeout-ms") timeout_ms = std::strtol(argv[++i], nullptr, 10);
    else Usage();
  }
  if (i >= argc) Usage();
  char** program = argv + i;

  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(c)) Fail("cannot connect to the X server");
  const int xfd = xcb_get_file_descriptor(c);
  fcntl(xfd, F_SETFD, FD_CLOEXEC);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int s = 0; s < screen_number; ++s) xcb_screen_next(&it);
  const xcb_window_t root = it.data->root;

  const xcb_atom_t net_wm_pid = Atom(c, "_NET_WM_PID");
  const xcb_atom_t net_wm_name = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8_string = Atom(c, "UTF8_STRING");
  const xcb_atom_t wm_protocols = Atom(c, "WM_PROTOCOLS");
  const xcb_atom_t wm_delete_window = Atom(c, "WM_DELETE_WINDOW");

  // Listen before the program exists, so no map can be missed.
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
  if (error) { std::free(error); Fail("cannot listen to the root window"); }

  int stamp_pipe[2];
  if (pipe2(stamp_pipe, O_CLOEXEC) != 0) Fail("pipe failed");
  const pid_t child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    // The clock starts in the child, just before exec.
    const std::int64_t t0 = NowMicroseconds();
    if (write(stamp_pipe[1], &t0, sizeof t0) != sizeof t0) _exit(127);
    execvp(program[0], program);
    _exit(127);
  }
  close(stamp_pipe[1]);

  const std::int64_t deadline = NowMicroseconds() + timeout_ms * 1000;
  xcb_window_t window = XCB_WINDOW_NONE;
  std::int64_t mapped_at = 0;
  while (window == XCB_WINDOW_NONE) {
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (!event) {
      if (xcb_connection_has_error(c)) Fail("lost the X server");
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child)
        Fail("the program ended before its window was mapped");
      const std::int64_t left_us = deadline - NowMicroseconds();
      if (left_us <= 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        Fail("no window within the time-out");
      }
      // Wakes at least every 10 ms to notice a program that died.
      pollfd p{xfd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left_us / 1000 < 10 ? left_us / 1000 + 1 : 10));
      continue;
    }
    const std::int64_t arrived = NowMicroseconds();
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (map->event == root && !map->override_redirect) {
        const auto pid = WindowPid(c, map->window, net_wm_pid);
        bool ours = pid && static_cast<pid_t>(*pid) == child;
        if (ours && match_name) {
          auto title = Property(c, map->window, net_wm_name, utf8_string);
          if (!title) title = Property(c, map->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
          ours = title && *title == name;
        }
        if (ours && Viewable(c, map->window)) {
          window = map->window;
          mapped_at = arrived;
        }
      }
    }
    std::free(event);
  }

  std::int64_t exec_at = 0;
  if (read(stamp_pipe[0], &exec_at, sizeof exec_at) != sizeof exec_at)
    Fail("no start time from the child");
  close(stamp_pipe[0]);

  // Lets the first frame be painted before the memory is read.
  const std::int64_t settle_end = NowMicroseconds() + settle_ms * 1000;
  while (NowMicroseconds() < settle_end) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    usleep(1000);
  }
  const long hwm_kb = StatusField(child, "VmHWM");

  // The close a window manager sends: the program ends as after a click on
  // the title bar's close button.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = wm_protocols;
  message.data.data32[0] = wm_delete_window;
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);

  int status = 0;
  rusage usage{};
  bool forced = false;
  if (!WaitChild(child, NowMicroseconds() + 5'000'000, &status, &usage)) {
    forced = true;
    kill(child, SIGKILL);
    wait4(child, &status, 0, &usage);
  }
  xcb_disconnect(c);

  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("map_us=%lld hwm_kb=%ld maxrss_kb=%ld status=%d%s\n",
              static_cast<long long>(mapped_at - exec_at), hwm_kb,
              usage.ru_maxrss, exit_status, forced ? " forced=1" : "");
  return (exit_status == 0 && !forced) ? 0 : 1;
}
