// startup_probe: starts a program and times it from exec to its first
// top-level window being mapped, then reads its peak resident memory and
// closes it as a window manager would.
//
//   startup_probe [--name TITLE] [--settle-ms N] [--timeout-ms N]
//                 [--error-box EX,EY,BX,BY] [--wayland] -- PROGRAM [ARGS...]
//
// Prints one line:
//   map_us=<µs from exec to MapNotify> hwm_kb=<VmHWM before closing>
//   maxrss_kb=<peak over the whole run, from wait4> status=<exit status>
//   [box_us=<µs from the click to the error box's MapNotify>]
// and exits 0 only when the window appeared and the program ended with 0.
//
// --error-box: after the memory is read, empties the edit box at window
// point EX,EY (a click, Ctrl+A, BackSpace) and clicks the button at BX,BY
// through the XTEST extension, as a user's hand would; the time runs from
// the button's release (the click is raised on release) to the MapNotify of
// the program's next top-level window. The box is closed with Return.
//
// --wayland: the program runs as a Wayland client (WAYLAND_DISPLAY) with
// its protocol log (WAYLAND_DEBUG=client) on a pipe to the probe; map_us is
// then the time to its first buffer committed to a surface, the first frame
// the compositor can show. The program is ended with SIGTERM, as a session
// ends it (a bare Qt program dies of it: that counts as a normal end).
//
// Meant for a bare X server without a window manager (Xvfb): there a
// top-level window is a child of the root, and once mapped it is viewable.
// The probe listens to the root's substructure events before it starts the
// program, so the time is taken when the MapNotify event arrives, not by
// polling; the clock is CLOCK_MONOTONIC, read in microseconds.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <ctime>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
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
  auto cookie = xcb_intern_atom(
      c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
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
bool WaitChild(pid_t pid, std::int64_t deadline_us, int* status,
               rusage* usage) {
  while (true) {
    const pid_t r = wait4(pid, status, WNOHANG, usage);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) Fail("wait4 failed");
    if (NowMicroseconds() >= deadline_us) return false;
    usleep(1000);
  }
}

xcb_keycode_t KeycodeFor(xcb_connection_t* c, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  auto cookie = xcb_get_keyboard_mapping(c, setup->min_keycode,
                                         static_cast<std::uint8_t>(count));
  xcb_get_keyboard_mapping_reply_t* reply =
      xcb_get_keyboard_mapping_reply(c, cookie, nullptr);
  if (!reply) Fail("cannot read the keyboard mapping");
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  xcb_keycode_t found = 0;
  for (int k = 0; k < count && !found; ++k)
    for (int i = 0; i < reply->keysyms_per_keycode; ++i)
      if (syms[k * reply->keysyms_per_keycode + i] == keysym) {
        found = static_cast<xcb_keycode_t>(setup->min_keycode + k);
        break;
      }
  std::free(reply);
  if (!found) Fail("no key for a keysym the probe needs");
  return found;
}

void Fake(xcb_connection_t* c, std::uint8_t type, std::uint8_t detail,
          xcb_window_t root = XCB_NONE, std::int16_t x = 0,
          std::int16_t y = 0) {
  xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
}

void Key(xcb_connection_t* c, xcb_keycode_t key) {
  Fake(c, XCB_KEY_PRESS, key);
  Fake(c, XCB_KEY_RELEASE, key);
}

void MoveTo(xcb_connection_t* c, xcb_window_t root, int x, int y) {
  Fake(c, XCB_MOTION_NOTIFY, 0, root, static_cast<std::int16_t>(x),
       static_cast<std::int16_t>(y));
}

void Click(xcb_connection_t* c, xcb_window_t root, int x, int y) {
  MoveTo(c, root, x, y);
  Fake(c, XCB_BUTTON_PRESS, 1);
  Fake(c, XCB_BUTTON_RELEASE, 1);
}

// Where the window's origin is on the root window.
void Origin(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, int* x,
            int* y) {
  auto cookie = xcb_translate_coordinates(c, window, root, 0, 0);
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(c, cookie, nullptr);
  if (!reply) Fail("cannot place the window");
  *x = reply->dst_x;
  *y = reply->dst_y;
  std::free(reply);
}

// Lets the program take what it was sent, reading (and dropping) the
// probe's own events meanwhile.
void Settle(xcb_connection_t* c, long ms) {
  const std::int64_t end = NowMicroseconds() + ms * 1000;
  while (NowMicroseconds() < end) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    usleep(1000);
  }
}

