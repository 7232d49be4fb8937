#include "store/book.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "store/book_view.h"
#include "support/book_fixture.h"

namespace kinfolio {
namespace {

class SlotTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetItemTable(); }

  // Adds a person to the run's book; the slot the book gives them.
  static SlotNo Add() { return TheBook().Add(testing::PersonItem("P", "x")); }
};

TEST_F(SlotTest, NewBookHandsOutSlotsInOrder) {
  EXPECT_EQ(Add(), 1);
  EXPECT_EQ(Add(), 2);
  EXPECT_EQ(Header().LiveCount, 2);
  EXPECT_EQ(Header().FreeCount, 0);
}

TEST_F(SlotTest, ReleasedSlotsComeBackLastInFirstOut) {
  for (int i = 0; i < 3; ++i) Add();
  TheBook().Remove(2, BookOrder::kByName);
  TheBook().Remove(3, BookOrder::kByName);
  EXPECT_EQ(Header().LiveCount, 1);
  EXPECT_EQ(Header().FreeCount, 2);
  EXPECT_EQ(Header().FreeSlots[0], 2);
  EXPECT_EQ(Header().FreeSlots[1], 3);

  const std::vector<SlotNo> next = {Add(), Add(), Add()};
  EXPECT_EQ(next, (std::vector<SlotNo>{3, 2, 4}));
  EXPECT_EQ(Header().LiveCount, 4);
  EXPECT_EQ(Header().FreeCount, 0);
}

// An update that moves a person releases their slot and at once allocates again; on a full stack
// that pair must get the slot back without a 176th stack entry, which would overrun the header
// into slot 1.
TEST_F(SlotTest, UpdateOnFullStackKeepsTheSlot) {
  for (int i = 0; i < kMaxItems; ++i) Add();
  for (int slot = 1; slot <= kMaxFreeSlots; ++slot) {
    TheBook().Remove(static_cast<SlotNo>(slot), BookOrder::kByName);
  }
  ASSERT_EQ(Header().FreeCount, kMaxFreeSlots);
  ASSERT_FALSE(TheBook().CanRemove());
  const std::uint8_t slot_1_kind = Item(1).RecordKind;
  const BookHeader before = Header();

  TheBook().Update(200, testing::PersonItem("Moved", "x", 1, 1, 1950));
  EXPECT_EQ(Item(200).Lastname.View(), "Moved");

  EXPECT_EQ(Item(1).RecordKind, slot_1_kind);
  EXPECT_EQ(Header().LiveCount, before.LiveCount);
  EXPECT_EQ(Header().FreeCount, before.FreeCount);
  EXPECT_EQ(Header().FreeSlots, before.FreeSlots);
  EXPECT_EQ(Add(), kMaxFreeSlots);  // the stack's own top is next
}

TEST_F(SlotTest, ResetGivesAFreshHeaderAndClearsTheFlag) {
  TheBook().Add(testing::PersonItem("X", "x"));
  ASSERT_TRUE(TheBook().Changed());
  ResetItemTable();
  EXPECT_EQ(Header().RecordKind, 1);
  EXPECT_EQ(Header().LiveCount, 0);
  EXPECT_EQ(Item(1).Lastname.View(), "");
  EXPECT_FALSE(TheBook().Changed());
}

}  // namespace
}  // namespace kinfolio
