// Times the list reader alone, in this process, over a list of a million
// records: reading the file alone, record by record by the field rules, the
// bulk scan for an absent number, for its digits and for absent Find text,
// and the batches of views that export and dupes take; beside
// `grep -c -F -x` of the number on the same file (which starts a process).
// Usage: list_scan_bench [records]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/files/posix_file_system.h"
#include "platform/linux/process/processor_features.h"
#include "platform/step_runner.h"
#include "store/list/field_reader.h"
#include "store/list/phone_list.h"
#include "store/list/plain_scan.h"
#include "store/list/record_filter.h"

namespace {

using Clock = std::chrono::steady_clock;
// write_list's numbers run from 5550000000 to 5550999998, so no record holds this one and a search
// for it has to go through the whole list.
constexpr const char* kAbsentNumber = "5559999999";

// Names and handles of uneven lengths, as a real list has them.
std::string write_list(const std::filesystem::path& directory, long records) {
  static const char* const kFirst[] = {"Al", "Beatrice", "Cy", "Dominique", "Ed", "Francesca", "Gus", "Hank"};
  static const char* const kLast[] = {"Lee", "Montgomery", "Ng", "Fitzgerald", "Ruiz", "Oyelaran-Smith", "Bo"};
  static const char* const kHandle[] = {"Ace", "NightOwl", "Z", "ModemMaster", "Kite", "Phreak", "Dial"};
  std::string path = (directory / dg::kPhoneListName).string();
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < records; ++i) {
    // Each record is three lines. Record 10 is 5550000010, "Cy Montgomery" (10 % 8 = 2, 10 / 8 =
    // 1) and "ModemMaster10" (10 / 3 = 3). The numbers start again after 999999 records, so the
    // last record of a million repeats the first one's number.
    out << (5550000000L + i % 999999) << "\r\n"
        << kFirst[i % 8] << ' ' << kLast[(i / 8) % 7] << "\r\n"
        << kHandle[(i / 3) % 7] << i % 100 << "\r\n";
  }
  // The stream is flushed and closed as it goes out of scope here, before main reads the file.
  return path;
}

// The baseline for bulk_scan: each record is read into a PhoneRecord and its number compared here,
// whether or not it matches.
long record_by_record(dg::FileSystem& files, const std::string& directory) {
  dg::PhoneList list(files, directory);
  dg::StepsAsOne steps;
  dg::PhoneRecord record;
  long matches = 0;
  list.open_list_for_reading();
  while (!list.list_at_end()) {
    list.read_record(record, steps);
    if (record.number == kAbsentNumber) ++matches;
  }
  list.close_list();
  return matches;
}

long bulk_scan(dg::FileSystem& files, const std::string& directory, const dg::RecordFilter& filter) {
  dg::PhoneList list(files, directory);
  dg::StepsAsOne steps;
  dg::PhoneRecord record;
  long matches = 0;
  list.open_list_for_reading();
  // The loop ends at the end of the list and not at the first call that finds nothing, so a call
  // without a match does not cut the scan short.
  while (!list.list_at_end()) {
    if (list.next_match(filter, record, steps).found) ++matches;
  }
  list.close_list();
  return matches;
}

// Only the size of each batch is used, so the time is that of making the views and not of reading
// the text they point to.
long batches(dg::FileSystem& files, const std::string& directory) {
  dg::PhoneList list(files, directory);
  dg::StepsAsOne steps;
  long records = 0;
  list.open_list_for_reading();
  while (!list.list_at_end()) records += static_cast<long>(list.next_batch(steps).records.size());
  list.close_list();
  return records;
}

// Keeps the fastest run, since other work on the machine can only add time. The first run may also
// have to bring the file into the system's cache, which the later ones then find there.
template <typename Work>
double best_of_five_ms(Work work) {
  // Larger than any real run, so the first run replaces it.
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  dg::choose_classifier_for(dg::processor_features());
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const auto directory = std::filesystem::temp_directory_path() / "dialguard-scan-bench";
  std::filesystem::create_directories(directory);
  const std::string path = write_list(directory, records);
  dg::PosixFileSystem files;
  const std::string folder = directory.string();
  const double fields_ms = best_of_five_ms([&] { record_by_record(files, folder); });
  const dg::RecordFilter number = dg::RecordFilter::same_number(kAbsentNumber);
  const dg::RecordFilter digits = dg::RecordFilter::same_digits(kAbsentNumber);
  const dg::RecordFilter text = dg::RecordFilter::find("zqxv");
  const double number_ms = best_of_five_ms([&] { bulk_scan(files, folder, number); });
  const double digits_ms = best_of_five_ms([&] { bulk_scan(files, folder, digits); });
  const double text_ms = best_of_five_ms([&] { bulk_scan(files, folder, text); });
  const double batch_ms = best_of_five_ms([&] { batches(files, folder); });
  static char block[dg::FieldReader::kBufferSize];
  const double read_ms = best_of_five_ms([&] {
    auto file = files.open_for_reading(path);
    while (file->read(block, sizeof block) != 0) {
    }
  });
  const std::string grep = std::string("grep -c -F -x ") + kAbsentNumber + " " + path + " >/dev/null";
  const double grep_ms = best_of_five_ms([&] {
    // grep's answer (1: not found) is of no interest here, only its time.
    if (std::system(grep.c_str()) < 0) std::perror("grep");
  });
  std::printf("%ld records, %.1f MB, best of five (ms):\n", records,
              static_cast<double>(std::filesystem::file_size(path)) / 1e6);
  std::printf(
      "  reading alone %.1f; record by record %.1f; bulk scan: number %.1f, digits %.1f, Find text %.1f; "
      "batches %.1f; grep %.1f\n",
      read_ms, fields_ms, number_ms, digits_ms, text_ms, batch_ms, grep_ms);
  std::filesystem::remove_all(directory);
  return 0;
}
