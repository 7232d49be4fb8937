#include "exchange/sync_plan.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "exchange/card_group.h"
#include "exchange/person.h"
#include "exchange/person_uid.h"
#include "exchange/sync_decide.h"
#include "store/check_person.h"
#include "text/text.h"

namespace kinfolio::exchange {

namespace {

// One pairing as the plan goes.
struct PairWork {
  const SyncStateEntry* Last = nullptr;
  const BookPerson* Person = nullptr;
  FolderCard* Card = nullptr;
  PairDecision Decision;
  bool Settled = false;                 // kept as it was or left out: no more steps, no new entry
  std::optional<std::size_t> LastStep;  // index of its last step
  std::optional<CardBytes> Written;     // the card's new bytes
  std::string NewFile, NewUid;          // of a card written new
};

SyncStep StepOf(StepKind kind, StepReason reason = StepReason::kNone) {
  SyncStep step;
  step.Kind = kind;
  step.Reason = reason;
  return step;
}

bool HasBirthday(const DataItem& item) {
  return !item.GetBirthDate().IsUnknown();
}

// The name a line gives a person.
std::string Who(const DataItem& person, std::string_view file) {
  std::string name = FullName(person);
  if (name.empty()) return std::string(file);
  return name;
}

// The lines of `problems` that are about the fields in `fields` (all of them when null).
std::vector<std::string> ProblemsAbout(const std::vector<std::string>& problems,
                                       const FieldSet* fields) {
  std::vector<std::string> lines;
  for (const std::string& problem : problems) {
    bool about = fields == nullptr;
    for (const PersonField field : kPersonFields) {
      if (about) break;
      if (!(*fields)[field]) continue;
      about = problem.find(": " + std::string(FieldInfo(field).Name) + " ") != std::string::npos;
    }
    if (about) lines.push_back(problem);
  }
  return lines;
}

class Planner {
 public:
  Planner(const std::vector<SyncStateEntry>& last, const std::vector<BookPerson>& book,
          std::vector<FolderCard>& cards, const SyncLimits& limits, const SyncHooks& hooks,
          const std::vector<std::string>& told, const SyncFollow& follow)
      : last_(last),
        book_(book),
        cards_(cards),
        limits_(limits),
        hooks_(hooks),
        told_(told.begin(), told.end()),
        follow_(follow) {}

  std::vector<SyncStep> Run() {
    MarkRepeatedCards();
    LeaveOutUnreadable();
    CollectGroup();
    Pair();
    for (PairWork& pair : pairs_) PlanOutside(pair);
    for (PairWork& pair : pairs_) PlanRemovalFromBook(pair);
    for (PairWork& pair : pairs_) PlanChangeInBook(pair);
    for (PairWork* pair : InOrderOfRoom()) PlanAdditionToBook(*pair);
    for (PairWork& pair : pairs_) PlanCardWrite(pair);
    for (PairWork& pair : pairs_) PlanCardRemoval(pair);
    PlanGroupCard();
    for (PairWork& pair : pairs_) FinishEntry(pair);
    for (SyncStep& step : steps_) MarkTold(step);
    return std::move(steps_);
  }

 private:
  // A step's lines are told again only when they, its card's bytes or its person's fields differ
  // from those of a line said before. Only the lines of what stays as it was are remembered (a
  // card left out, a pair kept as the last sync left it): what a sync does happens once.
  void MarkTold(SyncStep& step) {
    const bool stays = step.Kind == StepKind::kLeaveOut ||
                       (step.Kind == StepKind::kKeep && (step.Reason == StepReason::kNoFreeSlot ||
                                                         step.Reason == StepReason::kRefused));
    if (step.Lines.empty() || !stays) return;
    step.ToldKey = ToldKeyOf(step);
    step.Told = told_.contains(step.ToldKey);
  }

  std::string ToldKeyOf(const SyncStep& step) const {
    std::string about = std::to_string(static_cast<int>(step.Kind)) + '\x1f' + step.File;
    for (const FolderCard& card : cards_) {
      if (card.File == step.File) about += '\x1f' + card.Digest;
    }
    for (const BookPerson& person : book_) {
      if (person.Slot != step.Slot || step.Slot == 0) continue;
      for (const std::string& value : ContactOf(person.Person).Values) about += '\x1f' + value;
    }
    for (const std::string& line : step.Lines) about += '\n' + line;
    return DigestOf(about);
  }

