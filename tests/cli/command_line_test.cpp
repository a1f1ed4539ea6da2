// The command line itself: help, version, usage mistakes and where
// options may stand.
#include <gtest/gtest.h>

#include "cli/arguments.h"
#include "cli/subcommands.h"
#include "cli/usage.h"
#include "cli_run/cli_failure.h"
#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// Most tests run the whole command line through run_cli on an in-memory disk and compare status,
// standard output and standard error. Where the split of the words into operands, flags and rests
// matters, parse_arguments is called directly and no disk is needed. The fixture gives each of its
// tests a fresh disk with a list of one record, whose number begins with a hyphen. Two tests walk
// subcommand_table(), so a new entry there is tested without a new case here.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.set_file("DGLIST.DAT", stored("-555010123", "Ann Lee", "Quill")); }
  MemoryFileSystem disk;
};

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutputWithStatus0) {
  // x.dat is not on the disk, so the third command line also shows that help is answered without
  // needing the list it names.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--list", "x.dat", "--help"}}) {
    auto run = run_cli(disk, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, usage_text());
    EXPECT_EQ(run.err, "");
  }
  for (std::string spelling : {"--version", "-V"}) {
    auto version = run_cli(disk, {spelling});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match only at the very start, so this is a test for a prefix. The
    // text after it is left free, apart from the newline at the end.
    EXPECT_EQ(version.out.rfind("dialguard ", 0), 0u);
    EXPECT_EQ(version.out.back(), '\n');
  }
}

// The help is read in an 80-column terminal: only the synopsis lines may
// run past it (as a man page's synopsis does).
TEST_F(CommandLineTest, HelpBelowTheSynopsisFitsEightyColumns) {
  const std::string help(usage_text());
  // The first blank line ends the synopsis. If there were none, npos + 2 would wrap round to 1 and
  // the synopsis would be measured too, so the test cannot pass by measuring nothing.
  std::size_t start = help.find("\n\n") + 2;
  // end - start leaves out the newline, so a line of exactly 80 bytes still fits.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  }
}

// Each row holds only the reason; the program name and the hint are added in the loop. Rows that
// differ only in spelling, such as "--format xml" and "--format=xml", must give the same reason. A
// value can also be known but wrong for the command: latin1 is refused for export, yet it is
// listed among the encodings check names.
TEST_F(CommandLineTest, UsageMistakesPrintTheReasonAndAHintOnStandardErrorWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--list"}, "option --list needs a value"},
      {{"--list", "x.dat"}, "no command given"},
      {{"delete", "5550101234"}, "unknown command 'delete'"},
      {{"check"}, "check takes NUMBER or --drop-file PATH"},
      {{"check", "1", "2"}, "check takes NUMBER"},
      {{"check", "--force", "5550101234"}, "unknown option '--force' for check"},
      {{"add", "5550101234", "Ann"}, "add takes NUMBER REAL_NAME HANDLE or --drop-file PATH"},
      {{"export", "extra"}, "export takes no operands"},
      {{"export", "--format", "xml"}, "unknown value 'xml' for --format (csv, tsv, json or xlsx)"},
      {{"export", "--format=xml"}, "unknown value 'xml' for --format (csv, tsv, json or xlsx)"},
      {{"--encoding", "latin1", "export"}, "--encoding latin1 is for the text import reads; here: utf8 or cp437"},
      {{"check", "--encoding=ebcdic", "5550101234"},
       "unknown value 'ebcdic' for --encoding (utf8, cp437, cp1252 or latin1)"},
      {{"export", "--bom", "--encoding", "cp437"}, "export --bom marks UTF-8, not --encoding cp437"},
      {{"export", "--bom", "--format", "json"}, "export --bom is for CSV and TSV, not --format json"},
      {{"--list=", "check", "5550101234"}, "option --list needs a path, not an empty one"},
      {{"--bans", "", "ban", "900^"}, "option --bans needs a path, not an empty one"},
      {{"import", "--columns", "phone=Tel", "x.csv"},
       "import --columns: unknown column key 'phone' (number, real_name or handle)"},
      {{"import", "--columns", "number=Tel,handle=tel", "x.csv"},
       "import --columns: number and handle name the same column"},
      {{"import", "--no-header", "--columns", "number=Tel", "x.csv"},
       "import: --columns names header columns; --no-header has none"},
      {{"check", "--digits=yes", "5550101234"}, "option --digits takes no value"},
      {{"export", "--format"}, "option --format needs a value"},
      {{"import"}, "import takes FILE|-"},
      {{"dupes", "-q"}, "unknown option '-q' for dupes"},
  };
  for (const Case& c : cases) {
    auto run = run_cli(disk, c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    // The comparison is exact, so one mistake gives two lines and no more: "dialguard: unknown
    // command 'delete'" and then the hint.
    EXPECT_EQ(run.err, "dialguard: " + c.message + "\nTry 'dialguard --help'.\n") << c.message;
  }
}

