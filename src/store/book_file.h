#pragma once
// The data file of the run: its name, opening, locking, loading and saving. Every operation
// reports what happened; the modes choose the message and how the program ends.

#include <cstddef>
#include <string>

#include "platform/record_file.h"
#include "platform/replace_file.h"

namespace kinfolio {

// What an operation on the data file came to.
enum class BookStatus {
  kOk,
  kEmpty,         // no header, or a report with nobody in it (800)
  kReadFailed,    // a record could not be read (900)
  kWriteFailed,   // the new file could not be written, flushed, closed or renamed (901)
  kCreateFailed,  // the new file beside the data file could not be made (902)
  kSizeUnknown,   // the file's size could not be found (903)
  kNoAccess,      // the file could not be opened or locked, or is not a regular file (904)
  kDamaged,       // the header or the rings do not hold together (905)
  kInUse,         // another interactive run holds the lock (907)
  kMissing,       // there is no file, and none was to be made (800, as for an empty file)
  kSavedBeside,   // the name led to another file by the save, or could not be replaced in a
                  // sticky folder: the book is in BookSavedAs (908)
  kNotDurable,    // saved in place, but the folder could not be flushed (909)
};

inline constexpr std::size_t kMaxDataFileName = 79;

// The name of the data file, at most 79 characters; set once at start-up.
inline std::string DataFileName;
// The one data file of the run, opened once and closed by the mode's exit handler.
inline platform::RecordFile DataFile;
// Where the last WriteBook put the book when it ended with kSavedBeside.
inline std::string BookSavedAs;

// How long an import or a sync waits for the lock of a run that holds the book.
inline constexpr int kLockWaitMilliseconds = 5000;

// Opens DataFileName, creating it empty when there is none unless `if_missing` is kFail (then
// kMissing); never truncates.
BookStatus OpenBook(platform::FileAccess access,
                    platform::IfMissing if_missing = platform::IfMissing::kCreate);
// Takes the exclusive lock of an editing run and removes the new files of killed saves. While
// another run holds the lock, waits up to `wait_milliseconds` for it.
BookStatus LockBook(int wait_milliseconds = 0);
// Makes sure that a save will be able to create its new file beside the data file (an empty
// probe is made and removed): kNoAccess otherwise, before any work is done.
BookStatus CheckBookCanBeSaved();
// Fills the item table from the open file and checks it. For the report a file without a header
// or without anybody is kEmpty. For editing a file without records is an empty book, and a file
// that cannot be a book is kDamaged, so that no save replaces it: one too short for a header,
// one larger than a book can be, one whose header is all zeros but which holds more.
enum class BookUse { kReport, kEditing };
BookStatus ReadBook(BookUse use);
// Replaces the data file with the book in memory; the old file stays whole on failure. When the
// data file's name leads to another file by now, or a sticky folder keeps another user's data
// file from being replaced, that file is left alone and the book goes to a new file beside it
// (kSavedBeside, its path in BookSavedAs).
BookStatus WriteBook();
// Closes the data file; true when it was open and closed without error.
bool CloseBook();
// Closes the data file and erases it when it closed, held a sound book read by
// ReadBook(kEditing) that is empty now, and the run either changed the book (ModifiedFlag) or
// created the file, and only while its name still leads to that file. A run that changed nothing
// leaves a file it found as it was: a zero-filled file given by mistake, a valid empty book.
void CloseAndEraseIfEmptied();

}  // namespace kinfolio
