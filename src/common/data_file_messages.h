#pragma once
// The messages that end a run on a data file error, as both modes show them.

#include <string>

#include "store/book_file.h"

namespace kinfolio {

// The text of a failed data file operation, with the file's name where the message has one, such
// as "Kinfolio: [904] - DOS could'nt access data file. [/home/ann/KINFOLIO.DAT]". Empty for kOk.
std::string DataFileMessage(BookStatus status);

// Ends the program through FatalExit with the message of `status`, unless it is kOk: the end of a
// data file error outside the interactive screen (the report, export, import and sync). A book
// held by another run (907) ends with kTryLater, so that a timer or cron runs it again later.
void FatalExitOnError(BookStatus status);

}  // namespace kinfolio
