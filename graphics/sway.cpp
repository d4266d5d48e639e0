// sway's command socket: i3's message framing ("i3-ipc", length, type, then JSON) on the Unix
// socket SWAYSOCK names.
#include "graphics/sway.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace graph::sway {
namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = 6;
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetTree = 4;
// sway answers at once; a socket that keeps silent this long is given up (the game, which
// waits for nothing, ends a window process that goes quiet for longer anyway).
constexpr int kAnswerSeconds = 3;
// A tree is some kilobytes a window; anything beyond this is no answer of sway's.
constexpr std::uint32_t kLargest = 64u << 20;

int connection = -1;
bool tried = false;

bool All(bool sending, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n =
        sending ? send(connection, data, size, MSG_NOSIGNAL) : recv(connection, data, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Drop() {
  if (connection >= 0) close(connection);
  connection = -1;
}

bool Open() {
  if (connection >= 0) return true;
  if (tried) return false;
  tried = true;
  const char* path = std::getenv("SWAYSOCK");
  sockaddr_un address{};
  if (!path || !*path || std::strlen(path) >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path);
  connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return false;
  timeval limit{kAnswerSeconds, 0};
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Drop();
    return false;
  }
  return true;
}

// One question and its answer's text; nothing where the socket failed (it is then given up).
std::optional<std::string> Ask(std::uint32_t type, const std::string& payload) {
  if (!Open()) return std::nullopt;
  std::string message(kMagic, kMagicSize);
  const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
  message.append(reinterpret_cast<const char*>(header), sizeof header);
  message += payload;
  char head[kMagicSize + sizeof header];
  if (!All(true, message.data(), message.size()) || !All(false, head, sizeof head) ||
      std::memcmp(head, kMagic, kMagicSize) != 0) {
    Drop();
    return std::nullopt;
  }
  std::uint32_t answer[2];
  std::memcpy(answer, head + kMagicSize, sizeof answer);
  if (answer[0] > kLargest || answer[1] != type) {
    Drop();
    return std::nullopt;
  }
  std::string text(answer[0], '\0');
  if (!All(false, text.data(), text.size())) {
    Drop();
    return std::nullopt;
  }
  return text;
}

std::vector<Node> Tree() {
  const std::optional<std::string> text = Ask(kGetTree, "");
  if (!text) return {};
  const std::optional<json::Value> tree = json::Parse(*text);
  return tree ? Windows(*tree) : std::vector<Node>{};
}

// The processes this one runs under, the nearest first: the game, its terminal (unless a
// multiplexer's server stands between), and further up.
std::vector<int> Ancestors() {
  std::vector<int> out;
  int pid = static_cast<int>(getppid());
  for (int depth = 0; depth < 64 && pid > 1; ++depth) {
    out.push_back(pid);
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) break;
    const std::size_t close = line.rfind(')');
    int parent = 0;
    if (close == std::string::npos ||
        std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) != 1) {
      break;
    }
    pid = parent;
  }
  return out;
}

}  // namespace

bool Reachable() {
  return Open();
}

std::optional<Node> FindTerminal(long long known) {
  static const std::vector<int> ancestors = Ancestors();
  return Terminal(Tree(), ancestors, known, static_cast<int>(getpid()));
}

std::optional<Node> FindOwn() {
  const int own = static_cast<int>(getpid());
  for (const Node& n : Tree()) {
    if (n.pid == own) return n;
  }
  return std::nullopt;
}

bool Run(const std::string& command) {
  const std::optional<std::string> text = Ask(kRunCommand, command);
  if (!text) return false;
  // One result for each command: [{"success": true}, ...].
  const std::optional<json::Value> results = json::Parse(*text);
  if (!results || results->kind != json::Value::Kind::kArray || results->items.empty()) {
    return false;
  }
  for (const json::Value& result : results->items) {
    if (!result.Bool("success")) return false;
  }
  return true;
}

}  // namespace graph::sway
