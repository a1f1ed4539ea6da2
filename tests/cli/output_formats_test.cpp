// What the command line writes from the list: --format tsv|csv|json, the
// list's code page as UTF-8 (or as it stands), the screen's glyphs on a
// terminal whatever --encoding says, and the list DIALGUARD_LIST names.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// A name from a DOS list (e-diaeresis 0x89), and one edited by other means
// to retitle the terminal.
const std::string kZoeLines = stored("5550101234", "Zo\x89 \"Z\" Lee", "Quill\\");
const std::string kEscLines = stored("5550109876", "Bo\x1b]0;owned\x07", "Kite");

class OutputFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.set_file("DGLIST.DAT", kZoeLines + kEscLines + kZoeLines); }
  MemoryFileSystem disk;
};

TEST_F(OutputFormatsTest, EachFormatWritesOneRecordALine) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"check", "5550101234"},
       "5550101234\tZo\u00eb \"Z\" Lee\tQuill\\\n5550101234\tZo\u00eb \"Z\" Lee\tQuill\\\n"},
      {{"check", "--format", "csv", "5550109876"},
       "number,real_name,handle\r\n5550109876,Bo\u2190]0;owned\u2022,Kite\r\n"},
      {{"check", "--format=json", "5550109876"},
       "{\"number\":\"5550109876\",\"real_name\":\"Bo\u2190]0;owned\u2022\",\"handle\":\"Kite\"}\n"},
      {{"dupes", "--format", "json"},
       "{\"number\":\"5550101234\",\"real_name\":\"Zo\u00eb \\\"Z\\\" Lee\",\"handle\":\"Quill\\\\\"}\n"
       "{\"number\":\"5550101234\",\"real_name\":\"Zo\u00eb \\\"Z\\\" Lee\",\"handle\":\"Quill\\\\\"}\n"},
      {{"dupes", "--format", "csv"},
       "number,real_name,handle\r\n5550101234,\"Zo\u00eb \"\"Z\"\" Lee\",Quill\\\r\n"
       "5550101234,\"Zo\u00eb \"\"Z\"\" Lee\",Quill\\\r\n"},
      {{"export", "--format", "json"},
       "{\"number\":\"5550101234\",\"real_name\":\"Zo\u00eb \\\"Z\\\" Lee\",\"handle\":\"Quill\\\\\"}\n"
       "{\"number\":\"5550109876\",\"real_name\":\"Bo\u2190]0;owned\u2022\",\"handle\":\"Kite\"}\n"
       "{\"number\":\"5550101234\",\"real_name\":\"Zo\u00eb \\\"Z\\\" Lee\",\"handle\":\"Quill\\\\\"}\n"},
      // JSON is UTF-8 even where the rest keeps the bytes
      {{"check", "--encoding", "cp437", "--format", "json", "5550109876"},
       "{\"number\":\"5550109876\",\"real_name\":\"Bo\u2190]0;owned\u2022\",\"handle\":\"Kite\"}\n"},
      {{"--encoding", "cp437", "check", "5550109876"}, "5550109876\tBo\x1b]0;owned\x07\tKite\n"},
  };
  for (const Case& c : cases) {
    auto run = run_cli(disk, c.args);
    EXPECT_EQ(run.status, c.args[0] == "dupes" ? 1 : 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
  }
}

TEST_F(OutputFormatsTest, ATerminalGetsTheScreensGlyphsWhateverTheEncoding) {
  auto on_terminal = [](bool utf8) {
    return [utf8](CliEnvironment& environment) {
      environment.out_is_terminal = true;
      environment.err_is_terminal = true;
      environment.locale_utf8 = [utf8] { return utf8; };
    };
  };
  EXPECT_EQ(run_cli(disk, {"--encoding", "cp437", "check", "5550109876"}, on_terminal(true)).out,
            "5550109876\tBo\u2190]0;owned\u2022\tKite\n");
  EXPECT_EQ(run_cli(disk, {"check", "5550109876"}, on_terminal(false)).out, "5550109876\tBo?]0;owned?\tKite\n");
  EXPECT_EQ(run_cli(disk, {"export", "--format", "json"}, on_terminal(false)).out.find('\x1b'), std::string::npos);
  // A message that quotes a record goes through the glyphs too.
  auto refused = run_cli(disk, {"add", "5550109876", "Bo", "Kite"}, on_terminal(true));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err,
      "dialguard: 5550109876 is already on the list (Bo\u2190]0;owned\u2022, Kite); add --force adds it anyway\n");
  // A ban file edited by other means, quoted in the refusal, too.
  disk.set_file("DGBANS.DAT", "900^\tpremium\x1b[2J\r\n");
  auto banned = run_cli(disk, {"add", "9005550000", "Cy", "Owl"}, on_terminal(true));
  EXPECT_NE(banned.err.find("(900^): premium\u2190[2J"), std::string::npos) << banned.err;
  EXPECT_EQ(banned.err.find('\x1b'), std::string::npos);
  // In a pipe, a message escapes them whatever the encoding says.
  auto piped = run_cli(disk, {"--encoding", "cp437", "add", "5550109876", "Bo", "Kite"});
  EXPECT_EQ(
      piped.err,
      "dialguard: 5550109876 is already on the list (Bo\\x1b]0;owned\\x07, Kite); add --force adds it anyway\n");
}

