/*
 * Puts range checks and the store's own result convention over platform::RecordFile.
 */
#include "store/data_file.h"

#include <span>

#include "store/book.h"

namespace kinfolio {

bool OpenDataFile(platform::RecordFile& file, std::string_view name, std::size_t record_size,
                  platform::FileAccess access) {
  return file.Open(name, record_size, access);
}

bool ReadRecords(platform::RecordFile& file, void* destination, int count) {
  // A negative count must not reach the cast below, where it would become a huge size.
  if (count < 0 || count > kMaxItems) return true;
  const std::span<std::byte> records(static_cast<std::byte*>(destination),
                                     static_cast<std::size_t>(count) * kRecordSize);
  // `destination` must have room for `count` whole records of kRecordSize bytes.
  return !file.Read(records);
}

bool SeekRecord(platform::RecordFile& file, int record) {
  return record < 0 || record > kMaxItems || !file.Seek(static_cast<std::uint64_t>(record));
}

}  // namespace kinfolio
