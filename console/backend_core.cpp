// What every backend that speaks to a terminal shares: frames out, typed keys in.
#include "console/backend_core.h"

#include <algorithm>

#include "console/background.h"
#include "console/console.h"
#include "console/failure.h"

namespace con {
namespace {

// Asks the terminal for its background colour; the answer comes in as input, whenever it comes.
constexpr char kBackgroundQuery[] = "\033]11;?\033\\";
// The games' screens are 80 x 25.
constexpr int kRows = 25, kCols = 80;
// Keys held for the game at the most: far beyond typing speed, so only a paste or a flood meets
// it, and its excess is dropped rather than held (and replayed for minutes) without bound.
constexpr std::size_t kMaxPendingKeys = 4096;
// Reads of what waits on the input between two keys, at the most (256 bytes each).
constexpr int kMaxWaitingReads = 64;

}  // namespace

BackendCore::BackendCore(Presenter presenter, int escape_delay_ms, bool ask_background)
    : presenter_(std::move(presenter)),
      escape_delay_ms_(escape_delay_ms),
      rows_(std::max(presenter_.Rows(), kRows)),
      cols_(std::max(presenter_.Cols(), kCols)),
      ask_background_(ask_background && presenter_.Caps().colours > 0) {}

void BackendCore::Present(const Window& w) {
  if (closed_) return;
  Attend();
  if (w.Version() == shown_version_ && !repaint_) return;
  shown_version_ = w.Version();
  repaint_ = false;
  // The whole frame goes out in one write, with whatever must come before it.
  std::string frame;
  if (!Compose(w, frame)) return;
  std::string out = std::move(first_);
  first_.clear();
  out += frame;
  // Asked once the first frame is out, so that it never waits for the question.
  if (ask_background_) {
    ask_background_ = false;
    awaiting_background_ = true;
    out += kBackgroundQuery;
  }
  Send(out);
}

bool BackendCore::Compose(const Window& w, std::string& out) {
  presenter_.Frame(w, out);
  return true;
}

KeyEvent BackendCore::NextKey() {
  WaitToFit();
  for (;;) {
    if (!keys_.empty()) {
      TakeWaiting();
      KeyEvent key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (stream_.Undecided()) {
      // The escape delay runs from the moment a sequence is left unfinished, and only then.
      if (escape_deadline_ == 0)
        escape_deadline_ = TickMs() + static_cast<std::uint64_t>(escape_delay_ms_);
      if (Await(true, escape_deadline_)) {
        ReadInput();
        Decode(true);
        continue;
      }
      if (!keys_.empty()) continue;
      Decode(false);
      continue;
    }
    if (Await(true, 0)) {
      ReadInput();
      Decode(true);
    }
  }
}

void BackendCore::Sleep(int ms) {
  std::uint64_t end = TickMs() + static_cast<std::uint64_t>(ms);
  if (ms > 0) Await(false, end);
}

void BackendCore::Repaint() {
  repaint_ = true;
  Present(con::Screen());
}

void BackendCore::BelowPicture(std::string& out) const {
  const Window& w = con::Screen();
  int last = w.Rows();
  while (last > 0 && w.Row(last).empty()) --last;
  if (last < presenter_.Rows())
    out += Param(presenter_.Caps().cup, last, 0);
  else
    out += Param(presenter_.Caps().cup, presenter_.Rows() - 1, 0) + "\r\n";
}

bool BackendCore::Close() {
  if (closed_) return false;
  closed_ = true;
  return true;
}

bool BackendCore::Await(bool keys, std::uint64_t deadline) {
  for (;;) {
    RunIdleHook();
    if (keys && !keys_.empty()) return false;
    Attend();
    bool input = keys || (awaiting_background_ && !input_ended_);
    Woke woke = Doze(input, deadline);
    if (woke == Woke::kDeadline) return false;
    if (woke != Woke::kInput) continue;
    if (keys) return true;
    // The end of the input is a failure for the next key read, not for this wait.
    if (!ReadInput(false)) {
      input_ended_ = true;
      continue;
    }
    Decode(true);
  }
}

bool BackendCore::ReadInput(bool fail) {
  char buffer[256];
  int got = Read(buffer, static_cast<int>(sizeof buffer));
  if (got < 0) {
    if (fail) Fail(kReadFault, "ReadKey");
    return false;
  }
  stream_.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
  return true;
}

void BackendCore::WaitToFit() {
  while (!Fits() && !closed_) {
    RunIdleHook();
    Attend();
    if (Fits()) break;
    const bool input = awaiting_background_ && !input_ended_;
    if (Doze(input, 0) == Woke::kInput) {
      if (ReadInput(false))
        Decode(true);
      else
        input_ended_ = true;
    }
  }
}

void BackendCore::TakeWaiting() {
  for (int reads = 0; reads < kMaxWaitingReads && !input_ended_; ++reads) {
    if (!Waiting()) return;
    if (!ReadInput(false)) {
      input_ended_ = true;
      return;
    }
    Decode(true);
  }
}

void BackendCore::Decode(bool more_may_follow) {
  Heard heard;
  stream_.Decode(more_may_follow, heard);
  if (!stream_.Undecided()) escape_deadline_ = 0;
  for (KeyEvent key : heard.keys) Queue(key);
  for (const std::string& colour : heard.backgrounds) {
    awaiting_background_ = false;
    Shade shade = ColourShade(colour);
    if (shade != Shade::kUnknown) SetOnBlack(shade == Shade::kLight);
  }
}

void BackendCore::Queue(KeyEvent key) {
  if (keys_.size() >= kMaxPendingKeys) keys_.pop_front();
  keys_.push_back(key);
}

void BackendCore::SetOnBlack(bool on_black) {
  if (on_black == presenter_.OnBlack() || presenter_.Caps().colours == 0) return;
  presenter_.SetOnBlack(on_black);
  Repaint();
}

}  // namespace con