// Asking sets the locale up, which costs a check more than the rest of its
// start: a run whose text is all printable ASCII never asks.
TEST_F(OutputFormatsTest, TheLocaleIsAskedOnlyForTextThatNeedsIt) {
  const struct {
    std::vector<std::string> args;
    bool on_terminal;
    bool asks;
  } cases[] = {
      {{"--version"}, false, false},
      {{"check", "5559990000"}, false, false},  // nobody has it: nothing is written
      {{"check", "-q", "5550109876"}, false, false},
      {{"--encoding", "utf8", "check", "5550109876"}, false, false},  // a pipe's form is the encoding's
      {{"check", "5550109876"}, false, true},                         // the encoding is the locale's
      {{"--encoding", "utf8", "check", "5550109876"}, true, true},    // a terminal's form is the locale's
      {{"check", "555010987\xc3\xab"}, false, false},  // well-formed UTF-8 is UTF-8 whatever the locale
      {{"check", "555010987\xeb"}, false, true},       // other bytes are read in the locale's encoding
      {{"check", "9005550000"}, false, false},
  };
  disk.set_file("DGBANS.DAT", "800^\tpremium\r\n");
  for (const auto& c : cases) {
    int asked = 0;
    run_cli(disk, c.args, [&](CliEnvironment& environment) {
      environment.out_is_terminal = c.on_terminal;
      environment.locale_utf8 = [&asked] { return ++asked > 0; };
    });
    EXPECT_EQ(asked > 0, c.asks) << c.args.back() << (c.on_terminal ? " on a terminal" : "");
  }
  // A ban's message quotes the number as a record is quoted.
  int asked = 0;
  disk.set_file("DGBANS.DAT", "900^\tpremium\r\n");
  const auto banned = run_cli(disk, {"check", "9005550000"}, [&](CliEnvironment& environment) {
    environment.locale_utf8 = [&asked] { return ++asked > 0; };
  });
  EXPECT_EQ(banned.status, 3);
  EXPECT_GT(asked, 0);
}

TEST_F(OutputFormatsTest, OutsideAUtf8LocaleTextOutsideIsTheListsBytes) {
  auto c_locale = [](CliEnvironment& environment) { environment.locale_utf8 = [] { return false; }; };
  EXPECT_EQ(run_cli(disk, {"check", "5550101234"}, c_locale).out,
            "5550101234\tZo\x89 \"Z\" Lee\tQuill\\\n5550101234\tZo\x89 \"Z\" Lee\tQuill\\\n");
  EXPECT_EQ(run_cli(disk, {"--encoding", "utf8", "check", "-q", "5550101234"}, c_locale).status, 0);
  EXPECT_EQ(run_cli(disk, {"add", "--force", "5550100000", "Zo\x89", "Kite"}, c_locale).status, 0);
  EXPECT_EQ(run_cli(disk, {"check", "5550100000"}).out, "5550100000\tZo\u00eb\tKite\n");
}

TEST_F(OutputFormatsTest, TypedTextIsLookedForInTheListsCodePage) {
  EXPECT_EQ(run_cli(disk, {"add", "--force", "555010\u00e9\u00e9\u00e9\u00e9", "Zo\u00eb", "Kite"}).status, 0);
  EXPECT_EQ(run_cli(disk, {"check", "555010\u00e9\u00e9\u00e9\u00e9"}).out,
            "555010\u00e9\u00e9\u00e9\u00e9\tZo\u00eb\tKite\n");
  EXPECT_EQ(disk.file("DGLIST.DAT").substr(disk.file("DGLIST.DAT").size() - 23),
            "555010\x82\x82\x82\x82\r\nZo\x89\r\nKite\r\n");
}

TEST_F(OutputFormatsTest, DialguardListNamesTheListAfterTheListOption) {
  disk.set_file("nodes/all.dat", kEscLines);
  auto from = [](const std::string& list) {
    return [list](CliEnvironment& environment) { environment.list_from_environment = list; };
  };
  EXPECT_EQ(run_cli(disk, {"check", "-q", "5550109876"}, from("nodes/all.dat")).status, 0);
  EXPECT_EQ(run_cli(disk, {"check", "-q", "5550101234"}, from("nodes/all.dat")).status, 1);
  // --list first; an empty variable is no list at all
  EXPECT_EQ(run_cli(disk, {"--list", "DGLIST.DAT", "check", "-q", "5550101234"}, from("nodes/all.dat")).status, 0);
  EXPECT_EQ(run_cli(disk, {"check", "-q", "5550101234"}, from("")).status, 0);
  auto missing = run_cli(disk, {"check", "5550101234"}, from("nodes/none.dat"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "dialguard: nodes/none.dat: File Not Found (error 53)\n");
}

}  // namespace
}  // namespace dg
