/*
 * Keeps the items of the table threaded in two sorted circular lists, one by birthday and one by
 * name. A Ring holds member pointers to a head and a pair of links, so the same insertion and
 * removal code serves both orders. LinkItem expects an item already counted and filled; its date
 * and names must not change while it is linked, or later walks stop at the wrong place.
 */
#include "store/rings.h"

#include <string_view>

#include "text/cp437.h"

namespace kinfolio {

namespace {

constexpr Ring kBirthdayRing{&BookHeader::BirthdayHead, &DataItem::BirthdayNext,
                             &DataItem::BirthdayPrev};
constexpr Ring kNameRing{&BookHeader::NameHead, &DataItem::NameNext, &DataItem::NamePrev};

// Reads byte `i` of the two names joined, folded; `i` must be below KeyLength. With "Li" and
// "Ann", i = 2 is past the last name and gives the "A" of the first.
unsigned char KeyByte(const DataItem& item, std::size_t i) {
  const std::string_view last = item.Lastname.View();
  const char c = i < last.size() ? last[i] : item.Firstname.View()[i - last.size()];
  return kCp437Fold[static_cast<unsigned char>(c)];
}

std::size_t KeyLength(const DataItem& item) {
  return item.Lastname.View().size() + item.Firstname.View().size();
}

// NameKey(a) <= NameKey(b), compared in place without building the keys.
bool NameKeyNotAbove(const DataItem& a, const DataItem& b) {
  const std::size_t length_a = KeyLength(a);
  const std::size_t length_b = KeyLength(b);
  for (std::size_t i = 0; i < length_a && i < length_b; ++i) {
    const unsigned char x = KeyByte(a, i);
    const unsigned char y = KeyByte(b, i);
    if (x != y) return x < y;
  }
  // All shared bytes match, so the shorter key sorts first; equal keys give true, which puts a new
  // item in front of them.
  return length_a <= length_b;
}

bool DateNotAfter(const DataItem& a, const DataItem& b) {
  return BirthDateNotAfter(a.GetBirthDate(), b.GetBirthDate());
}

// Puts `fresh` in front of the first item it is not after, or at the end of the ring. The walk
// is bounded by the size of the table.
void InsertIntoRing(ItemTable& table, SlotNo fresh, const Ring& ring,
                    bool (*not_after)(const DataItem&, const DataItem&)) {
  BookHeader& header = table.Header;
  const SlotNo head = header.*ring.head;
  SlotNo current = head;
  SlotNo previous = 0;
  bool found = false;
  for (int steps = 0; steps < kMaxItems; ++steps) {
    MarkTouched(table[current]);
    if (not_after(table[fresh], table[current])) {
      found = true;
      break;
    }
    previous = current;
    current = table[current].*ring.next;
    // Back at the head: the new item is after all the others, and `previous` is the last.
    if (current == head) break;
  }
  SlotNo p = 0;
  SlotNo x = 0;
  if (found) {
    p = table[current].*ring.prev;
    x = current;
    MarkTouched(table[p]);
    // Only an item placed in front of the head becomes the head. One added at the end gets the
    // same neighbours, last and first, but leaves the head alone.
    if (current == head) header.*ring.head = fresh;
  } else {
    p = previous;
    x = table[p].*ring.next;
    MarkTouched(table[x]);
  }
  table[p].*ring.next = fresh;
  table[fresh].*ring.next = x;
  table[fresh].*ring.prev = p;
  table[x].*ring.prev = fresh;
}

// Joins the neighbours of `slot` in one ring to each other, moving the head on when it is `slot`.
// The links of `slot` itself are kept.
void UnlinkFromRing(ItemTable& table, SlotNo slot, const Ring& ring) {
  // In a ring of one both links are `slot` itself, so the link writes below change nothing and the
  // head stays.
  const SlotNo prev = table[slot].*ring.prev;
  const SlotNo next = table[slot].*ring.next;
  MarkTouched(table[prev]);
  table[prev].*ring.next = next;
  MarkTouched(table[next]);
  table[next].*ring.prev = prev;
  if (table.Header.*ring.head == slot) table.Header.*ring.head = next;
}

}  // namespace

const Ring& RingOf(BookOrder order) {
  return order == BookOrder::kByName ? kNameRing : kBirthdayRing;
}

BookOrder OtherOrder(BookOrder order) {
  return order == BookOrder::kByName ? BookOrder::kByBirthday : BookOrder::kByName;
}

SlotNo RingHead(const ItemTable& table, BookOrder order) {
  return table.Header.*RingOf(order).head;
}

SlotNo RingNext(const ItemTable& table, BookOrder order, SlotNo slot) {
  return table[slot].*RingOf(order).next;
}

SlotNo RingPrevious(const ItemTable& table, BookOrder order, SlotNo slot) {
  return table[slot].*RingOf(order).prev;
}

// The year only breaks ties: 5 March 1990 comes before 1 April 1950.
bool BirthDateNotAfter(const BirthDate& a, const BirthDate& b) {
  if (a.Month != b.Month) return a.Month < b.Month;
  if (a.Day != b.Day) return a.Day < b.Day;
  return a.Year <= b.Year;
}

std::string NameKey(const DataItem& item) {
  std::string key(item.Lastname.View());
  key += item.Firstname.View();
  return FoldText(key);
}

void LinkItem(ItemTable& table, SlotNo slot) {
  BookHeader& header = table.Header;
  DataItem& item = table[slot];
  MarkTouched(item);
  // The count already includes `slot`: at 1 there is no other item to walk from, so it becomes
  // both heads and its own neighbour.
  if (header.LiveCount == 1) {
    header.BirthdayHead = slot;
    header.NameHead = slot;
    item.BirthdayNext = item.BirthdayPrev = item.NameNext = item.NamePrev = slot;
    return;
  }
  InsertIntoRing(table, slot, kBirthdayRing, DateNotAfter);
  InsertIntoRing(table, slot, kNameRing, NameKeyNotAbove);
}

SlotNo RemoveFromBook(ItemTable& table, SlotNo slot, BookOrder order) {
  MarkTouched(table[slot]);
  UnlinkFromRing(table, slot, kBirthdayRing);
  UnlinkFromRing(table, slot, kNameRing);
  ReleaseSlot(table, slot);
  // The link is read after the release, so unlinking and ReleaseSlot must both leave it in place.
  return RingNext(table, order, slot);
}

}  // namespace kinfolio
