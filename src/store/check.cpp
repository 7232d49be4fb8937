/*
 * Decides whether the book in the item table holds together, only reading it. BookIsSound bounds
 * the counts first, then marks the stacked free slots in a map that the ring walks and the date
 * check use to tell live slots from freed ones. The first failure ends the check and passes its
 * reason out through Fail.
 */
#include "store/check.h"

#include <array>
#include <string>
#include <utility>

#include "store/book.h"
#include "store/rings.h"

namespace kinfolio {

namespace {

bool Fail(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return false;
}

// Walks the ring from its head for exactly `live` steps; every step must reach a live slot not
// seen before whose back link points where it came from, and the last must return to the head.
bool RingIsSound(BookOrder order, const std::string& name, int used, int live,
                 const std::array<bool, kMaxItems + 1>& is_free, std::string* why) {
  const Ring& ring = RingOf(order);
  const SlotNo head = Header().*ring.head;
  auto usable = [&](SlotNo slot) { return slot >= 1 && slot <= used && !is_free[slot]; };
  // The head is tested before the loop because it is used there as an index into the table and
  // into `seen`.
  if (!usable(head)) return Fail(why, name + " head is not a live slot");
  std::array<bool, kMaxItems + 1> seen{};
  SlotNo current = head;
  for (int step = 0; step < live; ++step) {
    seen[current] = true;
    const SlotNo next = Item(current).*ring.next;
    if (!usable(next)) return Fail(why, name + " ring leaves the live slots");
    if (Item(next).*ring.prev != current) return Fail(why, name + " ring back link is wrong");
    const bool last_step = step == live - 1;
    // The walk must close on its last step and no sooner: with 3 live people, reaching the head at
    // step 0 or 1 fails, and so does reaching another slot at step 2. A lone person must link to
    // itself.
    if (last_step != (next == head)) {
      return Fail(why, name + " ring does not visit every live item once");
    }
    if (!last_step && seen[next]) return Fail(why, name + " ring loops short");
    current = next;
  }
  return true;
}

// Day and month index tables of the report and the listings.
bool DatesAreUsable(int used, const std::array<bool, kMaxItems + 1>& is_free, std::string* why) {
  for (int slot = 1; slot <= used; ++slot) {
    if (is_free[slot]) continue;
    const DataItem& item = Item(static_cast<SlotNo>(slot));
    // Only upper bounds matter for indexing, so a day or month of 0 passes.
    if (item.MonthOfBirth > 12 || item.DayOfBirth > 31) {
      return Fail(why, "birth date out of range in slot " + std::to_string(slot));
    }
  }
  return true;
}

}  // namespace

bool BookIsSound(std::string* why) {
  const BookHeader& header = Header();
  const int live = header.LiveCount;
  const int free_count = header.FreeCount;
  // Live and freed slots together fill 1..used: 5 live and 2 free mean slots 1..7.
  const int used = live + free_count;
  // Bounds the loop below, which indexes FreeSlots by this count.
  if (free_count > kMaxFreeSlots) return Fail(why, "too many free slots");
  if (used > kMaxItems) return Fail(why, "too many used slots");

  std::array<bool, kMaxItems + 1> is_free{};
  for (int i = 0; i < free_count; ++i) {
    const SlotNo slot = header.FreeSlots[static_cast<std::size_t>(i)];
    if (slot < 1 || slot > used) return Fail(why, "free slot outside the used slots");
    if (is_free[slot]) return Fail(why, "free slot stacked twice");
    is_free[slot] = true;
  }
  // With nobody live every used slot is free, so no head could pass the ring check.
  if (live == 0) return true;

  return RingIsSound(BookOrder::kByBirthday, "birthday", used, live, is_free, why) &&
         RingIsSound(BookOrder::kByName, "name", used, live, is_free, why) &&
         DatesAreUsable(used, is_free, why);
}

}  // namespace kinfolio