  std::size_t Add(PairWork* pair, SyncStep step) {
    steps_.push_back(std::move(step));
    if (pair != nullptr) pair->LastStep = steps_.size() - 1;
    return steps_.size() - 1;
  }

  // Two files of one card (the same UID, or one file under two names) give the person once: the
  // first by name; the others are left out.
  void MarkRepeatedCards() {
    std::unordered_map<std::string, const FolderCard*> by_uid;
    std::unordered_map<std::uint64_t, const FolderCard*> by_inode;
    for (FolderCard& card : cards_) {
      if (!card.Readable() || card.Group) continue;
      const FolderCard* first = nullptr;
      if (card.Stamp.Inode != 0) {
        first = by_inode.emplace(card.Stamp.Inode, &card).first->second;
      }
      if (first == &card && !card.Uid.empty()) {
        first = by_uid.emplace(PlainUid(card.Uid), &card).first->second;
      }
      if (first != nullptr && first != &card) {
        card.Error = "it holds the card of " + first->File + " again";
      }
    }
  }

  // A card that cannot be read keeps its entry of the last sync as it was, and its person is
  // left alone.
  void LeaveOutUnreadable() {
    std::unordered_map<std::string_view, const SyncStateEntry*> known;
    for (const SyncStateEntry& entry : last_) known.emplace(entry.File, &entry);
    for (const FolderCard& card : cards_) {
      if (card.Readable()) continue;
      SyncStep step = StepOf(StepKind::kLeaveOut, StepReason::kUnreadable);
      step.File = card.File;
      step.Lines.push_back(card.File + " left out: " + card.Error);
      if (card.Unparsable) step.Unread = UnreadCard{card.File, card.Stamp, card.Digest, card.Error};
      if (const auto it = known.find(card.File); it != known.end()) {
        step.Entry = *it->second;
        kept_slots_.insert(it->second->Slot);
        kept_files_.insert(card.File);
      }
      Add(nullptr, std::move(step));
    }
  }

  void Pair() {
    // Without unreadable cards, every entry and person is paired (no copies made).
    if (!kept_files_.empty()) {
      for (const SyncStateEntry& entry : last_) {
        if (!kept_files_.contains(entry.File)) state_.push_back(entry);
      }
      for (const BookPerson& person : book_) {
        if (!kept_slots_.contains(person.Slot)) people_.push_back(person);
      }
    }
    const std::vector<SyncStateEntry>& state = kept_files_.empty() ? last_ : state_;
    const std::vector<BookPerson>& people = kept_files_.empty() ? book_ : people_;
    for (const Pairing& pairing : PairUp(state, people, cards_)) {
      PairWork pair;
      if (pairing.State != kNone) pair.Last = &state[pairing.State];
      if (pairing.Book != kNone) pair.Person = &people[pairing.Book];
      if (pairing.Card != kNone) pair.Card = &cards_[pairing.Card];
      pair.Decision = Decide(pair);
      pairs_.push_back(std::move(pair));
    }
  }

  static PairDecision Decide(const PairWork& pair) {
    std::optional<PairBase> base;
    if (pair.Last) base = pair.Last->Base;
    std::optional<DataItem> person;
    if (pair.Person) person = pair.Person->Person;
    std::optional<DataItem> fitted;
    bool rewritten = false;
    if (pair.Card) {
      fitted = pair.Card->Fitted;
      // A card renamed with its bytes as they were is no change.
      rewritten = !pair.Last || pair.Last->Digest != pair.Card->Digest;
    }
    return DecidePair(base, person, fitted, rewritten,
                      pair.Card ? pair.Card->StandIns : FieldSet{});
  }

  static std::string BookFullLine(const std::string& who) {
    return who + " left out: the book is full at " + std::to_string(kMaxItems) + " people";
  }

  // The group followed: its group cards' members, and whether its people's cards carry it.
  void CollectGroup() {
    if (!follow_.Changed) unfollowed_.insert(follow_.Unfollowed.begin(), follow_.Unfollowed.end());
    if (follow_.Now.Group.empty()) return;
    group_key_ = GroupKey(follow_.Now.Group);
    for (const FolderCard& card : cards_) {
      if (!card.Readable()) continue;
      if (card.Group && GroupKey(card.GroupName) == group_key_) {
        if (group_card_ == nullptr) group_card_ = &card;
        members_.insert(card.Members.begin(), card.Members.end());
      }
      for (const std::string& name : card.Categories) {
        if (category_.empty() && GroupKey(name) == group_key_) category_ = name;
      }
    }
  }