TEST_F(CommandLineTest, DoubleHyphenEndsTheOptionsSoANumberMayBeginWithAHyphen) {
  // The number is the one SetUp stored, so status 0 shows that the word after "--" was looked up
  // whole, hyphen included.
  auto run = run_cli(disk, {"check", "--", "-555010123"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "-555010123\tAnn Lee\tQuill\n");
  EXPECT_EQ(run_cli(disk, {"check", "-555010123"}).status, 2);  // an unknown option
}

// Every subcommand of the table: after "--" each argument is an operand,
// one beginning with a hyphen or spelt as an option included.
TEST(DoubleHyphen, EndsTheOptionsOfEverySubcommand) {
  for (const Subcommand& subcommand : subcommand_table()) {
    SCOPED_TRACE(std::string(subcommand.name));
    std::vector<std::string> args = {std::string(subcommand.name), "--"};
    // A subcommand without operands accepts a bare "--". The "-x" added after it must then be
    // refused as an operand too many.
    if (subcommand.max_operands == 0) {
      EXPECT_TRUE(parse_arguments(args).operands.empty());
      args.push_back("-x");
      try {
        parse_arguments(args);
        // Reached only when nothing was thrown. ADD_FAILURE records the failure and lets the loop
        // go on to the other subcommands.
        ADD_FAILURE() << "an operand was taken";
      } catch (const CliFailure& failure) {
        // The wording is the proof: had "-x" been read as an option, the message would speak of an
        // unknown option instead.
        EXPECT_EQ(failure.message(), "dialguard: " + std::string(subcommand.name) + " takes no operands");
      }
      continue;
    }
    // The "--" in the list is itself an operand, because only the first one ends the options.
    const std::vector<std::string> operands = {"-Ann-", "--help", "--", "-q"};
    // A minimum of 0 is raised to 1, so that at least one hyphened word is tried. A minimum of 3
    // gives "-Ann-", "--help" and "--".
    const std::size_t count = std::max<std::size_t>(subcommand.min_operands, 1);
    const std::vector<std::string> given(operands.begin(),
                                         operands.begin() + static_cast<long>(std::min(count, operands.size())));
    args.insert(args.end(), given.begin(), given.end());
    const Invocation invocation = parse_arguments(args);
    // With two or more operands "--help" is among them, and it must not turn the run into a
    // request for help.
    EXPECT_EQ(invocation.action, Invocation::Action::kRun);
    EXPECT_EQ(invocation.operands, given);
    EXPECT_TRUE(invocation.flags.empty());
  }
}

// door --on-refused takes the sysop's command whole: its words may look
// like options of the door's, or be "--".
TEST(OptionTakingTheRest, TakesEveryWordAfterItAsTheCommand) {
  // "--digits" is an option of the door's, but here it stands after --on-refused and so belongs to
  // the command. It must turn up in rests and not among the flags, while DOOR.SYS and --new-user,
  // which stand before, are read as usual.
  const Invocation invocation = parse_arguments(
      {"door", "--new-user", "DOOR.SYS", "--on-refused", "oputil.js", "--digits", "--", "-q", "{handle}"});
  EXPECT_EQ(invocation.operands, std::vector<std::string>{"DOOR.SYS"});
  EXPECT_TRUE(invocation.has("--new-user"));
  EXPECT_FALSE(invocation.has("--digits"));
  EXPECT_EQ(invocation.rests.at("--on-refused"),
            (std::vector<std::string>{"oputil.js", "--digits", "--", "-q", "{handle}"}));
  // The command must follow as separate words: neither an empty rest nor a value joined with "="
  // is taken.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"door", "--new-user", "DOOR.SYS", "--on-refused"},
           {"door", "--new-user", "DOOR.SYS", "--on-refused=true"},
       }) {
    EXPECT_THROW(parse_arguments(args), CliFailure) << args.back();
  }
}

