// doctor's reading of the ban file on a made-up system where everything
// else is in order: which lines an earlier line decides for (the same
// number in other punctuation, a covering pattern that lasts as long, not
// one that expires first or has expired), and the order of the mends.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/fixed_host.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::FixedHost;
using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;

// Gives doctor one ban file after another and compares what it reports with the findings in a
// table. TidySystem and FixedHost answer its questions about the machine so that nothing else
// needs mending, which leaves the ban file as the source of the findings. The test runs each row
// on a fresh disk and builds the expected end of the output, the closing count and the status from
// the row's findings alone.
constexpr std::uint32_t kSysop = 1000;

// The files of the in-memory disk, each the sysop's and of mode 0644, in
// a folder of 0755; a terminal type that draws; a print queue that prints.
class TidySystem : public SystemFacts {
 public:
  // Only a reference is kept, so the disk must outlive this object.
  explicit TidySystem(MemoryFileSystem& disk) : disk_(disk) {}
  // A path that is not on the disk gives nullopt, the answer for a missing file. For one that is
  // there, the size is that of the bytes stored, so it agrees with what doctor reads.
  std::optional<PathFacts> facts_of(const std::string& path) override {
    if (path == ".") return PathFacts{PathFacts::Kind::kFolder, 0755, kSysop, kSysop, 2, 0};
    if (!disk_.identity_of(path)) return std::nullopt;
    return PathFacts{PathFacts::Kind::kRegular, 0644, kSysop, kSysop, 1, disk_.file(path).size()};
  }
  // The folder asked for is ignored: the answer is each path on the disk.
  std::vector<std::string> names_in(const std::string&) override { return disk_.paths(); }
  bool may_write(const std::string&) override { return true; }
  bool may_read(const std::string&) override { return true; }
  // The same id that facts_of gives as owner, so the user running doctor owns the files it looks
  // at.
  std::uint32_t user() override { return kSysop; }
  std::string user_name(std::uint32_t) override { return "sysop"; }
  std::string group_name(std::uint32_t) override { return "sysop"; }
  std::optional<std::string> terminal_type_problem(const std::string&) override { return std::nullopt; }
  std::optional<std::pair<int, int>> terminal_size() override { return std::nullopt; }
  bool command_found(const std::string&) override { return true; }
  PrintQueueFacts default_print_queue() override { return {"office", ""}; }

 private:
  MemoryFileSystem& disk_;
};

// findings stand in the order doctor prints them, which is the order the mends are to be run in.
// An empty list means that there is nothing to mend.
struct BanFileCase {
  const char* what;
  std::string bans;
  std::vector<std::string> findings;  // each finding's problem and mend, as printed
};

// The blank line before each finding is not part of this text; the test adds it.
std::string finding(const std::string& problem, const std::string& mend) {
  return "DGBANS.DAT: " + problem + "\n  mend: " + mend + "\n";
}

const BanFileCase kBanFileCases[] = {
    {"patterns that each decide for some number",
     "!900555^\r\n900^\tpremium\r\n555*99\r\n666~\r\n5550101234\r\n",
     {}},
    {"the same number in other punctuation, and in other letter case",
     "5551114444\r\n(555) 111-4444\r\n555ABC^\r\n555abc^\r\n",
     {finding("line 4 (555abc^) never decides: line 3 (555ABC^), tried first, decides every number it could match",
              "sed -i '4d' DGBANS.DAT"),
      finding("line 2 ((555) 111-4444) never decides: line 1 (5551114444), tried first, decides every number it "
              "could match",
              "sed -i '2d' DGBANS.DAT")}},
    {"a covering ban that expires first leaves the later line to decide after it",
     "900^\te=20991231\r\n9005551234\r\n",
     {}},
    {"a covering ban that lasts longer decides for a line that expires",
     "900^\r\n9005551234\te=20991231\r\n",
     {finding("line 2 (9005551234) never decides: line 1 (900^), tried first, decides every number it could match",
              "sed -i '2d' DGBANS.DAT")}},
    {"an expired line decides nothing", "900^\te=20000101\r\n9005551234\r\n", {}},
    {"an exception after an exception is deleted, one after a ban moved up",
     "!900555^\r\n!9005551234\r\n900^\r\n!900666^\toffice line\r\n",
     {finding("line 2 (!9005551234) never decides: line 1 (!900555^), tried first, decides every number it could "
              "match",
              "sed -i '2d' DGBANS.DAT"),
      finding("line 4 (!900666^) never decides: line 3 (900^), tried first, decides every number it could match; "
              "an exception must come before the bans it excepts",
              "dialguard unban '!900666^' && dialguard ban --first '!900666^' --reason 'office line'")}},
    {"dates it cannot read",
     "900^\tt=yesterday\te=2027-01-31\r\n",
     {finding("line 1 (900^): its expiry '2027-01-31' is no date DIALGUARD reads (YYYYMMDD, or YYYYMMDDThhmmss "
              "with an offset), so the line never expires",
              "sed -i '1s/e=2027-01-31/e=YYYYMMDD/' DGBANS.DAT"),
      finding("line 1 (900^): its date added 'yesterday' is no date DIALGUARD reads, so bans cannot show it",
              "sed -i '1s/t=yesterday/t=YYYYMMDD/' DGBANS.DAT")}},
    {"a line too long to read, after one that never decides",
     "900^\r\n9001^\r\n" + std::string(4097, '9') + "\r\n666~\r\n",
     {finding("line 3 is longer than 4,096 bytes: every command that reads the bans fails (error 15), and no line "
              "after it is read",
              "sed -i '3d' DGBANS.DAT"),
      finding("line 2 (9001^) never decides: line 1 (900^), tried first, decides every number it could match",
              "sed -i '2d' DGBANS.DAT")}},
};

TEST(DoctorTest, BanLinesThatNeedMendingAreNamedWithTheirMendsLastLineFirst) {
  // Disk, system and host are made anew for each row, so no ban file or variable carries over to
  // the next.
  for (const BanFileCase& row : kBanFileCases) {
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("DGBANS.DAT", row.bans);
    TidySystem system(disk);
    FixedHost host;
    host.variables["TERM"] = "xterm";
    auto run = run_cli(disk, {"doctor"}, [&](CliEnvironment& environment) {
      environment.system_facts = &system;
      environment.host = &host;
    });
    std::string expected;
    for (const std::string& found : row.findings) expected += "\n" + found;
    // No findings give "nothing to mend", one gives "1 thing to mend" and two give "2 things to
    // mend".
    expected += row.findings.empty() ? "\nnothing to mend\n"
                                     : "\n" + std::to_string(row.findings.size()) +
                                           (row.findings.size() == 1 ? " thing" : " things") + " to mend\n";
    // The first blank line ends the part of the report that comes before the findings; that part
    // is not compared.
    const std::size_t first_finding = run.out.find("\n\n");
    // This has to stop the test: npos + 1 is 0, and the whole output would be compared below.
    ASSERT_NE(first_finding, std::string::npos) << row.what;
    // The + 1 skips the newline that ends the line before and keeps the one that makes the blank
    // line, with which expected begins.
    EXPECT_EQ(run.out.substr(first_finding + 1), expected) << row.what;
    // Findings give status 1, not the 2 of a command that failed.
    EXPECT_EQ(run.status, row.findings.empty() ? 0 : 1) << row.what;
    EXPECT_EQ(run.err, "") << row.what;
    EXPECT_EQ(disk.file("DGBANS.DAT"), row.bans) << row.what << ": doctor changes nothing";
  }
}

}  // namespace
}  // namespace dg