  // True when the card is among those the book follows.
  bool Followed(const std::string& file, const std::string& uid, const DataItem& fitted,
                const std::vector<std::string>& categories) const {
    if (unfollowed_.contains(file)) return false;
    if (follow_.Now.Birthdays && !HasBirthday(fitted)) return false;
    if (group_key_.empty()) return true;
    if (!uid.empty() && members_.contains(PlainUid(uid))) return true;
    return std::any_of(categories.begin(), categories.end(),
                       [this](const std::string& name) { return GroupKey(name) == group_key_; });
  }

  // A card outside the selection is never touched: its person, when the book has one, leaves the
  // book; unless the book made or changed it so under the same selection, which keeps it
  // followed.
  void PlanOutside(PairWork& pair) {
    if (!pair.Card || (follow_.Now.All() && unfollowed_.empty())) return;
    const FolderCard& card = *pair.Card;
    if (Followed(card.File, card.Uid, card.Fitted, card.Categories)) return;
    const bool same = pair.Last && !follow_.Changed;
    if (same && (pair.Last->Outside ||
                 (pair.Person && !SameFields(pair.Person->Person, pair.Last->Base.Book)))) {
      return;
    }
    pair.Settled = true;
    if (unfollowed_.contains(card.File)) {
      SyncStep step = StepOf(StepKind::kKeep, StepReason::kUnfollowed);
      step.File = card.File;
      Add(&pair, std::move(step));
    }
    if (!pair.Person) return;
    const std::string who = Who(pair.Person->Person, card.File) + " (" + card.File + ")";
    if (!TakeFreeSlot(pair, who)) return;
    SyncStep step = StepOf(StepKind::kRemoveFromBook, StepReason::kOutside);
    step.Slot = pair.Person->Slot;
    step.File = card.File;
    step.Lines.push_back(who + " left the book: the book does not follow its card (--follow=" +
                         FollowText(follow_.Now) + "), which stays as it is");
    Add(&pair, std::move(step));
  }

  // The additions in the order the book's room takes them: the cards with a birthday first, then
  // by name, then by file.
  std::vector<PairWork*> InOrderOfRoom() {
    std::vector<PairWork*> adding;
    for (PairWork& pair : pairs_) {
      if (!pair.Settled && pair.Decision.Action == PairAction::kAddToBook) adding.push_back(&pair);
    }
    const auto order = [](const PairWork* pair) {
      const DataItem& item = pair->Decision.Merged;
      return std::tuple(!HasBirthday(item), PersonKey(item), std::string_view(pair->Card->File));
    };
    std::stable_sort(adding.begin(), adding.end(), [&order](const PairWork* a, const PairWork* b) {
      return order(a) < order(b);
    });
    return adding;
  }

  // A person deleted in the book under a selection stops following the card, which stays: under
  // a group it leaves the group in each form, else the state remembers it as not followed.
  void PlanUnfollow(PairWork& pair) {
    FolderCard& card = *pair.Card;
    const std::string who = Who(pair.Last ? pair.Last->Base.Book : card.Fitted, card.File) + " (" +
                            card.File + ") no longer followed";
    pair.Settled = true;
    if (group_key_.empty()) {
      SyncStep step = StepOf(StepKind::kKeep, StepReason::kUnfollowed);
      step.File = card.File;
      step.Lines.push_back(who + ": its card stays in the folder");
      Add(&pair, std::move(step));
      return;
    }
    if (!card.Uid.empty() && members_.contains(PlainUid(card.Uid))) leaving_.push_back(card.Uid);
    const std::string line = who + ": its card stays in the folder, out of " + follow_.Now.Group;
    const bool carried =
        std::any_of(card.Categories.begin(), card.Categories.end(),
                    [this](const std::string& name) { return GroupKey(name) == group_key_; });
    std::optional<std::string> bytes;
    if (carried) {
      if (!CardParsed(pair)) return;  // kept as it was
      bytes = WithCategory(card, follow_.Now.Group, false);
    }
    SyncStep step = StepOf(bytes ? StepKind::kPatchCard : StepKind::kKeep, StepReason::kUnfollowed);
    step.File = card.File;
    step.Stamp = card.Stamp;
    if (bytes) step.Bytes = std::move(*bytes);
    if (bytes && pair.Last) step.Kept = *pair.Last;
    step.Lines.push_back(line);
    Add(&pair, std::move(step));
  }

