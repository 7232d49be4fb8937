#include "store/book.h"

#include <gtest/gtest.h>

#include <vector>

namespace kinfolio {
namespace {

class SlotTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetItemTable(); }
};

TEST_F(SlotTest, NewBookHandsOutSlotsInOrder) {
  EXPECT_EQ(AllocateSlot(), 1);
  EXPECT_EQ(AllocateSlot(), 2);
  EXPECT_EQ(Header().LiveCount, 2);
  EXPECT_EQ(Header().FreeCount, 0);
}

TEST_F(SlotTest, ReleasedSlotsComeBackLastInFirstOut) {
  for (int i = 0; i < 3; ++i) AllocateSlot();
  ReleaseSlot(2);
  ReleaseSlot(3);
  EXPECT_EQ(Header().LiveCount, 1);
  EXPECT_EQ(Header().FreeCount, 2);
  EXPECT_EQ(Header().FreeSlots[0], 2);
  EXPECT_EQ(Header().FreeSlots[1], 3);

  const std::vector<SlotNo> next = {AllocateSlot(), AllocateSlot(), AllocateSlot()};
  EXPECT_EQ(next, (std::vector<SlotNo>{3, 2, 4}));
  EXPECT_EQ(Header().LiveCount, 4);
  EXPECT_EQ(Header().FreeCount, 0);
}

// An update releases and at once allocates again; on a full stack that pair must get its slot
// back without a 176th stack entry, which would overrun the header into slot 1.
TEST_F(SlotTest, ReleaseAndAllocateOnFullStackGivesTheSameSlot) {
  for (int i = 0; i < kMaxItems; ++i) AllocateSlot();
  for (int slot = 1; slot <= kMaxFreeSlots; ++slot) ReleaseSlot(static_cast<SlotNo>(slot));
  ASSERT_EQ(Header().FreeCount, kMaxFreeSlots);
  Item(1).RecordKind = 7;
  const BookHeader before = Header();

  ReleaseSlot(200);
  EXPECT_EQ(AllocateSlot(), 200);

  EXPECT_EQ(Item(1).RecordKind, 7);
  EXPECT_EQ(Header().LiveCount, before.LiveCount);
  EXPECT_EQ(Header().FreeCount, before.FreeCount);
  EXPECT_EQ(Header().FreeSlots, before.FreeSlots);
  EXPECT_EQ(AllocateSlot(), kMaxFreeSlots);  // the stack's own top is next
}

TEST_F(SlotTest, ResetGivesAFreshHeaderAndClearsTheFlag) {
  AllocateSlot();
  Item(1).Lastname = "X";
  ModifiedFlag = true;
  ResetItemTable();
  EXPECT_EQ(Header().RecordKind, 1);
  EXPECT_EQ(Header().LiveCount, 0);
  EXPECT_EQ(Item(1).Lastname.View(), "");
  EXPECT_FALSE(ModifiedFlag);
}

}  // namespace
}  // namespace kinfolio