// Waits for the MapNotify (UnmapNotify when `unmap`) of a top-level window
// of `pid` other than `except`; returns the window and sets *at.
xcb_window_t WaitTopLevel(xcb_connection_t* c, xcb_window_t root,
                          xcb_atom_t net_wm_pid, pid_t pid, xcb_window_t except,
                          bool unmap, std::int64_t deadline, std::int64_t* at) {
  const int fd = xcb_get_file_descriptor(c);
  for (;;) {
    xcb_generic_event_t* event = xcb_poll_for_event(c);
    if (!event) {
      if (xcb_connection_has_error(c)) Fail("lost the X server");
      if (NowMicroseconds() >= deadline) return XCB_WINDOW_NONE;
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 10);
      continue;
    }
    const std::int64_t arrived = NowMicroseconds();
    xcb_window_t window = XCB_WINDOW_NONE;
    const int type = event->response_type & 0x7f;
    if (!unmap && type == XCB_MAP_NOTIFY) {
      auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (map->event == root && !map->override_redirect &&
          map->window != except) {
        const auto owner = WindowPid(c, map->window, net_wm_pid);
        if (owner && static_cast<pid_t>(*owner) == pid) window = map->window;
      }
    } else if (unmap && type == XCB_UNMAP_NOTIFY) {
      auto* gone = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
      if (gone->event == root && gone->window == except) window = gone->window;
    }
    std::free(event);
    if (window != XCB_WINDOW_NONE) {
      *at = arrived;
      return window;
    }
  }
}

// The Wayland side: the program's protocol log comes on `log_fd`; returns
// the time its first buffer was committed to a surface, or 0.
std::int64_t FirstFrame(int log_fd, pid_t child, std::int64_t deadline) {
  static const std::regex attach(R"(-> wl_surface@(\d+)\.attach\(wl_buffer@)");
  std::string pending;
  std::string line;
  std::string attached;  // the surface a buffer was attached to
  char buffer[65536];
  for (;;) {
    const std::int64_t left_us = deadline - NowMicroseconds();
    if (left_us <= 0) return 0;
    pollfd p{log_fd, POLLIN, 0};
    poll(&p, 1,
         static_cast<int>(left_us / 1000 < 10 ? left_us / 1000 + 1 : 10));
    const ssize_t n = read(log_fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno != EAGAIN && errno != EINTR) return 0;
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child)
        Fail("the program ended before its first frame");
      continue;
    }
    const std::int64_t arrived = NowMicroseconds();
    pending.append(buffer, static_cast<std::size_t>(n));
    std::size_t start = 0;
    std::size_t end;
    while ((end = pending.find('\n', start)) != std::string::npos) {
      line.assign(pending, start, end - start);
      start = end + 1;
      std::smatch m;
      if (std::regex_search(line, m, attach)) {
        attached = m[1];
      } else if (!attached.empty() &&
                 line.find("-> wl_surface@" + attached + ".commit()") !=
                     std::string::npos) {
        return arrived;
      }
    }
    pending.erase(0, start);
  }
}

// Reads and drops what is left of the log, so the program never blocks on
// a full pipe.
void Drain(int log_fd) {
  char buffer[65536];
  while (read(log_fd, buffer, sizeof buffer) > 0) {
  }
}

int RunWayland(char** program, long settle_ms, long timeout_ms) {
  int log_pipe[2];
  int stamp_pipe[2];
  if (pipe2(log_pipe, O_CLOEXEC) != 0 || pipe2(stamp_pipe, O_CLOEXEC) != 0)
    Fail("pipe failed");
  const pid_t child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    setenv("WAYLAND_DEBUG", "client", 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    unsetenv("DISPLAY");
    dup2(log_pipe[1], STDERR_FILENO);
    const std::int64_t t0 = NowMicroseconds();
    if (write(stamp_pipe[1], &t0, sizeof t0) != sizeof t0) _exit(127);
    execvp(program[0], program);
    _exit(127);
  }
  close(log_pipe[1]);
  close(stamp_pipe[1]);
  fcntl(log_pipe[0], F_SETFL, O_NONBLOCK);
  const std::int64_t shown =
      FirstFrame(log_pipe[0], child, NowMicroseconds() + timeout_ms * 1000);
  if (shown == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    Fail("no frame within the time-out");
  }
  std::int64_t exec_at = 0;
  if (read(stamp_pipe[0], &exec_at, sizeof exec_at) != sizeof exec_at)
    Fail("no start time from the child");
  const std::int64_t settle_end = NowMicroseconds() + settle_ms * 1000;
  while (NowMicroseconds() < settle_end) {
    Drain(log_pipe[0]);
    usleep(1000);
  }
  const long hwm_kb = StatusField(child, "VmHWM");
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  bool forced = false;
  const std::int64_t deadline = NowMicroseconds() + 5'000'000;
  while (true) {
    Drain(log_pipe[0]);
    const pid_t r = wait4(child, &status, WNOHANG, &usage);
    if (r == child) break;
    if (NowMicroseconds() >= deadline) {
      forced = true;
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    usleep(1000);
  }
  const bool ended = WIFEXITED(status)
                         ? WEXITSTATUS(status) == 0
                         : WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  const int exit_status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("map_us=%lld hwm_kb=%ld maxrss_kb=%ld status=%d%s\n",
              static_cast<long long>(shown - exec_at), hwm_kb, usage.ru_maxrss,
              exit_status, forced ? " forced=1" : "");
  return ended && !forced ? 0 : 1;
}

void Usage() {
  std::fprintf(
      stderr,
      "usage: startup_probe [--name TITLE] [--settle-ms N] [--timeout-ms N] "
      "[--error-box EX,EY,BX,BY] [--wayland] -- PROGRAM [ARGS...]\n");
  std::exit(2);
}

}  // namespace

