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
  const bool picture_due = PictureDue(w);
  if (w.Version() == shown_version_ && !repaint_ && !picture_due) return;
  shown_version_ = w.Version();
  repaint_ = false;
  // The whole frame goes out in one write, with whatever must come before it: the picture
  // inside the terminal taken from where it was, the text, the picture where it is now.
  std::string removed;
  PlacePicture(w, removed);
  std::string frame;
  if (!Compose(w, frame)) return;
  std::string out = std::move(first_);
  first_.clear();
  out += removed;
  out += frame;
  DrawPicture(w, out);
  // Asked once the first frame is out, so that it never waits for the question.
  if (ask_background_) {
    ask_background_ = false;
    awaiting_background_ = true;
    out += kBackgroundQuery;
  }
  if (ask_pictures_) {
    ask_pictures_ = false;
    if (ask_kitty_) out += kKittyQuery;
    out += kAttributesQuery;
  }
  Send(out);
}

bool BackendCore::DrawsPictures() const {
  int w = 0, h = 0;
  switch (pictures_.Kind()) {
    case PictureKind::kKitty:
      return true;
    case PictureKind::kSixel:
      // A sixel picture is drawn in the terminal's pixels: their size must be known.
      return const_cast<BackendCore*>(this)->CellPixels(w, h);
    default:
      return false;
  }
}

void BackendCore::ShowPicture(const PalettePicture& picture) {
  if (!DrawsPictures()) return;
  picture_ = picture;
  picture_changed_ = true;
}

void BackendCore::RemovePicture() {
  if (!picture_) return;
  picture_.reset();
  picture_changed_ = false;
  picture_removed_ = picture_at_.has_value();
}

bool BackendCore::PictureDue(const Window& w) {
  if (picture_removed_ || (picture_ && picture_changed_)) return true;
  if (!picture_ || w.Version() == placed_version_) return false;
  // New text: still clear of the picture's cells?
  int cw = 10, ch = 20;
  CellPixels(cw, ch);
  const int cols = presenter_.Cols(), rows = presenter_.Rows();
  return PicturePlace(TextCells(w, cols, rows), cols, rows, cw, ch, picture_at_) != picture_at_;
}

void BackendCore::PlacePicture(const Window& w, std::string& out) {
  std::optional<CellBox> at;
  if (picture_) {
    // Kitty's protocol scales the picture to the cells by itself; their size is only guessed
    // where the terminal does not tell it.
    int cw = 10, ch = 20;
    CellPixels(cw, ch);
    const int cols = presenter_.Cols(), rows = presenter_.Rows();
    at = PicturePlace(TextCells(w, cols, rows), cols, rows, cw, ch, picture_at_);
  }
  placed_version_ = w.Version();
  if (picture_at_ && at != picture_at_) {
    // Gone from where it was: kitty's picture is taken away, a sixel's cells are written again.
    if (pictures_.Kind() == PictureKind::kKitty) {
      out += KittyRemove();
    } else {
      const CellBox& old = *picture_at_;
      presenter_.Unknown(old.x, old.y, old.x + old.w - 1, old.y + old.h - 1);
    }
    picture_changed_ = picture_.has_value();
  }
  picture_removed_ = false;
  picture_at_ = at;
  if (at) {
    presenter_.Reserve(at->x, at->y, at->x + at->w - 1, at->y + at->h - 1);
  } else {
    presenter_.Reserve(1, 1, 0, 0);
  }
}

void BackendCore::DrawPicture(const Window& w, std::string& out) {
  const bool damaged = presenter_.TakeDamaged();
  if (!picture_ || !picture_at_ || (!picture_changed_ && !damaged)) return;
  picture_changed_ = false;
  const CellBox& at = *picture_at_;
  const TermCaps& caps = presenter_.Caps();
  out += Param(caps.cup, at.y - 1, at.x - 1);
  if (pictures_.Kind() == PictureKind::kKitty) {
    out += KittyPicture(*picture_, at);
  } else {
    int cw = 0, ch = 0;
    if (!CellPixels(cw, ch)) return;
    // The picture's shape in the cells' pixels, its height whole sixel bands.
    const double scale = std::min(static_cast<double>(at.w * cw) / picture_->w,
                                  static_cast<double>(at.h * ch) / picture_->h);
    const int pw = std::max(1, static_cast<int>(picture_->w * scale));
    const int ph = std::max(6, static_cast<int>(picture_->h * scale) / 6 * 6);
    out += Sixel(Reduced(*picture_, pw, ph));
  }
  // The picture moved the cursor: back where the window has it.
  presenter_.LoseCursor();
  if (w.Y() <= presenter_.Rows() && w.X() <= presenter_.Cols())
    out += Param(caps.cup, w.Y() - 1, w.X() - 1);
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
    // The hook may have given the terminal a picture to show (the window declined or lost):
    // it goes out now, not with the next key.
    if (PictureDue(con::Screen())) Present(con::Screen());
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
  for (const std::string& report : heard.reports) pictures_.Hear(report);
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
