#pragma once
// Shared set-up of the listing tests: a keyboard whose keys arrive while a listing runs or when
// it waits, a book built in memory, and the windows of interactive mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/windows.h"
#include "interactive/main_menu.h"
#include "platform/screen_buffer.h"
#include "platform/services.h"
#include "screen/window.h"
#include "store/book.h"
#include "store/rings.h"
#include "support/book_fixture.h"
#include "support/fakes.h"

namespace kinfolio::testing {

// Keys typed at chosen moments: already waiting, once the code has looked for a waiting key a
// number of times, or only when the code blocks for one. The screen is kept at every block, so a
// test sees what the user saw while the program waited. A loop that spins instead of blocking
// fails the test instead of hanging.
class ListingKeyboard : public platform::Keyboard {
 public:
  explicit ListingKeyboard(const platform::ScreenBuffer& screen) : screen_(screen) {}

  // Keys waiting from the start.
  ListingKeyboard& Typed(std::initializer_list<KeyStep> keys) { return Add(0, keys); }
  // Keys that arrive at the given look for a waiting key (1 is the first), or at an earlier block.
  ListingKeyboard& AfterPolls(int polls, std::initializer_list<KeyStep> keys) {
    return Add(polls, keys);
  }
  // Keys typed when the code next blocks with nothing waiting.
  ListingKeyboard& AtWait(std::initializer_list<KeyStep> keys) { return Add(kAtWait, keys); }

  bool KeyWaiting() override {
    if (++polls_ > kSpinLimit) {
      ADD_FAILURE() << "the code kept looking for a key without waiting for one";
      throw KeyScriptExhausted{};
    }
    ReleaseDue();
    return !pending_.empty();
  }

  platform::ReadStatus WaitForKey() override {
    ++blocking_waits;
    Block();
    return platform::ReadStatus::kByte;
  }

  platform::KeyByte ReadByte() override {
    Block();
    const std::uint8_t byte = pending_.front();
    pending_.pop_front();
    return {platform::ReadStatus::kByte, byte};
  }

  // The screen at each block, in order.
  std::vector<platform::ScreenBuffer> screens_at_waits;
  int blocking_waits = 0;
  bool Drained() const { return pending_.empty() && arrivals_.empty(); }

 private:
  static constexpr int kAtWait = -1;
  static constexpr int kSpinLimit = 100000;

  struct Arrival {
    int after_polls;
    std::vector<std::uint8_t> bytes;
  };

  ListingKeyboard& Add(int after_polls, std::initializer_list<KeyStep> keys) {
    arrivals_.push_back({after_polls, KeyBytes(keys)});
    return *this;
  }

  void Release() {
    for (const std::uint8_t byte : arrivals_.front().bytes) pending_.push_back(byte);
    arrivals_.pop_front();
  }

  void ReleaseDue() {
    while (!arrivals_.empty() && arrivals_.front().after_polls != kAtWait &&
           polls_ >= arrivals_.front().after_polls) {
      Release();
    }
  }

  void Block() {
    ReleaseDue();
    if (!pending_.empty()) return;
    screens_at_waits.push_back(screen_);
    if (arrivals_.empty()) {
      ADD_FAILURE() << "the code waited for a key that the test did not type";
      throw KeyScriptExhausted{};
    }
    while (pending_.empty() && !arrivals_.empty()) Release();
  }

  const platform::ScreenBuffer& screen_;
  std::deque<std::uint8_t> pending_;
  std::deque<Arrival> arrivals_;
  int polls_ = 0;
};

// A two-letter surname that sorts in the order of `n`: "AA", "AB", ...
inline std::string OrderedName(int n) {
  return {static_cast<char>('A' + n / 26), static_cast<char>('A' + n % 26)};
}

// Fake platform, an empty book, the interactive windows defined, and the listing keyboard.
class ListingTest : public FakeSystemTest {
 protected:
  ListingTest() : keys(sys.screen) {
    platform::Sys().keyboard = &keys;
    ResetItemTable();
    DefineInteractiveWindows();
    SelectWindow(StatusWindow);
  }
  ~ListingTest() override { ResetItemTable(); }

  ListingKeyboard keys;
};

}  // namespace kinfolio::testing
