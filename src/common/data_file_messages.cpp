/*
 * Turns the outcome of a data file operation into the text the user sees, and ends the run with it
 * where a caller asks. The texts read DataFileName and BookSavedAs at the moment of the call, so
 * both must still describe the failed operation by then.
 */
#include "common/data_file_messages.h"

#include <string_view>

#include "platform/program_end.h"

namespace kinfolio {

namespace {

// Closes the bracket that `text` leaves open, so `text` has to end in "[".
std::string Named(std::string_view text) {
  return std::string(text) + DataFileName + "]";
}

}  // namespace

std::string DataFileMessage(BookStatus status) {
  switch (status) {
    case BookStatus::kOk:
      return {};
    case BookStatus::kEmpty:
    case BookStatus::kMissing:
      return Named("Kinfolio: [800] - Data file empty. [");
    case BookStatus::kReadFailed:
      return "Kinfolio: [900] - DOS could'nt read record.";
    case BookStatus::kWriteFailed:
      return "Kinfolio: [901] - DOS could'nt write record.";
    case BookStatus::kCreateFailed:
      return "Kinfolio: [902] - DOS could'nt seek to record.";
    case BookStatus::kSizeUnknown:
      return "Kinfolio: [903] - DOS could'nt find file size.";
    case BookStatus::kNoAccess:
      return Named("Kinfolio: [904] - DOS could'nt access data file. [");
    case BookStatus::kDamaged:
      return Named("Kinfolio: [905] - Data file is damaged. [");
    case BookStatus::kInUse:
      return Named("Kinfolio: [907] - Data file is in use by another run. [");
    // With BookSavedAs "/home/ann/K.NEW" rfind gives 9 and the text names K.NEW; without a slash,
    // npos + 1 wraps to 0 and the whole name stays.
    case BookStatus::kSavedBeside:
      // The new file's own name only, so that the error box of an 80-column screen shows it.
      return "Kinfolio: [908] - Book saved beside it as [" +
             BookSavedAs.substr(BookSavedAs.rfind('/') + 1) + "]";
    case BookStatus::kNotDurable:
      return Named("Kinfolio: [909] - Data file saved, but not flushed to disk. [");
  }
  // Reached only by a value no case names.
  return {};
}

void FatalExitOnError(BookStatus status) {
  if (status == BookStatus::kOk) return;
  platform::FatalExit(DataFileMessage(status), status == BookStatus::kInUse
                                                   ? platform::ExitStatus::kTryLater
                                                   : platform::ExitStatus::kError);
}

}  // namespace kinfolio
