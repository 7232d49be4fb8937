/*
 * Drives WriteAll with a scripted write call, so that short writes, errors and full descriptors
 * come at known points. A test loads the script into a shared queue, runs WriteAll, and compares
 * its result with the bytes that the script accepted. Waiting for room is scripted too, through a
 * callback in the rules.
 */
#include "platform/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>

namespace kinfolio::platform {
namespace {

// What the scripted write call does at each call: take up to `take` bytes, or fail with `error`.
struct Step {
  long take = 0;
  int error = 0;
};

// Shared with ScriptedWrite, so a test must set the steps and empty the written text before it
// calls WriteAll.
std::deque<Step> steps;
std::string written;

long ScriptedWrite(int, const void* bytes, std::size_t count) {
  // A call beyond the end of the script fails, so a surplus write cannot go on forever.
  if (steps.empty()) return -1;
  const Step step = steps.front();
  steps.pop_front();
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  // The step is an upper limit: a take of 6 with 4 bytes left accepts 4.
  const std::size_t n = std::min(count, static_cast<std::size_t>(step.take));
  written.append(static_cast<const char*>(bytes), n);
  return static_cast<long>(n);
}

TEST(WriteAll, GoesOnThroughShortWritesInterruptionsAndWaitsForRoom) {
  struct Case {
    std::string name;
    std::deque<Step> steps;
    bool waits;  // a non-blocking descriptor whose reader makes room
    bool done;
    std::string written;
  };
  // After a short write the next call must start at the first byte not yet taken: 2 bytes, an
  // interruption and then 4 bytes give "ab" and "cdef", with nothing lost or doubled.
  const std::vector<Case> cases = {
      {"one write", {{6}}, false, true, "abcdef"},
      {"short writes", {{2}, {1}, {3}}, false, true, "abcdef"},
      {"an interrupted write is made again", {{2}, {0, EINTR}, {4}}, false, true, "abcdef"},
      {"an error", {{2}, {0, EIO}}, false, false, "ab"},
      {"a write that takes nothing", {{2}, {0}}, false, false, "ab"},
      {"a full descriptor without a wait", {{2}, {0, EAGAIN}}, false, false, "ab"},
      {"a full descriptor with a wait", {{2}, {0, EAGAIN}, {4}}, true, true, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps = c.steps;
    written.clear();
    int waits = 0;
    WriteRules rules{.write = ScriptedWrite, .stall_milliseconds = 1000};
    if (c.waits) {
      // A wait may use at most the stall time, and never asks for zero or negative time.
      rules.wait_for_room = [&waits](int fd, int milliseconds) {
        EXPECT_EQ(fd, 7);
        EXPECT_GT(milliseconds, 0);
        EXPECT_LE(milliseconds, 1000);
        ++waits;
        return true;
      };
    }
    EXPECT_EQ(WriteAll(7, "abcdef", rules), c.done);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(waits, c.waits ? 1 : 0);
  }
}

TEST(WriteAll, AWaitThatGivesUpOrAStalledDescriptorFails) {
  steps = {{1}, {0, EAGAIN}};
  written.clear();
  EXPECT_FALSE(WriteAll(
      7, "abc", {.write = ScriptedWrite, .stall_milliseconds = 1000, .wait_for_room = [](int, int) {
                   return false;
                 }}));
  EXPECT_EQ(written, "a");

  // No time left since the last progress: the wait is not even asked.
  steps = {{0, EAGAIN}};
  bool asked = false;
  EXPECT_FALSE(WriteAll(7, "abc",
                        {.write = ScriptedWrite,
                         .stall_milliseconds = 0,
                         .wait_for_room = [&asked](int, int) { return asked = true; }}));
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace kinfolio::platform
