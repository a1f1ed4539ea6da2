// Any bytes as a ban file: read a line at a time they give pattern lines,
// or a BanLineTooLong naming a line of the file; never a crash, a hang or
// another error, and the same whatever the size of the reads (the first
// input byte picks a cap of 1 to 7 bytes per read, or none). The index an
// import uses answers every number as trying the lines in order does, and
// a ban added keeps every byte of the file before it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/bans/ban_file.h"
#include "tests/fakes/memory_file_system.h"

namespace {

// 2026-12-22 06:30:05 UTC.
const dg::BanClock::time_point kNow{std::chrono::seconds(1797921005)};

struct Reading {
  std::vector<dg::BanLine> lines;
  long too_long_at = 0;  // 0: read to the end
};

Reading read_all(dg::testing::MemoryFileSystem& disk, const dg::BanFile& bans) {
  Reading reading;
  try {
    reading.lines = bans.read_lines("DGBANS.DAT");
  } catch (const dg::BanLineTooLong& error) {
    reading.too_long_at = error.line_number();
  }
  (void)disk;
  return reading;
}

long lines_in(const std::string& bytes) {
  long lines = 1;
  for (char c : bytes) lines += c == '\n';
  return lines;
}

// Numbers worth asking about: each pattern's own text, less its kind mark,
// with digits either side, and a few fixed ones.
std::vector<std::string> probes_for(const std::vector<dg::BanLine>& lines) {
  std::vector<std::string> probes = {"5550101234", "900-555-0100", "", "9"};
  for (const dg::BanLine& line : lines) {
    std::string core = line.pattern;
    if (!core.empty()) core.pop_back();
    probes.push_back(line.pattern);
    probes.push_back(core);
    probes.push_back("1" + core + "2");
    if (probes.size() > 200) break;
  }
  return probes;
}

bool same_line(const std::optional<dg::BanLine>& indexed, const dg::BanLine* walked) {
  if (!indexed || walked == nullptr) return !indexed && walked == nullptr;
  return indexed->line_number == walked->line_number && indexed->text == walked->text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t cap = data[0] % 8;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  dg::testing::MemoryFileSystem disk;
  disk.set_file("DGBANS.DAT", file);
  const dg::BanFile bans(disk, std::nullopt, [] { return kNow; });
  const Reading whole = read_all(disk, bans);
  disk.cap_reads(cap == 0 ? 1 << 20 : cap);
  const Reading capped = read_all(disk, bans);
  if (capped.too_long_at != whole.too_long_at || capped.lines.size() != whole.lines.size()) __builtin_trap();
  if (whole.too_long_at != 0) {
    if (whole.too_long_at < 1 || whole.too_long_at > lines_in(file)) __builtin_trap();
    return 0;
  }
  for (std::size_t i = 0; i < whole.lines.size(); ++i) {
    if (whole.lines[i].text != capped.lines[i].text) __builtin_trap();
  }

  const dg::BanMatcher matcher = bans.matcher("DGBANS.DAT");
  for (const std::string& number : probes_for(whole.lines)) {
    if (!same_line(matcher.ban_for(number), dg::banning_line(whole.lines, number, kNow))) __builtin_trap();
    const std::optional<dg::BanLine> streamed = bans.ban_for("DGLIST.DAT", number);
    if (!same_line(streamed, dg::banning_line(whole.lines, number, kNow))) __builtin_trap();
  }

  dg::NewBan ban;
  ban.pattern = "\x7f\x7f~";
  if (bans.add_line("DGBANS.DAT", ban, std::nullopt).outcome == dg::BanAdded::Outcome::kAdded) {
    const std::string after = disk.file("DGBANS.DAT");
    if (after.compare(0, file.size(), file) != 0) __builtin_trap();
  }
  return 0;
}
