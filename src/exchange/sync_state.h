#pragma once
// What the last sync of a folder left: for each pair the card's file, UID, stamp and digest, the
// book person's slot and fields, and the card's fitted fields. Kept as text in a dot file of the
// folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/sync_plan.h"
#include "store/book.h"

namespace kinfolio::exchange {

struct SyncStateEntry {
  SlotNo Slot = 0;
  std::string File;
  std::string Uid;
  std::string Stamp;   // the file's metadata when the sync last saw it
  std::string Digest;  // SHA-1 of its bytes then, in hexadecimal
  PairBase Base;
};

struct SyncState {
  std::string Book;  // the data file the folder was synced with
  std::vector<SyncStateEntry> Entries;
  friend bool operator==(const SyncState&, const SyncState&);
};

// The state as the text of its file: a first line naming the format, a second naming the book,
// then one line per pair.
std::string WriteSyncState(const SyncState& state);

// The state the text holds; nothing when it is not such a text (a sync then starts afresh).
std::optional<SyncState> ReadSyncState(std::string_view text);

// SHA-1 of the bytes in lower-case hexadecimal.
std::string DigestOf(std::string_view bytes);

}  // namespace kinfolio::exchange
