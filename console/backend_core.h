// What every backend that speaks to a terminal shares, the real one and the page's: the window
// presented as terminal bytes, typed bytes decoded into a queue of keys, the terminal's answer
// about its background. A backend gives only how bytes leave, how typed bytes are read and how a
// wait sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/keystream.h"
#include "console/picture.h"
#include "console/presenter.h"
#include "console/waits.h"

namespace con {

class BackendCore : public Backend {
 public:
  int Cols() const final { return cols_; }
  int Rows() const final { return rows_; }
  void Present(const Window& w) final;
  KeyEvent NextKey() final;
  void PushKey(KeyEvent key) final { Queue(key); }
  void Sleep(int ms) final;
  bool DrawsPictures() const final;
  void ShowPicture(const PalettePicture& picture) final;
  void RemovePicture() final;

 protected:
  // `escape_delay_ms`: how long a sequence left unfinished waits for the rest of it. With
  // `ask_background` the terminal is asked for its background colour once the first frame is out.
  BackendCore(Presenter presenter, int escape_delay_ms, bool ask_background);

  // How bytes leave: the whole of one frame at a time.
  virtual void Send(std::string_view bytes) = 0;
  // How a wait sleeps: until typed bytes can be read (only when `input`) or the clock (TickMs)
  // reaches `deadline` (0: no deadline). kSignal and kHook wake the wait early for Attend and the
  // idle hook; the core then sleeps again.
  virtual Woke Doze(bool input, std::uint64_t deadline) = 0;
  // Reads typed bytes that are there (Doze or Waiting said so) into `buffer`: how many, 0 when
  // none came after all, -1 when the input has ended and nothing more can come.
  virtual int Read(char* buffer, int capacity) = 0;
  // Whether typed bytes (or the input's end) can be read at once, without waiting.
  virtual bool Waiting() = 0;
  // Acts on what happened outside the program (signals noted), before each frame and each sleep.
  virtual void Attend() {}
  // Whether the terminal is big enough for the games' screens: while it is not, a key read waits
  // (the keys typed meanwhile wait in the input) and goes on with the same screen once it fits.
  virtual bool Fits() { return true; }
  // Appends what shows the window (a frame of the presenter's); false when nothing is to go out.
  virtual bool Compose(const Window& w, std::string& out);

  // What goes out before the next frame (setting the terminal up for the game).
  void Before(std::string bytes) { first_ = std::move(bytes); }
  // The terminal is asked with the first frame whether it draws pictures inside itself; with
  // `kitty` kitty's protocol is asked for too.
  void AskPictures(bool kitty) {
    ask_pictures_ = true;
    ask_kitty_ = kitty;
  }
  // The size of one of the terminal's cells in pixels, where the terminal tells it.
  virtual bool CellPixels(int& w, int& h) {
    (void)w;
    (void)h;
    return false;
  }
  // Draws the window again, whole: the terminal's picture is not what the presenter last made.
  void Repaint();
  // Appends the move that puts the cursor below the window's last row in use, for whatever comes
  // after the game on the same screen.
  void BelowPicture(std::string& out) const;
  // Marks the backend closed: true the first time only. A closed backend draws no more.
  bool Close();

  Presenter presenter_;

 private:
  // Sleeps until a typed byte can be read (when `keys`), or the clock reaches `deadline` (0: no
  // deadline), running the idle hook before each sleep and Attend. Returns true when typed bytes
  // can be read; false at the deadline, or when the idle hook queued a key. While the background
  // answer is awaited, a wait without keys reads the input too, so that the answer acts at once;
  // the keys in it wait their turn.
  bool Await(bool keys, std::uint64_t deadline);
  // Reads what has been typed onto the key stream. Returns false, or with `fail` ends the
  // program, when the input has ended.
  bool ReadInput(bool fail = true);
  // Sleeps until the terminal fits (Fits), acting on signals and reading a background answer.
  void WaitToFit();
  // Reads what waits on the input now, without waiting, while keys are still queued: a paste or
  // a flood is taken in as fast as it comes and its keys past the cap are dropped, rather than
  // left in the terminal to be played one by one for minutes. The input's end is left for the
  // read that finds the queue empty.
  void TakeWaiting();
  // Takes the decided sequences off the stream: their keys queue up, a background answer acts.
  void Decode(bool more_may_follow);
  // The oldest key goes when the queue is full: a key typed after a flood still counts.
  void Queue(KeyEvent key);
  // The games' colours are made for black: on a light terminal every cell is drawn on black.
  void SetOnBlack(bool on_black);
  // Whether the picture inside the terminal needs a frame: a new one, one to remove, or text
  // come into its cells.
  bool PictureDue(const Window& w);
  // Chooses the picture's cells for `w` and reserves them with the presenter; the bytes that
  // remove it from where it was go into `out`.
  void PlacePicture(const Window& w, std::string& out);
  // Appends the picture's bytes where the frame damaged it or it changed, and the cursor back.
  void DrawPicture(const Window& w, std::string& out);

  int escape_delay_ms_;
  int rows_, cols_;
  bool ask_background_;               // the query is still to be sent
  bool awaiting_background_ = false;  // sent, and no answer yet
  bool input_ended_ = false;
  bool closed_ = false;
  bool repaint_ = true;
  std::string first_;  // what goes before the next frame
  std::uint64_t shown_version_ = ~0ull;
  KeyStream stream_;
  bool ask_pictures_ = false;
  bool ask_kitty_ = false;
  PictureAbility pictures_;
  std::optional<PalettePicture> picture_;  // the picture to show inside the terminal
  bool picture_changed_ = false;           // not drawn since it changed
  bool picture_removed_ = false;           // to be taken off the terminal
  std::optional<CellBox> picture_at_;      // where it is drawn
  std::uint64_t placed_version_ = ~0ull;   // the window's version it was placed for
  std::uint64_t escape_deadline_ = 0;      // 0: no unfinished sequence is pending
  std::deque<KeyEvent> keys_;
};

}  // namespace con