TEST(DoubleHyphen, HelpSaysANameMayBeginWithAHyphenAfterIt) {
  EXPECT_NE(usage_text().find("  --           ends the options: an operand after it may begin with '-'\n"
                              "               (dialguard add -- 5550101234 -Ann- Quill)\n"),
            std::string_view::npos)
      << usage_text();
}

// The number looked up is not in the DGLIST.DAT of SetUp, so printing its record proves that
// --list was obeyed in each position. Status 3 comes from the ban 555010^ and takes the place of
// the 0 for a record found, but the record is still printed.
TEST_F(CommandLineTest, ListAndBansOptionsTakeBothSpellingsBeforeOrAfterTheCommand) {
  disk.set_file("node/calls.dat", stored("5550101234", "Ann Lee", "Quill"));
  disk.set_file("node/bans.dat", "555010^\r\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--list", "node/calls.dat", "--bans", "node/bans.dat", "check", "5550101234"},
           {"--list=node/calls.dat", "--bans=node/bans.dat", "check", "5550101234"},
           {"check", "--list", "node/calls.dat", "--bans", "node/bans.dat", "5550101234"},
           {"check", "5550101234", "--list=node/calls.dat", "--bans=node/bans.dat"},
       }) {
    auto run = run_cli(disk, args);
    EXPECT_EQ(run.status, 3) << args[0] << " " << run.err;  // found in calls.dat, and banned by bans.dat
    EXPECT_EQ(run.out, "5550101234\tAnn Lee\tQuill\n");
  }
  // After "--" it is an operand.
  EXPECT_EQ(run_cli(disk, {"check", "--", "--list"}).status, 1);
}

// `dialguard import --help` shows import's own part, made from its entry
// in the table: its usage line, its words, every option of its own and the
// common ones, and nothing of the other subcommands.
TEST_F(CommandLineTest, SubcommandHelpShowsThatSubcommandsPartOnly) {
  for (const Subcommand& subcommand : subcommand_table()) {
    const std::string name(subcommand.name);
    SCOPED_TRACE(name);
    auto run = run_cli(disk, {name, "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: dialguard [--list PATH] " + name + " ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n  " + name + " "), std::string::npos) << run.out;
    for (const OptionSpec& option : subcommand.options) {
      // An option with a short name is looked for by that name, since its help line begins with
      // it.
      const std::string shown(option.short_name.empty() ? option.name : option.short_name);
      EXPECT_NE(run.out.find("\n    " + shown), std::string::npos) << shown;
    }
    for (const std::string common : {"--list PATH", "--bans PATH", "--encoding E"})
      EXPECT_NE(run.out.find("\n  " + common), std::string::npos) << common;
    for (const Subcommand& other : subcommand_table()) {
      if (other.name == subcommand.name) continue;
      // Two spaces and a name mark a subcommand's entry; option lines of a subcommand are indented
      // by four and cannot match. The space after the name keeps it from matching a longer word
      // that begins the same way.
      EXPECT_EQ(run.out.find("\n  " + std::string(other.name) + " "), std::string::npos) << other.name;
    }
    const std::size_t words = run.out.find("\n\n") + 2;
    for (std::size_t start = words, end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(end - start, 80u) << run.out.substr(start, end - start);
  }
  EXPECT_EQ(run_cli(disk, {"import", "-h"}).out, run_cli(disk, {"import", "--help"}).out);
}

// With badbit set beforehand, each write to the stream fails without a word. The error shows only
// if the command looks at the stream's state, and it must then end with status 2 instead of
// reporting an export nobody received.
TEST_F(CommandLineTest, UnwritableStandardOutputIsAnError) {
  std::ostringstream out;
  std::ostringstream err;
  out.setstate(std::ios::badbit);
  // run_cli makes its own streams, so the environment is built by hand here to pass in the broken
  // one.
  CliEnvironment environment{disk, out, err};
  std::string program = "dialguard", command = "export";
  char* argv[] = {program.data(), command.data(), nullptr};
  EXPECT_EQ(run_command_line(2, argv, environment), 2);
  EXPECT_EQ(err.str(), "dialguard: standard output: Device I/O (error 57)\n");
}

}  // namespace
}  // namespace dg
