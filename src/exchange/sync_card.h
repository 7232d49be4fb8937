#pragma once
// One card of a vCard folder as the sync sees it: a file that holds one card, its bytes read and
// parsed at most once (exchange/card.h, exchange/vcard.h), or known from the last sync while its
// stamp or its bytes are the ones the last sync saw; patched in the fields a sync decided, or
// made new.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/card.h"
#include "exchange/sync_decide.h"
#include "exchange/sync_state.h"
#include "store/book.h"
#include "text/file_stamp.h"

namespace kinfolio::exchange {

// How a card's file is named: vdirsyncer's and khard's `fileext`.
inline constexpr std::string_view kCardFileSuffix = ".vcf";

struct FolderCard {
  std::string File;  // its name in the folder
  FileStamp Stamp;
  std::string Digest;                 // SHA-1 of its bytes, in hexadecimal
  std::string Uid;                    // the card's UID, "" when it has none
  DataItem Fitted{};                  // what it gives the book (ContactOfCard, fitted)
  std::vector<std::string> Problems;  // what did not fit, when its bytes were parsed now
  std::string Error;                  // why it is left out; "" when the book can read it
  bool Unparsable = false;            // its Error comes from its bytes alone
  bool HasName = true;
  // A group card (card_group.h): never a person; its name and its members' UIDs (PlainUid).
  bool Group = false;
  std::string GroupName;
  std::vector<std::string> Members;
  std::vector<std::string> Categories;  // its CATEGORIES values
  FieldSet StandIns{};                  // numbers from a TEL of another kind (StandInPhones)
  std::optional<std::string> Bytes;     // its bytes, read and not yet parsed
  std::optional<Card> Held;             // its properties, each keeping its lines, once parsed

  bool Readable() const { return Error.empty(); }
};

// The card of `file` known from the last sync by its stamp, without reading it.
FolderCard KnownCard(std::string file, const FileStamp& stamp, const SyncStateEntry& known);

// The card the last sync could not read, unreadable again while its stamp is the same.
FolderCard KnownUnreadable(const UnreadCard& unread);

// The card of `file` with these bytes: known from the last sync's entry when its bytes are the
// same (`known` may be null), else parsed. A file that is not one card with something the book
// keeps has an Error.
FolderCard CardOfBytes(std::string file, const FileStamp& stamp, std::string bytes,
                       const SyncStateEntry* known = nullptr);

// Parses the card's bytes (given now when they were not read) unless that was done; false when
// they hold no card the book can read (Error says why).
bool ParseCard(FolderCard& card, std::optional<std::string> bytes = std::nullopt);

// A card as the sync writes it: its bytes, and what they give the book.
struct CardBytes {
  std::string Bytes;
  DataItem Fitted{};
  std::vector<std::string> Categories;
};

// The card once the fields in `fields` take their values from `person` (PatchCard of
// exchange/vcard.h: only the book's properties for those fields change, every other line stays
// byte for byte). The card's other fields are left as its fitted view gives them. Requires a
// parsed card.
CardBytes PatchedCard(const FolderCard& card, const DataItem& person, const FieldSet& fields,
                      const FieldSet& beside = {});

// A new vCard 3.0 of the person with the UID `uid`, with CRLF line ends; in the group `category`
// of CATEGORIES when that is not empty.
CardBytes NewCard(const DataItem& person, std::string_view uid, std::string_view category = {});

// The card's bytes with the group `name` among its CATEGORIES values (`in`) or not; nothing when
// they would not change. Requires a parsed card.
std::optional<std::string> WithCategory(const FolderCard& card, std::string_view name, bool in);

// The group card's bytes with the members of the UIDs `joining` added and of `leaving` taken
// out; nothing when they would not change. Requires a parsed card.
std::optional<std::string> WithMembers(const FolderCard& group,
                                       const std::vector<std::string>& joining,
                                       const std::vector<std::string>& leaving);

// A random UUID (RFC 9562 version 4) of 16 random bytes, in lower-case hexadecimal with hyphens.
std::string RandomUuid(std::array<std::uint8_t, 16> bytes);

}  // namespace kinfolio::exchange
