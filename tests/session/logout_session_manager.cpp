// A session manager that knows one thing: logging out. It speaks the X
// session management protocol (XSMP, through libSM and libICE) as a desktop's
// session manager does at log-out, for one client:
//
//   1. listens on a local ICE socket and prints the SESSION_MANAGER value to
//      give the client, then waits for it to register and for a line on its
//      standard input (the user choosing to log out);
//   2. asks it to save itself for a shutdown (SaveYourself: both, shutdown,
//      any interaction), grants interaction if asked, and waits for
//      SaveYourselfDone;
//   3. tells it to die (Die) and waits until it closes the connection.
//
// Prints each step on stdout and exits 0 once the client is gone, 1 when a
// step fails or does not come within 20 s.
//
//   logout_session_manager    (then start the client with SESSION_MANAGER)
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

enum class Stage {
  kWaitingForClient,
  kRegistered,
  kSaving,
  kSaved,
  kDying,
  kGone
};

Stage g_stage = Stage::kWaitingForClient;
bool g_log_out = false;
SmsConn g_client = nullptr;
int g_saves = 0;

void Say(const char* what) {
  std::printf("%s\n", what);
  std::fflush(stdout);
}

Status RegisterClient(SmsConn connection, SmPointer /*unused*/,
                      char* previous_id) {
  char* id = SmsGenerateClientID(connection);
  if (id == nullptr) return 0;
  SmsRegisterClientReply(connection, id);
  std::free(id);
  g_client = connection;
  g_stage = Stage::kRegistered;
  Say("registered");
  // The protocol wants a first save from a client that comes without an id.
  if (previous_id == nullptr) {
    ++g_saves;
    SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
  }
  std::free(previous_id);
  return 1;
}

void InteractRequest(SmsConn connection, SmPointer /*unused*/, int /*unused*/) {
  Say("interaction granted");
  SmsInteract(connection);
}

void InteractDone(SmsConn /*unused*/, SmPointer /*unused*/, Bool) {}

void SaveYourselfRequest(SmsConn /*unused*/, SmPointer /*unused*/,
                         int /*unused*/, Bool, int /*unused*/, Bool, Bool) {}

void SaveYourselfPhase2Request(SmsConn connection, SmPointer /*unused*/) {
  SmsSaveYourselfPhase2(connection);
}

void SaveYourselfDone(SmsConn /*unused*/, SmPointer /*unused*/, Bool success) {
  if (--g_saves > 0) return;
  if (g_stage == Stage::kSaving) {
    g_stage = Stage::kSaved;
    Say(success ? "saved for the shutdown" : "save for the shutdown failed");
  }
}

void CloseConnection(SmsConn connection, SmPointer /*unused*/, int count,
                     char** reasons) {
  SmFreeReasons(count, reasons);
  IceConn ice = SmsGetIceConnection(connection);
  SmsCleanUp(connection);
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  g_client = nullptr;
  g_stage = Stage::kGone;
  Say("connection closed");
}

void SetProperties(SmsConn /*unused*/, SmPointer /*unused*/, int count,
                   SmProp** properties) {
  for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
  std::free(static_cast<void*>(properties));
}

void DeleteProperties(SmsConn /*unused*/, SmPointer /*unused*/, int count,
                      char** names) {
  for (int i = 0; i < count; ++i) std::free(names[i]);
  std::free(static_cast<void*>(names));
}

void GetProperties(SmsConn connection, SmPointer /*unused*/) {
  SmsReturnProperties(connection, 0, nullptr);
}

Status NewClient(SmsConn /*unused*/, SmPointer /*unused*/, unsigned long* mask,
                 SmsCallbacks* callbacks, char** /*unused*/) {
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask |
          SmsInteractDoneProcMask | SmsSaveYourselfRequestProcMask |
          SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  callbacks->register_client.callback = RegisterClient;
  callbacks->interact_request.callback = InteractRequest;
  callbacks->interact_done.callback = InteractDone;
  callbacks->save_yourself_request.callback = SaveYourselfRequest;
  callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  callbacks->save_yourself_done.callback = SaveYourselfDone;
  callbacks->close_connection.callback = CloseConnection;
  callbacks->set_properties.callback = SetProperties;
  callbacks->delete_properties.callback = DeleteProperties;
  callbacks->get_properties.callback = GetProperties;
  return 1;
}