// Only std::bad_alloc can leave it, and then ending at once is right.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  std::string name;
  bool match_name = false;
  long settle_ms = 300;
  long timeout_ms = 20000;
  bool wayland = false;
  bool error_box = false;
  int edit_x = 0;
  int edit_y = 0;
  int button_x = 0;
  int button_y = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--wayland") {
      wayland = true;
      continue;
    }
    if (i + 1 >= argc) Usage();
    if (arg == "--name") {
      name = argv[++i];
      match_name = true;
    } else if (arg == "--settle-ms")
      settle_ms = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--timeout-ms")
      timeout_ms = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--error-box") {
      error_box = true;
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &edit_x, &edit_y, &button_x,
                      &button_y) != 4)
        Usage();
    } else
      Usage();
  }
  if (i >= argc) Usage();
  char** program = argv + i;
  if (wayland) return RunWayland(program, settle_ms, timeout_ms);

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
      c,
      xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
  if (error) {
    std::free(error);
    Fail("cannot listen to the root window");
  }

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
      poll(&p, 1,
           static_cast<int>(left_us / 1000 < 10 ? left_us / 1000 + 1 : 10));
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
          if (!title)
            title = Property(c, map->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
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

  std::int64_t box_us = -1;
  if (error_box) {
    int x = 0;
    int y = 0;
    Origin(c, window, root, &x, &y);
    const xcb_keycode_t control = KeycodeFor(c, 0xffe3);    // Control_L
    const xcb_keycode_t letter_a = KeycodeFor(c, 0x0061);   // a
    const xcb_keycode_t backspace = KeycodeFor(c, 0xff08);  // BackSpace
    const xcb_keycode_t enter = KeycodeFor(c, 0xff0d);      // Return
    Click(c, root, x + edit_x, y + edit_y);
    Fake(c, XCB_KEY_PRESS, control);
    Key(c, letter_a);
    Fake(c, XCB_KEY_RELEASE, control);
    Key(c, backspace);
    MoveTo(c, root, x + button_x, y + button_y);
    Fake(c, XCB_BUTTON_PRESS, 1);
    xcb_flush(c);
    Settle(c, settle_ms);
    Fake(c, XCB_BUTTON_RELEASE, 1);
    xcb_flush(c);
    const std::int64_t released = NowMicroseconds();
    std::int64_t shown = 0;
    const xcb_window_t box =
        WaitTopLevel(c, root, net_wm_pid, child, window, false,
                     released + timeout_ms * 1000, &shown);
    if (box == XCB_WINDOW_NONE) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      Fail("no error box after the click");
    }
    box_us = shown - released;
    Settle(c, 50);
    Key(c, enter);
    xcb_flush(c);
    std::int64_t gone = 0;
    if (WaitTopLevel(c, root, net_wm_pid, child, box, true,
                     NowMicroseconds() + timeout_ms * 1000,
                     &gone) == XCB_WINDOW_NONE) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      Fail("the error box did not close on Return");
    }
  }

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

  const int exit_status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("map_us=%lld hwm_kb=%ld maxrss_kb=%ld status=%d%s",
              static_cast<long long>(mapped_at - exec_at), hwm_kb,
              usage.ru_maxrss, exit_status, forced ? " forced=1" : "");
  if (box_us >= 0) std::printf(" box_us=%lld", static_cast<long long>(box_us));
  std::printf("\n");
  return (exit_status == 0 && !forced) ? 0 : 1;
}
