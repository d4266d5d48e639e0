// The backend core that the terminal and the page share, over a fake of what a backend gives:
// frames out only when the window changed, keys in order with the pushed ones, the escape delay,
// and the cap on held keys.
#include "console/backend_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/picture.h"
#include "console/window.h"

namespace {

con::Presenter XtermPresenter() {
  con::TermCaps caps;
  EXPECT_TRUE(con::LoadCaps("xterm-256color", caps));
  con::GlyphSet glyphs = con::MakeGlyphs(caps, /*utf8=*/true);
  return con::Presenter(std::move(caps), glyphs, 25, 80);
}

// Typed chunks come one a wait, at once; a wait with none left to come sleeps to its deadline on
// a clock of its own, and with none left at all the input has ended.
class FakeBackend final : public con::BackendCore {
 public:
  explicit FakeBackend(std::vector<std::string> chunks, int escape_delay_ms = 25)
      : BackendCore(XtermPresenter(), escape_delay_ms, /*ask_background=*/true),
        chunks_(chunks.begin(), chunks.end()) {}

  std::uint64_t TickMs() override { return clock_ms; }
  void Restore(bool) override {}
  bool CellPixels(int& w, int& h) override {
    w = 10;
    h = 20;
    return true;
  }

  std::vector<std::string> sent;
  std::uint64_t clock_ms = 1000;

 private:
  void Send(std::string_view bytes) override { sent.emplace_back(bytes); }
  con::Woke Doze(bool input, std::uint64_t deadline) override {
    if (input && (!chunks_.empty() || deadline == 0)) return con::Woke::kInput;
    clock_ms = std::max(clock_ms, deadline);
    return con::Woke::kDeadline;
  }
  int Read(char* buffer, int capacity) override {
    if (chunks_.empty()) return -1;
    std::string& chunk = chunks_.front();
    int got = std::min(static_cast<int>(chunk.size()), capacity);
    std::memcpy(buffer, chunk.data(), static_cast<std::size_t>(got));
    chunk.erase(0, static_cast<std::size_t>(got));
    if (chunk.empty()) chunks_.pop_front();
    return got;
  }
  bool Waiting() override { return !chunks_.empty(); }

  std::deque<std::string> chunks_;
};

TEST(BackendCore, AFrameGoesOutOnlyWhenTheWindowChangedAndTheQuestionOnce) {
  FakeBackend backend({});
  con::Window w;
  backend.Present(w);
  backend.Present(w);
  ASSERT_EQ(backend.sent.size(), 1u);
  EXPECT_NE(backend.sent[0].find("\033]11;?\033\\"), std::string::npos);
  w.Put('x');
  backend.Present(w);
  ASSERT_EQ(backend.sent.size(), 2u);
  EXPECT_NE(backend.sent[1].find('x'), std::string::npos);
  EXPECT_EQ(backend.sent[1].find("\033]11;"), std::string::npos);
}

TEST(BackendCore, KeysInOrderAPushedOneAfterThoseInAndTheEndAFailure) {
  FakeBackend backend({"ab", "c"});
  EXPECT_EQ(backend.NextKey().code, 'a');
  backend.PushKey({'x', false});
  std::string got;
  for (int i = 0; i < 3; ++i) got += static_cast<char>(backend.NextKey().code);
  EXPECT_EQ(got, "bcx");
  try {
    backend.NextKey();
    ADD_FAILURE() << "a key after the input's end";
  } catch (const con::RuntimeError& error) {
    EXPECT_EQ(error.code, con::kReadFault);
  }
}

TEST(BackendCore, ALoneEscIsTheEscKeyOnceTheEscapeDelayHasRun) {
  FakeBackend terminal({"\x1b"}, 25);
  EXPECT_EQ(terminal.NextKey().code, 27);
  EXPECT_EQ(terminal.clock_ms, 1025u);
  // The page's delay is none: decided at once.
  FakeBackend page({"\x1b"}, 0);
  EXPECT_EQ(page.NextKey().code, 27);
  EXPECT_EQ(page.clock_ms, 1000u);
  // The rest of a sequence within the delay makes it one key.
  FakeBackend arrow({"\x1b", "[A"}, 25);
  con::KeyEvent key = arrow.NextKey();
  EXPECT_TRUE(key.extended);
  EXPECT_EQ(arrow.clock_ms, 1000u);
}

TEST(BackendCore, AFloodIsTakenInAndCappedItsNewestKeysKept) {
  std::vector<std::string> chunks(20, std::string(256, 'a'));
  chunks.push_back("z");
  FakeBackend backend(chunks);
  int keys = 0;
  int last = 0;
  try {
    for (;;) {
      last = backend.NextKey().code;
      ++keys;
    }
  } catch (const con::RuntimeError&) {
  }
  EXPECT_EQ(keys, 4096);
  EXPECT_EQ(last, 'z');
}

// A picture the idle hook gives while a key is awaited (the window declined, its process gone)
// goes out in that wait: no key need come first.
FakeBackend* hooked = nullptr;

TEST(BackendCore, APictureGivenWhileAKeyIsAwaitedGoesOutAtOnce) {
  FakeBackend backend({"\033[?62;4c"});  // the terminal says it draws sixel; then no key comes
  hooked = &backend;
  con::SetIdleHook([] {
    if (!hooked->DrawsPictures()) return;
    con::PalettePicture picture;
    picture.w = 826;
    picture.h = 401;
    picture.pixels.assign(826 * 401, 0);
    picture.pixels[200 * 826 + 400] = 15;
    picture.palette[15] = {252, 252, 252};
    hooked->ShowPicture(picture);
  });
  backend.Present(con::Screen());
  const std::size_t before = backend.sent.size();
  try {
    backend.NextKey();
    ADD_FAILURE() << "a key where none was typed";
  } catch (const con::RuntimeError& error) {
    EXPECT_EQ(error.code, con::kReadFault);
  }
  con::SetIdleHook(nullptr);
  hooked = nullptr;
  ASSERT_GT(backend.sent.size(), before);
  EXPECT_NE(backend.sent.back().find("\033P0;1;0q"), std::string::npos);
}

}  // namespace
