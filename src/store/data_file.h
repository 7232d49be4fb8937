#pragma once
// The record operations on the data file. OpenDataFile reports true on success; the other two
// report true on failure. None of them ends the program.

#include <cstddef>
#include <string_view>

#include "platform/record_file.h"

namespace kinfolio {

// The one data file of the run, opened once and closed by the exit handler.
inline platform::RecordFile DataFile;

// Binds the name and opens the existing file, or creates it empty when there is none. False when
// neither works, or the name leads to anything but a regular file. Never truncates.
bool OpenDataFile(platform::RecordFile& file, std::string_view name, std::size_t record_size,
                  platform::FileAccess access = platform::FileAccess::kReadWrite);
// Reads `count` (0..255) records into `destination`; true on failure (end of file included).
bool ReadRecords(platform::RecordFile& file, void* destination, int count);
// Makes record `record` (0..255) the current position; true on failure.
bool SeekRecord(platform::RecordFile& file, int record);

}  // namespace kinfolio
