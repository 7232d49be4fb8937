// Costs of the book store on a full book: loading and checking it, and filling both rings.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "interactive/book_session.h"
#include "platform/record_file.h"
#include "reminder/report_book.h"
#include "store/book.h"
#include "store/book_file.h"
#include "store/book_view.h"
#include "store/check.h"

namespace kinfolio {
namespace {

// A deterministic spread of names and dates, so insertions land all over both rings.
void FillFullBook() {
  ResetItemTable();
  for (int i = 0; i < kMaxItems; ++i) {
    DataItem item;
    const int k = (i * 97) % kMaxItems;
    item.Lastname = "Name" + std::to_string(k);
    item.Firstname = "First" + std::to_string(i % 7);
    item.DayOfBirth = static_cast<std::uint8_t>(1 + k % 28);
    item.MonthOfBirth = static_cast<std::uint8_t>(1 + (k / 28) % 12);
    item.YearOfBirth = static_cast<std::uint16_t>(1900 + k);
    TheBook().Add(item);
  }
}

void BM_InsertFullBookIntoBothRings(benchmark::State& state) {
  for (auto _ : state) {
    FillFullBook();
    benchmark::DoNotOptimize(Header().BirthdayHead);
  }
  state.SetItemsProcessed(state.iterations() * kMaxItems);
}
BENCHMARK(BM_InsertFullBookIntoBothRings);

void BM_CheckFullBook(benchmark::State& state) {
  FillFullBook();
  // The book is filled once before the loop, so only the check is timed.
  for (auto _ : state) benchmark::DoNotOptimize(BookIsSound());
}
BENCHMARK(BM_CheckFullBook);

void BM_LoadAndCheckFullBook(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "kinfolio-store-bench";
  std::filesystem::create_directories(folder);
  DataFileName = (folder / "KINFOLIO.DAT").string();
  FillFullBook();
  // The file must be written and closed before timing starts, since each iteration reopens it
  // read-only.
  if (OpenBook(platform::FileAccess::kReadWrite) != BookStatus::kOk ||
      WriteBook() != BookStatus::kOk || !CloseBook()) {
    state.SkipWithError("could not write the book");
    return;
  }
  for (auto _ : state) {
    ResetItemTable();
    if (OpenBook(platform::FileAccess::kReadOnly) != BookStatus::kOk) {
      state.SkipWithError("could not open the book");
      // Leaving by break instead of return still reaches the removal of the folder.
      break;
    }
    LoadBookForReport();  // reads the file and checks the book
    DataFile.Close();
    benchmark::DoNotOptimize(Header().LiveCount);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadAndCheckFullBook);

}  // namespace
}  // namespace kinfolio