  // The group card takes the members who joined and loses those who left: the only change a
  // sync makes to a group card.
  void PlanGroupCard() {
    if (group_card_ == nullptr || (joining_.empty() && leaving_.empty())) return;
    std::optional<std::string> bytes = WithMembers(*group_card_, joining_, leaving_);
    if (!bytes) return;
    SyncStep step = StepOf(StepKind::kPatchCard, StepReason::kGroup);
    step.File = group_card_->File;
    step.Stamp = group_card_->Stamp;
    step.Bytes = std::move(*bytes);
    step.Lines.push_back(group_card_->File + " (the group " + group_card_->GroupName +
                         "): " + std::to_string(joining_.size()) + " joined, " +
                         std::to_string(leaving_.size()) + " left");
    Add(nullptr, std::move(step));
  }

  // A removal from the book takes a place on its free-slot stack and gives the book room; with
  // the stack full the pair is kept as it was.
  bool TakeFreeSlot(PairWork& pair, const std::string& who) {
    if (free_slots_ <= 0) {
      Keep(pair, StepReason::kNoFreeSlot,
           who + " not removed from the book: it has no room for another free slot");
      return false;
    }
    --free_slots_;
    ++room_;
    return true;
  }

  // Kept as the last sync left it: its entry stays.
  void Keep(PairWork& pair, StepReason reason, std::string line) {
    SyncStep step = StepOf(StepKind::kKeep, reason);
    if (pair.Person) step.Slot = pair.Person->Slot;
    if (pair.Card) step.File = pair.Card->File;
    step.Lines.push_back(std::move(line));
    if (pair.Last) step.Entry = *pair.Last;
    Add(&pair, std::move(step));
    pair.Settled = true;
  }

  void PlanRemovalFromBook(PairWork& pair) {
    if (pair.Settled || pair.Decision.Action != PairAction::kRemoveFromBook) return;
    const std::string file = pair.Last ? pair.Last->File : std::string();
    if (!TakeFreeSlot(pair, Who(pair.Person->Person, file))) return;
    SyncStep step = StepOf(StepKind::kRemoveFromBook);
    step.Slot = pair.Person->Slot;
    // The person goes to the trash as a card of the UID and file the pair had.
    const std::string uid = pair.Last ? pair.Last->Uid : PersonUuid(pair.Person->Person);
    step.File = file.empty() ? uid + std::string(kCardFileSuffix) : file;
    step.Bytes = NewCard(pair.Person->Person, uid).Bytes;
    Add(&pair, std::move(step));
  }

  // The fields the book's check refuses (a birthday after today) stay as the book has them, each
  // with a line; the rest go through. False when the check refuses a field the card did not
  // give, which the book must keep as it is.
  bool KeepRefusedFields(PairWork& pair, std::vector<std::string>& lines) {
    PairDecision& decision = pair.Decision;
    const DataItem& person = pair.Person->Person;
    for (std::size_t tries = 0; tries < kPersonFieldCount; ++tries) {
      const PersonCheck check = CheckPerson(EntryOf(decision.Merged), limits_.Today);
      if (check.Ok()) return true;
      if (!decision.ToBook[check.Field]) return false;
      lines.push_back(Who(person, pair.Card->File) + " (" + pair.Card->File +
                      "): " + std::string(FieldInfo(check.Field).Name) +
                      " not changed in the book: " + std::string(check.Message));
      CopyValue(decision.Merged, person, check.Field);
      decision.ToBook[check.Field] = false;
      decision.Conflicts[check.Field] = false;
    }
    return false;
  }

