#include "platform/line_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/colour_map.h"
#include "platform/signals.h"

namespace kinfolio::platform {
namespace {

TEST(HeldOutput, SendsAColourOnlyWhereItChanges) {
  HeldOutput held;
  held.AddReset();  // the start-up colours are in force: nothing to send
  held.AddColours(3, 0);
  held.Add("a\n");
  held.AddColours(3, 0);
  held.Add("b\n");
  held.AddColours(3, 1);  // another background is another colour
  held.AddColours(14, 1);
  held.Add("c\n");
  held.AddReset();
  held.AddReset();
  held.AddColours(14, 1);  // after a reset the colour is sent again
  const std::string expected = SgrFor(3, 0) + "a\nb\n" + SgrFor(3, 1) + SgrFor(14, 1) + "c\n" +
                               std::string(kSgrReset) + SgrFor(14, 1);
  EXPECT_EQ(held.Take(), expected);
  EXPECT_EQ(held.Size(), 0u);
  // Taking the bytes keeps the colours in force.
  held.AddColours(14, 1);
  EXPECT_EQ(held.Take(), "");
}

// A pipe whose reading end never waits: what has been written so far.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(pipe2(ends_.data(), O_NONBLOCK), 0); }
  ~Pipe() {
    close(ends_[0]);
    close(ends_[1]);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int WriteEnd() const { return ends_[1]; }
  std::string Drain() const {
    std::string bytes;
    std::array<char, 256> chunk{};
    for (ssize_t n = 0; (n = read(ends_[0], chunk.data(), chunk.size())) > 0;) {
      bytes.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  std::array<int, 2> ends_{-1, -1};
};

TEST(PosixLineConsole, HoldsStandardOutputUntilAnErrorDataOrFlushAndKeepsTheOrder) {
  Pipe out;
  Pipe err;
  {
    PosixLineConsole line(-1, out.WriteEnd(), err.WriteEnd());
    line.Write("one\n");
    line.SetColours(3, 0);  // a pipe has no colours
    line.Write("two \x01\n");
    EXPECT_EQ(out.Drain(), "");
    line.WriteError("oops\n");
    EXPECT_EQ(out.Drain(), "one\ntwo \xe2\x98\xba\n");
    EXPECT_EQ(err.Drain(), "oops\n");
    line.Write("three\n");
    EXPECT_TRUE(line.WriteData("\x01raw"));
    EXPECT_EQ(out.Drain(), "three\n\x01raw");
    line.Write("four\n");
    line.Flush();
    EXPECT_EQ(out.Drain(), "four\n");
    line.Write("five\n");
  }
  EXPECT_EQ(out.Drain(), "five\n");  // the console's end writes what it holds
}

// The export and the import may end from a signal's handler, which would lose held lines.
TEST(PosixLineConsole, HoldsNothingWhileAnEndSignalEndsTheRunAtOnce) {
  Pipe out;
  PosixLineConsole line(-1, out.WriteEnd(), -1);
  EndAtOnceOnSignal();
  line.Write("1 person imported.\n");
  const std::string written = out.Drain();
  NoteEndSignals();
  EXPECT_EQ(written, "1 person imported.\n");
  line.Write("held\n");
  EXPECT_EQ(out.Drain(), "");
}

TEST(PosixLineConsole, APauseWritesThePromptBeforeItWaits) {
  Pipe out;
  PosixLineConsole line(-1, out.WriteEnd(), -1);
  line.Write("[ Press Enter to continue ]");
  // No terminal on standard input: the read gives up at once, after the prompt went out.
  EXPECT_EQ(line.ReadPauseKey().status, ReadStatus::kGone);
  EXPECT_EQ(out.Drain(), "[ Press Enter to continue ]");
}

}  // namespace
}  // namespace kinfolio::platform
