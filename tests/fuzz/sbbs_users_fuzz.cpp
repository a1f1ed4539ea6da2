// Any bytes given to import --from sbbs-users give users that the list can
// hold, users refused one by one, or the file refused whole where a record
// is not 1,000 bytes ending in a line feed: never a crash, a hang or
// another error, and the same whatever size of read the source answers.
// The first input byte picks the read size (1 to 7 bytes, or any) and
// whether the rest is taken as it is or as short lines, each padded with
// ETX to a whole record (so that the fuzzer reaches the fields cheaply).
// The refused users' rejects file is written too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/rejects_file.h"
#include "import/sbbs_user_rows.h"
#include "interchange/csv_reader.h"
#include "tests/fakes/capped_bytes.h"
#include "tests/fakes/memory_file_system.h"

namespace {

struct Transcript {
  std::vector<dg::PhoneRecord> users;
  std::vector<dg::BadRow> refused;
  long file_refused_at = 0;  // 0: read to its end
};

Transcript read_all(const std::string& bytes, std::size_t cap, dg::TextEncoding encoding) {
  dg::testing::CappedBytes source(bytes, cap);
  dg::ImportSettings settings;
  settings.encoding = encoding;
  dg::SbbsUserRows rows(source, settings);
  Transcript transcript;
  dg::ImportRow row;
  for (;;) {
    try {
      if (!rows.next(row)) break;
      transcript.users.push_back(row.record);
    } catch (const dg::BadRow& bad) {
      transcript.refused.push_back(bad);
    } catch (const dg::CsvFormatError& error) {
      transcript.file_refused_at = error.line();
      break;
    }
  }
  return transcript;
}

std::string padded_records(const uint8_t* data, size_t size) {
  std::string bytes;
  std::string line;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      line.resize(dg::SbbsUserRows::kRecordBytes - 1, '\x03');
      bytes += line + "\n";
      line.clear();
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t cap = data[0] % 8;
  const bool as_lines = (data[0] & 0x08) != 0;
  const dg::TextEncoding encoding = (data[0] & 0x10) != 0 ? dg::TextEncoding::kUtf8 : dg::TextEncoding::kCp437;
  const std::string bytes = as_lines ? padded_records(data + 1, size - 1)
                                     : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Transcript transcript = read_all(bytes, cap, encoding);
  const Transcript any_reads = read_all(bytes, 0, encoding);
  if (transcript.users != any_reads.users || transcript.refused.size() != any_reads.refused.size() ||
      transcript.file_refused_at != any_reads.file_refused_at) {
    std::abort();  // the result depends on how the bytes were handed out
  }
  for (const dg::PhoneRecord& user : transcript.users) {
    if (dg::record_refusal(user)) std::abort();  // a user the list cannot hold
    if (user.number.find_first_not_of("0123456789") != std::string::npos) std::abort();
  }
  constexpr std::uint64_t kRecord = dg::SbbsUserRows::kRecordBytes;
  for (const dg::BadRow& bad : transcript.refused) {
    if (bad.end - bad.begin != kRecord || bad.begin % kRecord != 0 || bad.end > bytes.size()) std::abort();
    if (bad.as_csv.empty() || bad.reason().empty()) std::abort();
  }
  if (transcript.file_refused_at != 0) {
    // Only where a record is cut short or does not end in a line feed.
    const std::uint64_t end = static_cast<std::uint64_t>(transcript.file_refused_at) * kRecord;
    if (end <= bytes.size() && bytes[end - 1] == '\n') std::abort();
  }
  dg::testing::MemoryFileSystem disk;
  auto out = disk.create("rejects.csv");
  dg::testing::CappedBytes again(bytes, cap);
  dg::write_rejects(*out, again, dg::TextEncoding::kCp437, {0, 0, "user,number,real_name,handle"},
                    transcript.refused);
  return 0;
}