  void PlanChangeInBook(PairWork& pair) {
    PairDecision& decision = pair.Decision;
    if (pair.Settled || decision.Action != PairAction::kUpdate || !AnyField(decision.ToBook)) {
      return;
    }
    const DataItem& person = pair.Person->Person;
    const std::string who = Who(person, pair.Card->File);
    std::vector<std::string> refused;
    if (!KeepRefusedFields(pair, refused)) {
      Keep(pair, StepReason::kRefused,
           who + " (" + pair.Card->File + ") not changed in the book: " +
               std::string(CheckPerson(EntryOf(decision.Merged), limits_.Today).Message));
      return;
    }
    SyncStep step =
        StepOf(AnyField(decision.ToBook) ? StepKind::kChangeInBook : StepKind::kKeep,
               AnyField(decision.ToBook) ? StepReason::kNone : StepReason::kFieldsRefused);
    step.Slot = pair.Person->Slot;
    step.File = pair.Card->File;
    step.Person = decision.Merged;
    step.Lines = std::move(refused);
    for (const PersonField field : kPersonFields) {
      if (!decision.Conflicts[field]) continue;
      step.Lines.push_back(who + ": " + std::string(FieldInfo(field).Name) +
                           " changed in the book and in the folder: the folder's \"" +
                           ValueText(decision.Merged, field) + "\" is kept, the book's \"" +
                           ValueText(person, field) + "\" is not");
    }
    for (std::string& line : ProblemsAbout(pair.Card->Problems, &decision.ToBook)) {
      step.Lines.push_back(std::move(line));
    }
    Add(&pair, std::move(step));
  }

  void PlanAdditionToBook(PairWork& pair) {
    if (pair.Decision.Action != PairAction::kAddToBook) return;
    const FolderCard& card = *pair.Card;
    const DataItem& merged = pair.Decision.Merged;
    const std::string who = Who(merged, card.File) + " (" + card.File + ")";
    const PersonCheck check = CheckPerson(EntryOf(merged), limits_.Today);
    SyncStep step = StepOf(StepKind::kLeaveOut);
    step.File = card.File;
    if (!card.HasName) {
      step.Reason = StepReason::kNoName;
      step.Lines.push_back(card.File + " left out: it has no name");
    } else if (!check.Ok()) {
      step.Reason = StepReason::kRefused;
      step.Lines.push_back(who + " left out: " + std::string(check.Message));
    } else if (room_ <= 0) {
      step.Reason = StepReason::kBookFull;
      step.Lines.push_back(BookFullLine(who));
    } else {
      --room_;
      step = StepOf(StepKind::kAddToBook);
      step.Person = merged;
      step.Lines = ProblemsAbout(card.Problems, nullptr);
      // A card the book had no room for is told when it comes in.
      SyncStep full = StepOf(StepKind::kLeaveOut, StepReason::kBookFull);
      full.File = card.File;
      full.Lines.push_back(BookFullLine(who));
      if (told_.contains(ToldKeyOf(full))) {
        step.Lines.insert(step.Lines.begin(), who + " added to the book: it has room for it now");
      }
    }
    pair.Settled = step.Kind == StepKind::kLeaveOut;
    Add(&pair, std::move(step));
  }

  // The card's bytes as they are, read now when the last sync's stamp spared the read; false
  // (and the pair kept) when they are not the bytes the plan was made from.
  bool CardParsed(PairWork& pair) {
    FolderCard& card = *pair.Card;
    if (card.Held) return true;
    std::optional<std::string> bytes;
    if (!card.Bytes && hooks_.ReadCard) bytes = hooks_.ReadCard(card.File);
    const std::string& now = bytes ? *bytes : card.Bytes.value_or(std::string());
    if ((!bytes && !card.Bytes) || DigestOf(now) != card.Digest) {
      Keep(pair, StepReason::kChangedMeanwhile,
           card.File + " left alone: it changed while the sync read the folder");
      return false;
    }
    if (!ParseCard(card, std::move(bytes))) {
      Keep(pair, StepReason::kUnreadable, card.File + " left alone: " + card.Error);
      return false;
    }
    return true;
  }

  void PlanCardWrite(PairWork& pair) {
    const PairDecision& decision = pair.Decision;
    if (pair.Settled) return;
    if (decision.Action == PairAction::kUpdate && AnyField(decision.ToCard)) {
      if (!CardParsed(pair)) return;
      CardBytes patched =
          PatchedCard(*pair.Card, decision.Merged, decision.ToCard, decision.Beside);
      // A field the card cannot take from the book (a home number emptied while the card gives
      // its mobile there) leaves its bytes as they are: nothing is written.
      if (DigestOf(patched.Bytes) == pair.Card->Digest) return;
      SyncStep step = StepOf(StepKind::kPatchCard);
      step.File = pair.Card->File;
      step.Stamp = pair.Card->Stamp;
      step.Bytes = patched.Bytes;
      if (pair.Last) step.Kept = *pair.Last;
      pair.Written = std::move(patched);
      Add(&pair, std::move(step));
    } else if (decision.Action == PairAction::kRecreateCard) {
      pair.NewUid = hooks_.NewUid();
      pair.NewFile = pair.NewUid + std::string(kCardFileSuffix);
      // Under a group, a card made here joins it in each form the folder gives it.
      const bool by_category =
          !group_key_.empty() && (!category_.empty() || group_card_ == nullptr);
      pair.Written =
          NewCard(decision.Merged, pair.NewUid,
                  by_category ? (category_.empty() ? follow_.Now.Group : category_) : "");
      if (!group_key_.empty() && group_card_ != nullptr) {
        joining_.push_back(pair.NewUid);
        members_.insert(PlainUid(pair.NewUid));
      }
      SyncStep step = StepOf(StepKind::kWriteCard);
      step.File = pair.NewFile;
      step.Bytes = pair.Written->Bytes;
      Add(&pair, std::move(step));
    }
  }

