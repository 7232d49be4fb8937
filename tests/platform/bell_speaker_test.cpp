#include "platform/bell_speaker.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>

#include "support/fakes.h"

namespace kinfolio::platform {
namespace {

using testing::FakeKeyboard;

constexpr std::array<Tone, 1> kBeep{Tone{220, 200}};

// A bell that counts its rings and waits; each wait is cut short when the test says a key
// arrived during it.
class FakeBell : public Bell {
 public:
  bool Ring() override {
    ++rings;
    return audible;
  }
  bool Wait(int milliseconds) override {
    waited_ms += milliseconds;
    ++waits;
    if (cut_short.empty()) return true;
    const bool cut = cut_short.front();
    cut_short.pop_front();
    return !cut;
  }
  bool KeysFromTerminal() override { return terminal; }

  bool audible = true;
  bool terminal = true;
  std::deque<bool> cut_short;  // one entry per wait: true when a key arrives during it
  int rings = 0;
  int waits = 0;
  int waited_ms = 0;
};

TEST(BellSpeaker, RingsAndWaitsTheToneWhenNoKeyIsWaiting) {
  FakeBell bell;
  FakeKeyboard keys;
  BellSpeaker speaker(bell, keys);
  speaker.Play(kBeep);
  EXPECT_EQ(bell.rings, 1);
  EXPECT_EQ(bell.waited_ms, 200);
  const std::array<Tone, 3> three{Tone{440, 50}, Tone{0, 10}, Tone{880, 100}};
  speaker.Play(three);
  EXPECT_EQ(bell.rings, 2);
  EXPECT_EQ(bell.waited_ms, 360);
}

TEST(BellSpeaker, NeitherRingsNorWaitsWhileAKeyIsWaiting) {
  FakeBell bell;
  FakeKeyboard keys;
  keys.Type("x");
  BellSpeaker speaker(bell, keys);
  speaker.Play(kBeep);
  EXPECT_EQ(bell.rings, 0);
  EXPECT_EQ(bell.waits, 0);
  EXPECT_EQ(keys.Remaining(), 1u);  // the key is left for the reader
}

// A paste read key by key, each refused with a beep: only the last key of the paste finds
// nothing behind it, so the whole paste rings once.
TEST(BellSpeaker, APasteOfRefusedKeysRingsOnce) {
  FakeBell bell;
  FakeKeyboard keys;
  keys.Type(std::string(10000, 'x'));
  BellSpeaker speaker(bell, keys);
  while (keys.Remaining() > 0) {
    keys.ReadByte();
    speaker.Play(kBeep);
  }
  EXPECT_EQ(bell.rings, 1);
  EXPECT_EQ(bell.waits, 1);
}

// Keys that arrive faster than a tone lasts, one at a time (a paste in pieces, a key held
// down): the first rings, the next ones wait silently, and once a wait passes in full (the
// burst is over) the next refused key rings again.
TEST(BellSpeaker, ABurstOfKeysArrivingDuringTheTonesRingsOnce) {
  FakeBell bell;
  FakeKeyboard keys;
  bell.cut_short = {true, true, true, false, false};
  BellSpeaker speaker(bell, keys);
  for (int key = 0; key < 4; ++key) speaker.Play(kBeep);
  EXPECT_EQ(bell.rings, 1);
  EXPECT_EQ(bell.waits, 4);
  speaker.Play(kBeep);
  EXPECT_EQ(bell.rings, 2);
}

// The line output (the birthday report) reads no keys: its tones keep their length, and with
// nobody to hear them there is nothing to wait for.
TEST(BellSpeaker, LineOutputTonesIgnoreTheKeyboard) {
  FakeBell bell;
  bell.terminal = false;
  FakeKeyboard keys;
  keys.Type("x");
  bell.cut_short = {true};
  BellSpeaker speaker(bell, keys);
  speaker.Play(kBeep);
  speaker.Play(kBeep);
  EXPECT_EQ(bell.rings, 2);
  EXPECT_EQ(bell.waits, 2);
  bell.audible = false;
  speaker.Play(kBeep);
  EXPECT_EQ(bell.rings, 3);
  EXPECT_EQ(bell.waits, 2);
}

}  // namespace
}  // namespace kinfolio::platform
