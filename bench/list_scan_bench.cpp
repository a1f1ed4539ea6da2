// Times a scan of the phone list for an absent number (the reading a Check
// does when nobody matches) over a list of a million records, against
// `grep -c -F -x` on the same file, and against reading the file alone.
// Usage: list_scan_bench [records]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/step_runner.h"
#include "platform/linux/posix_file_system.h"
#include "store/phone_list.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kAbsentNumber = "5559999999";

// Names and handles of uneven lengths, as a real list has them.
std::string write_list(const std::filesystem::path& directory, long records) {
  static const char* const kFirst[] = {"Al", "Beatrice", "Cy", "Dominique", "Ed", "Francesca", "Gus", "Hank"};
  static const char* const kLast[] = {"Lee", "Montgomery", "Ng", "Fitzgerald", "Ruiz", "Oyelaran-Smith", "Bo"};
  static const char* const kHandle[] = {"Ace", "NightOwl", "Z", "ModemMaster", "Kite", "Phreak", "Dial"};
  std::string path = (directory / dg::kPhoneListName).string();
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < records; ++i) {
    out << (5550000000L + i % 999999) << "\r\n"
        << kFirst[i % 8] << ' ' << kLast[(i / 8) % 7] << "\r\n"
        << kHandle[(i / 3) % 7] << i % 100 << "\r\n";
  }
  return path;
}

long scan_for_absent_number(dg::FileSystem& files, const std::string& directory) {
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

template <typename Work>
double best_of_five_ms(Work work) {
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
  const long records = argc > 1 ? std::atol(argv[1]) : 1000000;
  const auto directory = std::filesystem::temp_directory_path() / "dialguard-scan-bench";
  std::filesystem::create_directories(directory);
  const std::string path = write_list(directory, records);
  dg::PosixFileSystem files;
  const double scan_ms = best_of_five_ms([&] { scan_for_absent_number(files, directory.string()); });
  static char block[65536];
  const double read_ms = best_of_five_ms([&] {
    auto file = files.open_for_reading(path);
    while (file->read(block, sizeof block) != 0) {
    }
  });

  const std::string grep = std::string("grep -c -F -x ") + kAbsentNumber + " " + path + " >/dev/null";
  const double grep_ms = best_of_five_ms([&] { (void)std::system(grep.c_str()); });
  std::printf("%ld records, %.1f MB: reading alone %.1f ms, scan %.1f ms, grep %.1f ms, ratio %.2f\n", records,
              static_cast<double>(std::filesystem::file_size(path)) / 1e6, read_ms, scan_ms, grep_ms, scan_ms / grep_ms);
  std::filesystem::remove_all(directory);
  return 0;
}