  void PlanCardRemoval(PairWork& pair) {
    if (pair.Settled || pair.Decision.Action != PairAction::kRemoveCard) return;
    if (!follow_.Now.All()) {
      PlanUnfollow(pair);
      return;
    }
    SyncStep step = StepOf(StepKind::kRemoveCard);
    step.File = pair.Card->File;
    step.Stamp = pair.Card->Stamp;
    Add(&pair, std::move(step));
  }

  // The pair's entry of the next state, on its last step (a step of its own when it has none).
  void FinishEntry(PairWork& pair) {
    if (pair.Settled) return;
    const PairAction action = pair.Decision.Action;
    if (action == PairAction::kRemoveFromBook || action == PairAction::kRemoveCard ||
        action == PairAction::kForget) {
      return;
    }
    SyncStateEntry entry;
    entry.Slot = pair.Person ? pair.Person->Slot : 0;
    entry.Base.Book = pair.Decision.Merged;
    if (pair.Written) {
      entry.File = pair.NewFile.empty() ? pair.Card->File : pair.NewFile;
      entry.Uid = pair.NewFile.empty() ? pair.Card->Uid : pair.NewUid;
      entry.Digest = DigestOf(pair.Written->Bytes);
      entry.Base.Card = pair.Written->Fitted;
      entry.Categories = pair.Written->Categories;
    } else {
      entry.File = pair.Card->File;
      entry.Uid = pair.Card->Uid;
      entry.Stamp = pair.Card->Stamp;
      entry.Digest = pair.Card->Digest;
      entry.Base.Card = pair.Card->Fitted;
      entry.Categories = pair.Card->Categories;
    }
    entry.Outside = !Followed(entry.File, entry.Uid, entry.Base.Card, entry.Categories);
    if (!pair.LastStep) {
      SyncStep step = StepOf(StepKind::kKeep, StepReason::kInStep);
      step.Slot = entry.Slot;
      step.File = entry.File;
      Add(&pair, std::move(step));
    }
    SyncStep& last = steps_[*pair.LastStep];
    for (const PersonField field : kPersonFields) {
      if (!pair.Decision.Differing[field]) continue;
      last.Lines.push_back(Who(pair.Person->Person, entry.File) + ": " +
                           std::string(FieldInfo(field).Name) + " is \"" +
                           ValueText(pair.Person->Person, field) + "\" in the book and \"" +
                           ValueText(pair.Card->Fitted, field) + "\" in " + entry.File +
                           ": each keeps its own until one is changed");
    }
    last.Entry = std::move(entry);
  }

