#include "store/rings.h"

#include <string_view>

#include "text/cp437.h"

namespace kinfolio {

namespace {

// One ring: its head in the header and its two links in each item.
struct Ring {
  SlotNo BookHeader::*head;
  SlotNo DataItem::*next;
  SlotNo DataItem::*prev;
};

constexpr Ring kBirthdayRing{&BookHeader::BirthdayHead, &DataItem::BirthdayNext,
                             &DataItem::BirthdayPrev};
constexpr Ring kNameRing{&BookHeader::NameHead, &DataItem::NameNext, &DataItem::NamePrev};

const Ring& RingOf(BookOrder order) {
  return order == BookOrder::kByName ? kNameRing : kBirthdayRing;
}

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
  return length_a <= length_b;
}

bool DateNotAfter(const DataItem& a, const DataItem& b) {
  return BirthDateNotAfter(a.GetBirthDate(), b.GetBirthDate());
}

// Puts `fresh` in front of the first item it is not after, or at the end of the ring. The walk
// is bounded by the size of the table.
void InsertIntoRing(SlotNo fresh, const Ring& ring,
                    bool (*not_after)(const DataItem&, const DataItem&)) {
  BookHeader& header = Header();
  const SlotNo head = header.*ring.head;
  SlotNo current = head;
  SlotNo previous = 0;
  bool found = false;
  for (int steps = 0; steps < kMaxItems; ++steps) {
    MarkTouched(Item(current));
    if (not_after(Item(fresh), Item(current))) {
      found = true;
      break;
    }
    previous = current;
    current = Item(current).*ring.next;
    if (current == head) break;
  }
  SlotNo p = 0;
  SlotNo x = 0;
  if (found) {
    p = Item(current).*ring.prev;
    x = current;
    MarkTouched(Item(p));
    if (current == head) header.*ring.head = fresh;
  } else {
    p = previous;
    x = Item(p).*ring.next;
    MarkTouched(Item(x));
  }
  Item(p).*ring.next = fresh;
  Item(fresh).*ring.next = x;
  Item(fresh).*ring.prev = p;
  Item(x).*ring.prev = fresh;
}

// Joins the neighbours of `slot` in one ring to each other, moving the head on when it is `slot`.
// The links of `slot` itself are kept.
void UnlinkFromRing(SlotNo slot, const Ring& ring) {
  const SlotNo prev = Item(slot).*ring.prev;
  const SlotNo next = Item(slot).*ring.next;
  MarkTouched(Item(prev));
  Item(prev).*ring.next = next;
  MarkTouched(Item(next));
  Item(next).*ring.prev = prev;
  if (Header().*ring.head == slot) Header().*ring.head = next;
}

}  // namespace

BookOrder OtherOrder(BookOrder order) {
  return order == BookOrder::kByName ? BookOrder::kByBirthday : BookOrder::kByName;
}

SlotNo RingHead(BookOrder order) {
  return Header().*RingOf(order).head;
}

SlotNo RingNext(BookOrder order, SlotNo slot) {
  return Item(slot).*RingOf(order).next;
}

SlotNo RingPrevious(BookOrder order, SlotNo slot) {
  return Item(slot).*RingOf(order).prev;
}

bool BirthDateNotAfter(const BirthDate& a, const BirthDate& b) {
  if (a.Month != b.Month) return a.Month < b.Month;
  if (a.Day != b.Day) return a.Day < b.Day;
  return a.Year <= b.Year;
}

std::string NameKey(SlotNo slot) {
  const DataItem& item = Item(slot);
  std::string key(item.Lastname.View());
  key += item.Firstname.View();
  return FoldText(key);
}

void LinkItem(SlotNo slot) {
  BookHeader& header = Header();
  DataItem& item = Item(slot);
  MarkTouched(item);
  if (header.LiveCount == 1) {
    header.BirthdayHead = slot;
    header.NameHead = slot;
    item.BirthdayNext = item.BirthdayPrev = item.NameNext = item.NamePrev = slot;
    return;
  }
  InsertIntoRing(slot, kBirthdayRing, DateNotAfter);
  InsertIntoRing(slot, kNameRing, NameKeyNotAbove);
}

void RemoveItem(SlotNo& current, BookOrder order) {
  const SlotNo s = current;
  MarkTouched(Item(s));
  UnlinkFromRing(s, kBirthdayRing);
  UnlinkFromRing(s, kNameRing);
  ReleaseSlot(s);
  current = RingNext(order, s);
  ModifiedFlag = true;
}

}  // namespace kinfolio
