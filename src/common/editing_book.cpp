/*
 * Chains the loading steps through one status, so that the first failure skips the rest and is
 * returned; the lock precedes the read.
 */
#include "common/editing_book.h"

namespace kinfolio {

BookStatus LoadBookForEditing(int lock_wait_milliseconds, SaveCheck check) {
  BookStatus status = OpenBook(platform::FileAccess::kReadWrite);
  if (status == BookStatus::kOk) status = LockBook(lock_wait_milliseconds);
  if (status == BookStatus::kOk && check == SaveCheck::kNow) status = CheckBookCanBeSaved();
  if (status == BookStatus::kOk) status = ReadBook(BookUse::kEditing);
  return status;
}

}  // namespace kinfolio
