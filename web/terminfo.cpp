// The terminfo entry of an xterm-compatible terminal (the page's xterm.js), built in for the web
// edition, which has no terminfo database: the capabilities the presenter asks for, with the
// parameter language's expansion of them.
#include <term.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// What a TERMINAL is: here only a place for cur_term to point at.
struct term {};

namespace {

struct Capability {
  const char* name;
  const char* value;
};

// As xterm-256color has them.
constexpr Capability kStrings[] = {
    {"acsc", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"},
    {"bold", "\033[1m"},
    {"civis", "\033[?25l"},
    {"clear", "\033[H\033[2J"},
    {"cnorm", "\033[?12l\033[?25h"},
    {"cr", "\r"},
    {"cub", "\033[%p1%dD"},
    {"cub1", "\b"},
    {"cud", "\033[%p1%dB"},
    {"cud1", "\n"},
    {"cuf", "\033[%p1%dC"},
    {"cuf1", "\033[C"},
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"cuu", "\033[%p1%dA"},
    {"cuu1", "\033[A"},
    {"el", "\033[K"},
    {"home", "\033[H"},
    {"hpa", "\033[%i%p1%dG"},
    {"kmous", "\033[<"},
    {"rev", "\033[7m"},
    {"rmacs", "\033(B"},
    {"rmcup", "\033[?1049l\033[23;0;0t"},
    {"setab", "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    {"setaf", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {"sgr0", "\033(B\033[m"},
    {"smacs", "\033(0"},
    {"smcup", "\033[?1049h\033[22;0;0t"},
    {"vpa", "\033[%i%p1%dd"},
    {"Ms", "\033]52;%p1%s;%p2%s\007"},
};
constexpr const char* kFlags[] = {"am", "bce", "xenl", "XT"};
constexpr Capability kNumbers[] = {{"colors", "256"}, {"cols", "80"}, {"lines", "24"}};
// Names that are capabilities of some kind but absent from this entry.
constexpr const char* kOtherStrings[] = {"enacs", "smkx", "rmkx"};

// The one entry there is; cur_term points at it while it is in use.
TERMINAL entry;
std::string expanded;

// Expands the parameter language: %pN, %d, %c, %i, %{n}, %'c', the arithmetic and comparisons,
// %? %t %e %; and %%. Strings as parameters (%s) are not needed and give nothing.
std::string Expand(std::string_view cap, int (&params)[9]) {
  std::string out;
  std::vector<int> stack;
  auto pop = [&stack] {
    if (stack.empty()) return 0;
    int v = stack.back();
    stack.pop_back();
    return v;
  };
  // Skips to the matching %e (when `to_else`) or %; of the conditional at this level.
  auto skip = [&cap](std::size_t& i, bool to_else) {
    int depth = 0;
    for (; i + 1 < cap.size(); ++i) {
      if (cap[i] != '%') continue;
      char c = cap[++i];
      if (c == '?') {
        ++depth;
      } else if (c == ';') {
        if (depth-- == 0) return;
      } else if (c == 'e' && to_else && depth == 0) {
        return;
      }
    }
  };
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%' || i + 1 >= cap.size()) {
      out += cap[i];
      continue;
    }
    char c = cap[++i];
    switch (c) {
      case '%':
        out += '%';
        break;
      case 'd':
        out += std::to_string(pop());
        break;
      case 'c':
        out += static_cast<char>(pop());
        break;
      case 'i':
        ++params[0];
        ++params[1];
        break;
      case 'p':
        if (i + 1 < cap.size() && cap[i + 1] >= '1' && cap[i + 1] <= '9')
          stack.push_back(params[cap[++i] - '1']);
        break;
      case '{': {
        int v = 0;
        while (i + 1 < cap.size() && cap[i + 1] >= '0' && cap[i + 1] <= '9')
          v = v * 10 + (cap[++i] - '0');
        if (i + 1 < cap.size() && cap[i + 1] == '}') ++i;
        stack.push_back(v);
        break;
      }
      case '\'':
        if (i + 2 < cap.size()) {
          stack.push_back(static_cast<unsigned char>(cap[i + 1]));
          i += 2;
        }
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '<':
      case '>':
      case '=':
      case '&':
      case '|':
      case '^':
      case 'A':
      case 'O': {
        int b = pop(), a = pop();
        int r = 0;
        switch (c) {
          case '+':
            r = a + b;
            break;
          case '-':
            r = a - b;
            break;
          case '*':
            r = a * b;
            break;
          case '/':
            r = b ? a / b : 0;
            break;
          case 'm':
            r = b ? a % b : 0;
            break;
          case '<':
            r = a < b;
            break;
          case '>':
            r = a > b;
            break;
          case '=':
            r = a == b;
            break;
          case '&':
            r = a & b;
            break;
          case '|':
            r = a | b;
            break;
          case '^':
            r = a ^ b;
            break;
          case 'A':
            r = a && b;
            break;
          default:
            r = a || b;
            break;
        }
        stack.push_back(r);
        break;
      }
      case '!':
        stack.push_back(!pop());
        break;
      case '~':
        stack.push_back(~pop());
        break;
      case '?':
        break;
      case 't':
        if (!pop()) {
          ++i;
          skip(i, true);
        }
        break;
      case 'e':
        ++i;
        skip(i, false);
        break;
      case ';':
        break;
      case 's':
        pop();
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace

extern "C" {

TERMINAL* cur_term = nullptr;

int setupterm(const char* term, int, int* errret) {
  bool known = term && std::strcmp(term, "xterm-256color") == 0;
  if (known) cur_term = &entry;
  if (errret) *errret = known ? 1 : 0;
  return known ? 0 : -1;
}

int del_curterm(TERMINAL* terminal) {
  if (!terminal) return -1;
  if (terminal == cur_term) cur_term = nullptr;
  return 0;
}

char* tigetstr(const char* name) {
  for (const Capability& cap : kStrings)
    if (std::strcmp(cap.name, name) == 0) return cur_term ? const_cast<char*>(cap.value) : nullptr;
  for (const char* other : kOtherStrings)
    if (std::strcmp(other, name) == 0) return nullptr;
  return reinterpret_cast<char*>(-1);
}

int tigetflag(const char* name) {
  for (const char* flag : kFlags)
    if (std::strcmp(flag, name) == 0) return cur_term ? 1 : 0;
  return 0;
}

int tigetnum(const char* name) {
  for (const Capability& cap : kNumbers)
    if (std::strcmp(cap.name, name) == 0) return cur_term ? std::atoi(cap.value) : -1;
  return -2;
}

char* tiparm(const char* cap, ...) {
  int params[9] = {};
  va_list args;
  va_start(args, cap);
  // The presenter passes whole numbers only, at most two; the rest stay 0.
  for (int i = 0; i < 2; ++i) params[i] = va_arg(args, int);
  va_end(args);
  expanded = Expand(cap ? cap : "", params);
  return expanded.data();
}

}  // extern "C"
