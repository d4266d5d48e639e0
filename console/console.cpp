// Console services: the emulated text window, colours, key and line input, waits and random
// numbers.
#include "console/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <random>

#include "console/failure.h"
#include "console/keys.h"

namespace con {
namespace {

struct State {
  std::unique_ptr<Backend> backend;
  Window window;
  std::string line;     // the typed line being consumed, with its 13 10 line end
  std::size_t pos = 0;  // next character of `line`
  bool pending_line = false;
  int pending_key = -1;  // second code of an extended key
  std::mt19937 random;
  IdleHook idle = nullptr;
  int idle_fd = -1;
};

State& S() {
  static State state;
  return state;
}

Backend& B() {
  if (!S().backend) Fail(kReadFault, "console");
  return *S().backend;
}

std::string Padded(std::string_view text, int width) {
  std::string out;
  if (width > 0) {
    // The text's last character falls in column `width`; the text is never cut.
    int blanks = width - (S().window.X() - 1) - static_cast<int>(text.size());
    if (blanks > 0) out.assign(blanks, ' ');
  }
  out += text;
  return out;
}

// Reads a key for the line editor and echoes it, until Enter.
void ReadLineFromKeys() {
  State& s = S();
  // The second code of an extended key read earlier is no typed character: it goes.
  s.pending_key = -1;
  std::string typed;
  for (;;) {
    Flush();
    KeyEvent key = B().NextKey();
    if (key.extended) continue;
    if (key.code == 13) break;
    if (key.code == 8) {
      if (!typed.empty()) {
        typed.pop_back();
        // Step back over the echoed character, even across a wrapped row.
        Window& w = s.window;
        int x = w.X(), y = w.Y();
        if (x > 1) {
          --x;
        } else if (y > 1) {
          x = w.Cols();
          --y;
        }
        w.Goto(x, y);
        w.Put(' ');
        w.Goto(x, y);
      }
      continue;
    }
    // Typing never scrolls the window: a line stops short of the last column of the next to
    // last row (and of the last row), so that neither its echo nor its Enter goes below.
    Window& w = s.window;
    if (typed.size() >= 254 || (w.X() == w.Cols() && w.Y() >= w.Rows() - 1)) continue;
    typed += static_cast<char>(key.code);
    s.window.Put(static_cast<unsigned char>(key.code));
  }
  s.window.NewLine();
  s.line = typed + "\r\n";
  s.pos = 0;
  s.pending_line = true;
}

// Only the arrows are keys of the games among the extended ones: the second codes of the others
// are letters ('Q' for Page Down) that would act.
bool IsArrow(int code) {
  return code == kKeyUp || code == kKeyDown || code == kKeyLeft || code == kKeyRight;
}

bool LineUsedUp() {
  return !S().pending_line || S().pos >= S().line.size();
}

}  // namespace

void Install(std::unique_ptr<Backend> backend) {
  State& s = S();
  s.backend = std::move(backend);
  s.window = s.backend ? Window(s.backend->Cols(), s.backend->Rows()) : Window();
  s.line.clear();
  s.pos = 0;
  s.pending_line = false;
  s.pending_key = -1;
  s.random.seed(std::mt19937::default_seed);
}

void Uninstall(bool keep_screen) {
  State& s = S();
  if (!s.backend) return;
  std::unique_ptr<Backend> backend = std::move(s.backend);
  backend->Restore(keep_screen);
}

Window& Screen() {
  return S().window;
}

void ClrScr() {
  S().window.Clear();
}
void GotoXY(int x, int y) {
  S().window.Goto(x, y);
}
void TextColor(int colour) {
  S().window.SetColour(colour);
}
int TextAttr() {
  return S().window.Colour();
}
int WhereX() {
  return S().window.X();
}
int WhereY() {
  return S().window.Y();
}
int Cols() {
  return S().window.Cols();
}
int Rows() {
  return S().window.Rows();
}

void Write(std::string_view text, int width) {
  for (unsigned char ch : Padded(text, width)) S().window.Put(ch);
}
void Write(char ch, int width) {
  Write(std::string_view(&ch, 1), width);
}
void WriteInt(long value, int width) {
  Write(std::to_string(value), width);
}
void WriteLn() {
  S().window.NewLine();
}
void WriteLn(std::string_view text, int width) {
  Write(text, width);
  WriteLn();
}
void WriteLn(char ch, int width) {
  Write(ch, width);
  WriteLn();
}
void EmptyLines(int count) {
  for (int i = 0; i < count; ++i) WriteLn();
}

void Flush(Where where) {
  Site site(where);
  B().Present(S().window);
  RunIdleHook();
}

int ReadKey(Where where) {
  Site site(where);
  State& s = S();
  if (s.pending_key >= 0) {
    int code = s.pending_key;
    s.pending_key = -1;
    return code;
  }
  KeyEvent key;
  do {
    Flush();
    key = B().NextKey();
  } while (key.extended && !IsArrow(key.code));
  if (key.extended) {
    s.pending_key = key.code & 0xFF;
    return 0;
  }
  return key.code & 0xFF;
}

char ReadChar(Where where) {
  Site site(where);
  if (LineUsedUp()) ReadLineFromKeys();
  State& s = S();
  return s.line[s.pos++];
}

std::string ReadText(Where where) {
  Site site(where);
  if (LineUsedUp()) ReadLineFromKeys();
  State& s = S();
  std::string text;
  while (s.pos < s.line.size() && s.line[s.pos] != '\r' && s.line[s.pos] != '\n' &&
         text.size() < 255)
    text += s.line[s.pos++];
  return text;
}

bool TryReadInt(std::int32_t& value, Where where) {
  Site site(where);
  State& s = S();
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
  for (;;) {
    if (LineUsedUp()) ReadLineFromKeys();
    while (s.pos < s.line.size() && blank(s.line[s.pos])) ++s.pos;
    if (s.pos < s.line.size()) break;
  }
  std::size_t start = s.pos;
  while (s.pos < s.line.size() && !blank(s.line[s.pos])) ++s.pos;
  return ParseInt(std::string_view(s.line.data() + start, s.pos - start), value);
}

bool ParseInt(std::string_view word, std::int32_t& value) {
  // from_chars takes a '-' but no '+'; drop a leading '+' only when a digit follows, so that a
  // second sign ("+-5") is no number either.
  if (word.size() > 1 && word[0] == '+' && word[1] >= '0' && word[1] <= '9') word.remove_prefix(1);
  std::int32_t number = 0;
  auto [end, err] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (word.empty() || err != std::errc() || end != word.data() + word.size()) return false;
  value = number;
  return true;
}

std::int32_t ReadInt(Where where) {
  Site site(where);
  std::int32_t value = 0;
  if (!TryReadInt(value)) Fail(kInvalidNumber, "ReadInt");
  return value;
}

void ReadLn(Where where) {
  Site site(where);
  if (LineUsedUp()) ReadLineFromKeys();
  State& s = S();
  s.pos = s.line.size();
}

char ReadAnswer(Where where) {
  Site site(where);
  char answer = ReadChar();
  ReadLn();
  return answer;
}

void Delay(int ms, Where where) {
  Site site(where);
  Flush();
  if (ms > 0) B().Sleep(ms);
}

void Randomize(Where where) {
  Site site(where);
  S().random.seed(static_cast<std::uint32_t>(B().TickMs()));
}
void RandSeed(std::uint32_t seed) {
  S().random.seed(seed);
}
std::uint32_t Random(std::uint32_t n) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(S().random()) * n) >> 32);
}

void SetIdleHook(IdleHook hook, int wake_fd) {
  S().idle = hook;
  S().idle_fd = hook ? wake_fd : -1;
}
void RunIdleHook() {
  if (S().idle) S().idle();
}
bool HasIdleHook() {
  return S().idle != nullptr;
}
int IdleWakeFd() {
  return S().idle_fd;
}

bool DrawsPictures() {
  return S().backend && S().backend->DrawsPictures();
}
void ShowPicture(const PalettePicture& picture) {
  if (S().backend) S().backend->ShowPicture(picture);
}
void RemovePicture() {
  if (S().backend) S().backend->RemovePicture();
}

TerminalGrid Terminal() {
  TerminalGrid size{Cols(), Rows(), 0, 0};
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size = {ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel};
  }
  return size;
}

void InjectKey(KeyEvent key) {
  if (S().backend) S().backend->PushKey(key);
}

}  // namespace con