// Local connections only; no authentication data is set up for them.
Bool AllowLocalHost(char* /*unused*/) { return True; }

}  // namespace

int main() {
  char error[256] = "";
  char vendor[] = "freijo-test";
  char release[] = "1.0";
  if (!SmsInitialize(vendor, release, NewClient, nullptr, AllowLocalHost,
                     sizeof error, error)) {
    std::fprintf(stderr, "logout_session_manager: %s\n", error);
    return 1;
  }
  int count = 0;
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&count, &listeners, sizeof error, error) ||
      count == 0) {
    std::fprintf(stderr, "logout_session_manager: %s\n", error);
    return 1;
  }
  for (int i = 0; i < count; ++i)
    IceSetHostBasedAuthProc(listeners[i], AllowLocalHost);
  char* address = IceComposeNetworkIdList(count, listeners);
  std::printf("SESSION_MANAGER=%s\n", address);
  std::fflush(stdout);
  std::free(address);

  std::vector<IceConn> connections;
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  Stage last = g_stage;
  while (g_stage != Stage::kGone) {
    if (g_stage == Stage::kRegistered && g_saves == 0 && g_log_out) {
      // Log-out: save for a shutdown, interaction allowed.
      g_stage = Stage::kSaving;
      ++g_saves;
      Say("asking to save for the shutdown");
      SmsSaveYourself(g_client, SmSaveBoth, True, SmInteractStyleAny, False);
    } else if (g_stage == Stage::kSaved) {
      g_stage = Stage::kDying;
      Say("telling it to die");
      SmsDie(g_client);
    }
    if (g_stage != last) {
      last = g_stage;
      deadline = Clock::now() + std::chrono::seconds(20);
    }
    if (Clock::now() > deadline) {
      std::fprintf(stderr,
                   "logout_session_manager: nothing happened for 20 s\n");
      return 1;
    }
    if (g_stage == Stage::kRegistered && g_saves == 0 && !g_log_out)
      deadline = Clock::now() + std::chrono::seconds(20);  // the user's time
    std::vector<pollfd> fds;
    fds.reserve(static_cast<std::size_t>(count) + connections.size());
    for (int i = 0; i < count; ++i)
      fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    for (IceConn connection : connections)
      fds.push_back({IceConnectionNumber(connection), POLLIN, 0});
    fds.push_back({0, g_log_out ? short(0) : short(POLLIN), 0});
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    if (fds.back().revents & (POLLIN | POLLHUP)) {
      if (g_stage == Stage::kWaitingForClient) {
        std::fprintf(stderr,
                     "logout_session_manager: log-out asked before the client "
                     "registered\n");
        return 1;
      }
      g_log_out = true;
    }
    fds.pop_back();
    for (int i = 0; i < count; ++i) {
      if (!(fds[static_cast<std::size_t>(i)].revents & POLLIN)) continue;
      IceAcceptStatus accepted;
      IceConn connection = IceAcceptConnection(listeners[i], &accepted);
      if (connection == nullptr) continue;
      // The connection setup runs through the same message handling.
      while (IceConnectionStatus(connection) == IceConnectPending)
        if (IceProcessMessages(connection, nullptr, nullptr) ==
            IceProcessMessagesIOError)
          break;
      if (IceConnectionStatus(connection) == IceConnectAccepted)
        connections.push_back(connection);
    }
    for (auto j = static_cast<std::size_t>(count); j < fds.size(); ++j) {
      if (!(fds[j].revents & (POLLIN | POLLHUP))) continue;
      IceConn connection = connections[j - static_cast<std::size_t>(count)];
      if (IceProcessMessages(connection, nullptr, nullptr) ==
          IceProcessMessagesIOError) {
        if (g_stage == Stage::kDying) {
          g_stage = Stage::kGone;
          Say("connection closed");
        } else {
          std::fprintf(
              stderr,
              "logout_session_manager: the client's connection broke\n");
          return 1;
        }
      }
      if (g_stage == Stage::kGone) break;
    }
  }
  return 0;
}
