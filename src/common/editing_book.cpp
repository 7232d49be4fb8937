#include "common/editing_book.h"

namespace kinfolio {

BookStatus LoadBookForEditing() {
  BookStatus status = OpenBook(platform::FileAccess::kReadWrite);
  if (status == BookStatus::kOk) status = LockBook();
  if (status == BookStatus::kOk) status = CheckBookCanBeSaved();
  if (status == BookStatus::kOk) status = ReadBook(BookUse::kEditing);
  return status;
}

}  // namespace kinfolio
