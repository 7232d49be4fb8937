#include "exchange/sync_pair.h"

#include <string_view>
#include <unordered_map>

#include "exchange/person.h"
#include "exchange/sync_decide.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

bool Pairable(const FolderCard& card) {
  return card.Readable() && card.HasName;
}

class Pairer {
 public:
  Pairer(const std::vector<SyncStateEntry>& state, const std::vector<BookPerson>& book,
         const std::vector<FolderCard>& cards)
      : state_(state),
        book_(book),
        cards_(cards),
        book_taken_(book.size(), false),
        card_taken_(cards.size(), false) {
    for (std::size_t i = 0; i < book.size(); ++i) by_slot_.emplace(book[i].Slot, i);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      if (!cards[i].Readable() || cards[i].Group) {
        card_taken_[i] = true;
        continue;
      }
      by_file_.emplace(cards[i].File, i);
      if (!cards[i].Uid.empty()) by_uid_[PlainUid(cards[i].Uid)].push_back(i);
    }
  }

  std::vector<Pairing> Run() {
    for (std::size_t s = 0; s < state_.size(); ++s) pairings_.push_back(FromState(s));
    for (Pairing& pairing : pairings_) FindMissingSide(pairing);
    for (std::size_t b = 0; b < book_.size(); ++b) PairByExportUid(b);
    PairByKey();
    for (std::size_t c = 0; c < cards_.size(); ++c) {
      if (!card_taken_[c]) pairings_.push_back({kNone, kNone, c});
    }
    return std::move(pairings_);
  }

 private:
  std::size_t UntakenCardWithUid(std::string_view uid) const {
    if (uid.empty()) return kNone;
    const auto found = by_uid_.find(PlainUid(uid));
    if (found == by_uid_.end()) return kNone;
    for (const std::size_t c : found->second) {
      if (!card_taken_[c]) return c;
    }
    return kNone;
  }

  // The entry's person, where the slot still holds them, and its card: by its UID (a card
  // renamed is the same card), else by its file.
  Pairing FromState(std::size_t s) {
    Pairing pairing;
    pairing.State = s;
    const SyncStateEntry& entry = state_[s];
    if (const auto it = by_slot_.find(entry.Slot);
        it != by_slot_.end() && !book_taken_[it->second] &&
        SamePerson(entry.Base.Book, book_[it->second].Person)) {
      pairing.Book = it->second;
      book_taken_[it->second] = true;
    }
    pairing.Card = UntakenCardWithUid(entry.Uid);
    if (const auto it = by_file_.find(entry.File);
        pairing.Card == kNone && it != by_file_.end() && !card_taken_[it->second]) {
      pairing.Card = it->second;
    }
    if (pairing.Card != kNone) card_taken_[pairing.Card] = true;
    return pairing;
  }

  // A pair whose side was not found where the last sync left it takes a person or a card with
  // the key of its other side: a sync killed after adding someone back (to the book or to the
  // folder) and run again must find that one instead of adding another.
  void FindMissingSide(Pairing& pairing) {
    const SyncStateEntry& entry = state_[pairing.State];
    if (pairing.Book == kNone) {
      const std::string key =
          PersonKey(pairing.Card != kNone ? cards_[pairing.Card].Fitted : entry.Base.Card);
      for (std::size_t b = 0; b < book_.size() && pairing.Book == kNone; ++b) {
        if (!book_taken_[b] && PersonKey(book_[b].Person) == key) pairing.Book = b;
      }
      if (pairing.Book != kNone) book_taken_[pairing.Book] = true;
    }
    if (pairing.Card == kNone) {
      const std::string key =
          PersonKey(pairing.Book != kNone ? book_[pairing.Book].Person : entry.Base.Book);
      for (std::size_t c = 0; c < cards_.size() && pairing.Card == kNone; ++c) {
        if (!card_taken_[c] && Pairable(cards_[c]) && PersonKey(cards_[c].Fitted) == key) {
          pairing.Card = c;
        }
      }
      if (pairing.Card != kNone) card_taken_[pairing.Card] = true;
    }
  }

  void PairByExportUid(std::size_t b) {
    if (book_taken_[b]) return;
    const std::size_t c = UntakenCardWithUid(book_[b].ExportUid);
    if (c == kNone) return;
    book_taken_[b] = card_taken_[c] = true;
    pairings_.push_back({kNone, b, c});
  }

  // Each book person left with the first card left that has their key, or alone.
  void PairByKey() {
    std::unordered_map<std::string, std::vector<std::size_t>> by_key;
    for (std::size_t c = 0; c < cards_.size(); ++c) {
      if (!card_taken_[c] && Pairable(cards_[c])) by_key[PersonKey(cards_[c].Fitted)].push_back(c);
    }
    for (std::size_t b = 0; b < book_.size(); ++b) {
      if (book_taken_[b]) continue;
      std::size_t c = kNone;
      if (const auto found = by_key.find(PersonKey(book_[b].Person)); found != by_key.end()) {
        for (const std::size_t candidate : found->second) {
          if (!card_taken_[candidate]) {
            c = candidate;
            break;
          }
        }
      }
      book_taken_[b] = true;
      if (c != kNone) card_taken_[c] = true;
      pairings_.push_back({kNone, b, c});
    }
  }

  const std::vector<SyncStateEntry>& state_;
  const std::vector<BookPerson>& book_;
  const std::vector<FolderCard>& cards_;
  std::vector<bool> book_taken_;
  std::vector<bool> card_taken_;
  std::unordered_map<SlotNo, std::size_t> by_slot_;
  std::unordered_map<std::string_view, std::size_t> by_file_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_uid_;  // in the order of `cards`
  std::vector<Pairing> pairings_;
};

}  // namespace

std::vector<Pairing> PairUp(const std::vector<SyncStateEntry>& state,
                            const std::vector<BookPerson>& book,
                            const std::vector<FolderCard>& cards) {
  return Pairer(state, book, cards).Run();
}

}  // namespace kinfolio::exchange
