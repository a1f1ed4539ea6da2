// Messages that quote back text from outside the list (an option, a
// command, a value, a file name, a column's name, a drop file's path)
// never carry a byte that drives a terminal: the screen's glyphs when
// standard error is a terminal, \x escapes in a pipe.
#include <gtest/gtest.h>

#include <sstream>

#include "cli_run/standard_error_filter.h"
#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;

// Retitles the window, moves to the line's start, and a C1 CSI.
const std::string kHostile = "\x1b]0;T\x07\r\x9b";

struct Form {
  const char* name;
  bool terminal;
  bool utf8;
  std::string shown;  // kHostile as a message shows it
};
const Form kForms[] = {
    {"pipe", false, true, "\\x1b]0;T\\x07\\x0d\\x9b"},
    {"UTF-8 terminal", true, true, "\u2190]0;T\u2022\u266A\u00A2"},
    {"other terminal", true, false, "?]0;T???"},
};

bool holds_a_control_byte(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || byte == 0x9B) return true;
  }
  return false;
}

class OutsideTextMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("x.csv", "Tel,Name,Handle\r\n5550109876,Bo Tran,Kite\r\n");
  }
  MemoryFileSystem disk;
};

TEST_F(OutsideTextMessages, EveryQuotedArgumentIsShownSafely) {
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"an unknown option before the command", {"-" + kHostile, "check", "5550101234"}},
      {"an unknown option of a command", {"check", "-" + kHostile, "5550101234"}},
      {"an unknown command", {kHostile}},
      {"an option's unknown value", {"check", "--format", kHostile, "5550101234"}},
      {"--encoding's unknown value", {"--encoding=" + kHostile, "check", "5550101234"}},
      {"the list's path", {"--list", kHostile + "/DGLIST.DAT", "check", "5550101234"}},
      {"the ban file's path", {"--bans", kHostile, "unban", "555*"}},
      {"the file to import", {"import", kHostile + ".csv"}},
      {"a column's name", {"import", "--columns", "number=" + kHostile, "x.csv"}},
      {"a drop file's path", {"check", "--drop-file", kHostile}},
      {"a drop file's folder", {"add", "--drop-file", kHostile + "/DOOR.SYS"}},
  };
  for (const Form& form : kForms) {
    for (const auto& c : cases) {
      const auto run = run_cli(disk, c.args, [&](CliEnvironment& environment) {
        environment.err_is_terminal = form.terminal;
        environment.locale_utf8 = [utf8 = form.utf8] { return utf8; };
      });
      EXPECT_NE(run.status, 0) << c.what << ", " << form.name;
      EXPECT_NE(run.err.find(form.shown), std::string::npos) << c.what << ", " << form.name << ": " << run.err;
      EXPECT_FALSE(holds_a_control_byte(run.err)) << c.what << ", " << form.name << ": " << run.err;
    }
  }
}

// The locale is set up only for a message that needs it.
TEST_F(OutsideTextMessages, APrintableAsciiMessageOnATerminalNeverAsksTheLocale) {
  const auto run = run_cli(disk, {"check", "--format", "xml", "5550101234"}, [](CliEnvironment& environment) {
    environment.err_is_terminal = true;
    environment.locale_utf8 = [] {
      ADD_FAILURE() << "the locale was asked";
      return true;
    };
  });
  EXPECT_EQ(run.err, "dialguard: unknown value 'xml' for --format (tsv, csv or json)\nTry 'dialguard --help'.\n");
}

TEST(StandardErrorFilter, ACharacterSplitBetweenWritesIsShownWhole) {
  MemoryFileSystem disk;
  std::ostringstream out;
  std::ostringstream err;
  CliEnvironment environment{disk, out, err};
  {
    const StandardErrorFilter filter(environment);
    environment.err << "Zo\xc3";
    environment.err << "\xab\n";
    environment.err << "cut short: \xe2\x82";  // never finished: escaped at the end
  }
  EXPECT_EQ(err.str(), "Zo\u00EB\ncut short: \\xe2\\x82");
  environment.err << "\x1b";  // the stream's own buffer again
  EXPECT_EQ(err.str().back(), '\x1b');
}

}  // namespace
}  // namespace dg
