#pragma once
// Shared parts of the fuzz targets: the fake platform of the tests with a keyboard that plays a
// fuzzed key script and then reports the terminal as gone, a private folder for the data file,
// and an independent walk of the book's rings.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/check.h"
#include "support/fakes.h"

namespace kinfolio::fuzz {

// Stops the fuzzer with a finding (libFuzzer saves the input that led here).
[[noreturn]] inline void Finding(std::string_view what) {
  std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Plays the script byte by byte; when it is over, every read says the terminal is gone, so
// the program ends as it does when its terminal closes. Never blocks.
class ScriptKeyboard : public platform::Keyboard {
 public:
  explicit ScriptKeyboard(std::span<const std::uint8_t> script) : script_(script) {}
  platform::KeyByte ReadByte() override {
    if (++reads_ > kMaxReads) Finding("more key reads than any script can explain (a spin)");
    if (next_ >= script_.size()) return {platform::ReadStatus::kGone, 0};
    return {platform::ReadStatus::kByte, script_[next_++]};
  }
  bool KeyWaiting() override { return next_ < script_.size(); }
  platform::ReadStatus WaitForKey() override {
    if (++reads_ > kMaxReads) Finding("more key waits than any script can explain (a spin)");
    return next_ < script_.size() ? platform::ReadStatus::kByte : platform::ReadStatus::kGone;
  }

 private:
  static constexpr int kMaxReads = 1 << 20;
  std::span<const std::uint8_t> script_;
  std::size_t next_ = 0;
  int reads_ = 0;
};

// The fakes of the tests, with the scripted keyboard in place of the test keyboard.
class FuzzSystem {
 public:
  explicit FuzzSystem(std::span<const std::uint8_t> keys) : keyboard_(keys) {
    platform::Sys().keyboard = &keyboard_;
  }
  testing::FakeSystem& Fakes() { return fakes_; }

 private:
  testing::FakeSystem fakes_;
  ScriptKeyboard keyboard_;
};

// A folder of this process in memory (/dev/shm where there is one, so that no run waits for a
// disk), else under the temporary folder; removed at exit.
class FuzzFolder {
 public:
  FuzzFolder() {
    std::random_device random;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    path_ = base / ("kinfolio-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) Finding("could not write the data file of the run");
}

inline bool ReadBytes(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  bytes.resize(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

// Walks one ring from its head without trusting the store's own check: LiveCount steps through
// distinct slots that are used and not on the free-slot stack, each back link pointing where
// the walk came from, ending at the head.
inline bool RingWalks(SlotNo head, SlotNo DataItem::*next, SlotNo DataItem::*prev) {
  const BookHeader& header = Header();
  const int used = header.LiveCount + header.FreeCount;
  std::array<bool, kMaxItems + 1> blocked{};
  for (int i = 0; i < header.FreeCount; ++i)
    blocked[header.FreeSlots[static_cast<std::size_t>(i)]] = true;
  std::array<bool, kMaxItems + 1> seen{};
  SlotNo slot = head;
  for (int step = 0; step < header.LiveCount; ++step) {
    if (slot < 1 || slot > used || blocked[slot] || seen[slot]) return false;
    seen[slot] = true;
    const SlotNo after = Item(slot).*next;
    if (after < 1 || after > used || Item(after).*prev != slot) return false;
    slot = after;
  }
  return slot == head;
}

// The loaded book must pass the store's check and walk finitely in both orders.
inline void ExpectUsableBook(std::string_view when) {
  if (!BookIsSound()) Finding(std::string(when) + ": BookIsSound() is false");
  const BookHeader& header = Header();
  if (header.LiveCount + header.FreeCount > kMaxItems || header.FreeCount > kMaxFreeSlots) {
    Finding(std::string(when) + ": counts beyond the table");
  }
  if (header.LiveCount == 0) return;
  if (!RingWalks(header.BirthdayHead, &DataItem::BirthdayNext, &DataItem::BirthdayPrev) ||
      !RingWalks(header.NameHead, &DataItem::NameNext, &DataItem::NamePrev)) {
    Finding(std::string(when) + ": a ring does not walk the live items once");
  }
}

}  // namespace kinfolio::fuzz