  const std::vector<SyncStateEntry>& last_;
  const std::vector<BookPerson>& book_;
  std::vector<FolderCard>& cards_;
  const SyncLimits& limits_;
  const SyncHooks& hooks_;
  const std::unordered_set<std::string> told_;
  const SyncFollow& follow_;
  std::string group_key_;                       // GroupKey of the group followed
  std::string category_;                        // its CATEGORIES value as the folder spells it
  std::unordered_set<std::string> members_;     // the PlainUid of its group cards' members
  const FolderCard* group_card_ = nullptr;      // the first of its group cards
  std::vector<std::string> joining_, leaving_;  // the UIDs its group card takes and loses
  std::unordered_set<std::string> unfollowed_;
  int room_ = limits_.Room;
  int free_slots_ = limits_.FreeSlots;
  std::unordered_set<SlotNo> kept_slots_;
  std::unordered_set<std::string> kept_files_;
  std::vector<SyncStateEntry> state_;  // the entries paired, when some are left out
  std::vector<BookPerson> people_;     // the people paired, when some are left out
  std::vector<PairWork> pairs_;
  std::vector<SyncStep> steps_;
};

}  // namespace

SyncCounts CountsOf(const std::vector<SyncStep>& steps) {
  SyncCounts n;
  for (const SyncStep& step : steps) {
    switch (step.Kind) {
      case StepKind::kRemoveFromBook:
        ++n.RemovedFromBook;
        if (step.Reason != StepReason::kOutside) ++n.PutInTrash;
        break;
      case StepKind::kChangeInBook:
        ++n.ChangedInBook;
        break;
      case StepKind::kAddToBook:
        ++n.AddedToBook;
        break;
      case StepKind::kPatchCard:
        ++n.ChangedInFolder;
        break;
      case StepKind::kWriteCard:
        ++n.AddedToFolder;
        break;
      case StepKind::kRemoveCard:
        ++n.RemovedFromFolder;
        ++n.PutInTrash;
        break;
      case StepKind::kLeaveOut:
        ++n.LeftOut;
        break;
      case StepKind::kKeep:
        break;
    }
  }
  return n;
}

std::string SummaryLine(const SyncCounts& n) {
  return CountsLine({{n.AddedToBook, "added to the book"},
                     {n.ChangedInBook, "changed in the book"},
                     {n.RemovedFromBook, "removed from the book"},
                     {n.AddedToFolder, "added to the folder"},
                     {n.ChangedInFolder, "changed in the folder"},
                     {n.RemovedFromFolder, "removed from the folder"},
                     {n.LeftOut, "left out"},
                     {n.PutInTrash, "put in the trash"}});
}

std::vector<SyncStep> PlanSync(const std::vector<SyncStateEntry>& last,
                               const std::vector<BookPerson>& book, std::vector<FolderCard>& cards,
                               const SyncLimits& limits, const SyncHooks& hooks,
                               const std::vector<std::string>& told, const SyncFollow& follow) {
  return Planner(last, book, cards, limits, hooks, told, follow).Run();
}

std::optional<Follow> ParseFollow(std::string_view text) {
  constexpr std::string_view kGroup = "group:";
  Follow follow;
  const std::vector<std::string_view> parts = SplitText(text, ',');
  if (parts.size() == 1 && parts.front() == "all") return follow;
  if (parts.size() > 2) return std::nullopt;
  for (const std::string_view part : parts) {
    if (part == "birthdays" && !follow.Birthdays) {
      follow.Birthdays = true;
    } else if (part.starts_with(kGroup) && follow.Group.empty() &&
               !TrimBlanks(part.substr(kGroup.size())).empty()) {
      follow.Group = TrimBlanks(part.substr(kGroup.size()));
    } else {
      return std::nullopt;
    }
  }
  return follow;
}

std::string FollowText(const Follow& follow) {
  if (follow.All()) return "all";
  std::string text = follow.Birthdays ? "birthdays" : "";
  if (!follow.Group.empty()) text += (text.empty() ? "group:" : ",group:") + follow.Group;
  return text;
}

std::string TrashName(const BirthDate& today, std::string_view file) {
  return BirthdayText(today, DateForm::kExtended) + "-" + std::string(file);
}

bool TrashExpired(std::string_view name, const BirthDate& today) {
  constexpr std::size_t kDateLength = 10;  // YYYY-MM-DD
  if (name.size() <= kDateLength || name[kDateLength] != '-') return false;
  const std::optional<BirthDate> put = ParseBirthday(name.substr(0, kDateLength));
  if (!put || put->Year == 0 || put->IsUnknown()) return false;
  return DaysFrom1970(today) - DaysFrom1970(*put) > kTrashDays;
}

bool IsThisBooksState(const SyncState& state, std::string_view book_path,
                      const std::vector<BookPerson>& book) {
  if (state.Book != book_path || book.empty()) return false;
  std::unordered_map<SlotNo, const DataItem*> by_slot;
  for (const BookPerson& person : book) by_slot.emplace(person.Slot, &person.Person);
  std::size_t found = 0;
  for (const SyncStateEntry& entry : state.Entries) {
    const auto it = by_slot.find(entry.Slot);
    if (it != by_slot.end() && SamePerson(entry.Base.Book, *it->second)) ++found;
    if (2 * found >= state.Entries.size()) return true;
  }
  return state.Entries.empty();
}

}  // namespace kinfolio::exchange
