// dialguard add: the bytes appended, the duplicate refusal under one lock,
// the length and byte rules, and that a failed add writes nothing.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// Runs the add command through run_cli against an in-memory disk and compares the exit status, the
// error text and the exact bytes left in the list. SetUp seeds a fresh disk for each test, but
// within a test every run sees what the earlier ones wrote, so the order of runs matters where
// duplicates are tested. The statuses keep two outcomes apart: 1 for a number already listed, 2
// for an add that could not be done. After a refusal or failure the list is compared whole, so
// even one stray byte fails the test.
class AddTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.set_file("DGLIST.DAT", kAnnLines); }
  MemoryFileSystem disk;
};

TEST_F(AddTest, AppendsTheRecordAsTheFullScreenAddDoesAndSyncsIt) {
  auto run = run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
  // Comparing with the synced copy catches an add that writes the right bytes but reports success
  // before they are flushed.
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), disk.file("DGLIST.DAT"));
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

// The name and handle differ from Ann Lee's record, so the refusal rests on the number alone. With
// --force the new record goes after the old one and does not replace it.
TEST_F(AddTest, NumberOnTheListIsRefusedWithStatus1UnlessForced) {
  auto refused = run_cli(disk, {"add", "5550101234", "Di Shaw", "Wren"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "dialguard: 5550101234 is already on the list (Ann Lee, Quill); add --force adds it anyway\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);

  auto forced = run_cli(disk, {"add", "--force", "5550101234", "Di Shaw", "Wren"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550101234", "Di Shaw", "Wren"));
}

TEST_F(AddTest, DuplicateTestIsTheExactMatchRule) {
  // Other letter case or punctuation is another number, as in the full-screen Add.
  disk.set_file("DGLIST.DAT", stored("ABC-010-12", "Ann Lee", "Quill"));
  EXPECT_EQ(run_cli(disk, {"add", "abc-010-12", "Bo Tran", "Kite"}).status, 0);
  // Also ten characters, so the length rule lets it through. It shares the digits 01012 with the
  // stored number, yet counts as a different one because the hyphens are part of the text.
  EXPECT_EQ(run_cli(disk, {"add", "ABC0101200", "Bo Tran", "Kite"}).status, 0);
  EXPECT_EQ(run_cli(disk, {"add", "ABC-010-12", "Bo Tran", "Kite"}).status, 1);
}

TEST_F(AddTest, ScanAndAppendShareOneExclusiveLock) {
  // One lock for the whole add: the refills of the scan and the write of the
  // record take none of their own, so no other process can add between.
  disk.set_file("DGLIST.DAT", kAnnLines + kAnnLines + kAnnLines);
  disk.cap_reads(7);  // many refills
  // Only the difference is tested, so locks counted before the run do not matter. The ASSERT on
  // the status keeps a failed add from being judged by its lock count.
  const int locks_before = disk.calls(FileOperation::kLock);
  ASSERT_EQ(run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"}).status, 0);
  EXPECT_EQ(disk.calls(FileOperation::kLock) - locks_before, 1);
}

TEST_F(AddTest, ListLockedByAnotherProcessAppendsNothing) {
  auto other_process = disk.open_for_reading("DGLIST.DAT");
  // A shared lock is enough to block the add, which needs an exclusive one. The handle has to stay
  // open through the loop, since it holds the lock.
  ASSERT_TRUE(other_process->try_lock(LockMode::kShared));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "5550109876", "Bo Tran", "Kite"},
        std::vector<std::string>{"add", "--force", "5550109876", "Bo Tran", "Kite"}}) {
    // A wait limit of zero makes the add give up at once, and the message reports that limit as 0
    // seconds.
    auto run = run_cli(disk, args, std::chrono::milliseconds(0));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "dialguard: DGLIST.DAT: Device Timeout (error 24): another process kept the list locked for 0 "
              "seconds\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  }
}

TEST_F(AddTest, MissingListIsNotCreated) {
  MemoryFileSystem empty_disk;
  // Both forms are tried because --force adds without the duplicate refusal, and neither may
  // create the list as a side effect of opening it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "5550109876", "Bo Tran", "Kite"},
        std::vector<std::string>{"add", "--force", "5550109876", "Bo Tran", "Kite"}}) {
    auto run = run_cli(empty_disk, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: File Not Found (error 53)\n");
    EXPECT_TRUE(empty_disk.paths().empty());
  }
}

TEST_F(AddTest, TextsTheListCannotHoldAreRefusedAndNothingIsWritten) {
  struct Case {
    // The message is only the part after "dialguard: add: ". Each case has one faulty field, and
    // where that field holds two bad characters, as with U+001B and then U+0007, the first is the
    // one reported.
    std::string number, real_name, handle, message;
  } cases[] = {
      {"555010987", "Bo Tran", "Kite", "the number must be 10 characters, not 9"},
      {"55501098765", "Bo Tran", "Kite", "the number must be 10 characters, not 11"},
      {"", "Bo Tran", "Kite", "the number must be 10 characters, not 0"},
      // control characters, which the full-screen entry drops, could drive a terminal
      {"5550109876", "Bo\nTran", "Kite", "the real name holds a control character (U+000A)"},
      {"5550109876", "Bo Tran", "Ki\rte", "the handle holds a control character (U+000D)"},
      {"5550109876", "Bo Tran", "Kite\x1a", "the handle holds a control character (U+001A)"},
      {"5550109876", "Bo\x1b]0;owned\x07", "Kite", "the real name holds a control character (U+001B)"},
      {"5550109876", "Bo Tran", "Tab\there", "the handle holds a control character (U+0009)"},
      {"5550109876", "Bo Tran", "Del\x7f", "the handle holds a control character (U+007F)"},
      {"5550109876", "Bo \u009b2J", "Kite", "the real name holds a control character (U+009B)"},  // C1 CSI
      // outside UTF-8 and the code page
      {"5550109876",
       "Zo\xeb"
       "e",
       "Kite", "the real name holds a byte (0xEB) that is not UTF-8 text"},
      {"5550109876", "Ha\u0161ek", "Kite",
       "the real name holds '\u0161' (U+0161), which code page 437 does not have"},
      // the code page's pictures of the bytes a field cannot hold
      {"5550109876", "A \u2192 B", "Kite",
       "the real name holds '\u2192' (U+2192), the code page's picture of "
       "Ctrl-Z, which a field of the list cannot hold"},
      {"5550109876", "Bo Tran", "\u25d9",
       "the handle holds '\u25d9' (U+25D9), the code page's picture of a line "
       "end, which a field of the list cannot hold"},
      // line entry takes at most 255 characters
      {"5550109876", std::string(256, 'x'), "Kite", "the real name is longer than 255 characters"},
  };
  for (const Case& c : cases) {
    auto run = run_cli(disk, {"add", c.number, c.real_name, c.handle});
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, "dialguard: add: " + c.message + "\n");
    // The list is not reset between cases, so a record let in by one case would also fail those
    // after it.
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  }
}

TEST_F(AddTest, AwkwardTextsAreStoredAsTheFullScreenAddStoresThem) {
  struct Case {
    // An empty warning means the text can be read back as given. Otherwise the add still succeeds
    // with status 0, and the warning quotes the nearest text that was stored.
    std::string real_name, handle, stored_name, stored_handle, warning;
  } cases[] = {
      // quoted so that the reading rules give them back
      {"Lee, Ann", " Quill", "\"Lee, Ann\"", "\" Quill\"", ""},
      {"\"Ace\" Lee", "Tab", "'Ace' Lee", "Tab",
       "dialguard: warning: the list cannot hold the real name exactly as given; stored the real name as ''Ace' "
       "Lee'\n"},
      // 255 characters is one too many for the reading rules
      {"Ann", std::string(255, 'h'), "Ann", std::string(254, 'h'),
       "dialguard: warning: the list cannot hold the handle exactly as given; stored the handle as '" +
           std::string(254, 'h') + "'\n"},
      {"\"A\"", "\"B\"", "'A'", "'B'",
       "dialguard: warning: the list cannot hold the real name and the handle exactly as given; stored the real "
       "name as ''A'' and the handle as ''B''\n"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    // Every case adds the same number, so without emptying the list the second one would be
    // refused as a duplicate.
    disk.set_file("DGLIST.DAT", "");
    auto run = run_cli(disk, {"add", "5550109876", c.real_name, c.handle});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.warning);
    EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550109876", c.stored_name, c.stored_handle));
  }
}

TEST_F(AddTest, FailedWriteLeavesTheListAsItWas) {
  // The write stops after 14 bytes: ten digits, CR and LF make 12, and the last two are the "Bo"
  // of the name.
  disk.fail_call(FileOperation::kWrite, 1, 61, 14);  // in the real name's line
  auto run = run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: Disk Full (error 61)\n");
  // The 14 bytes that did get written have to be taken back, or the list would end in a record cut
  // short.
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

// A number that is stored as its nearest text ('555010123 for
// "555010123) is compared in that form: caught as a duplicate, and found.
TEST_F(AddTest, ANumberStoredAsItsNearestTextIsCaughtAndFound) {
  // The leading quote counts towards the length: one quote and nine digits make the required ten
  // characters.
  EXPECT_EQ(run_cli(disk, {"add", "\"555010123", "Di Wren", "Finch"}).status, 0);
  // Comparing the typed text would miss the stored one, which begins with an apostrophe, and would
  // add the record a second time.
  auto again = run_cli(disk, {"add", "\"555010123", "Di Wren", "Finch"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("'555010123", "Di Wren", "Finch"));
  auto check = run_cli(disk, {"check", "\"555010123"});
  EXPECT_EQ(check.status, 0);
}

TEST_F(AddTest, DigitsStoreTheTenDigitsOfAPunctuatedNumberElseNothing) {
  auto added = run_cli(disk, {"add", "--digits", "(555) 010-9876", "Bo Tran", "Kite"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
  // The duplicate test sees the stored digits.
  EXPECT_EQ(run_cli(disk, {"add", "--digits", "555.010.1234", "Di Shaw", "Wren"}).status, 1);
  // These hold nine, eleven and zero digits. A leading 1 is not dropped to make ten, and a short
  // number is not padded.
  for (const std::string number : {"555-010-987", "1-555-010-9876", "no digits"}) {
    auto refused = run_cli(disk, {"add", "--digits", number, "Di Shaw", "Wren"});
    EXPECT_EQ(refused.status, 2) << number;
    EXPECT_NE(refused.err.find("; nothing was stored"), std::string::npos) << refused.err;
  }
  // The duplicate and the three refusals left nothing behind; only the first add shows.
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// Without a UTF-8 locale (a BBS event usually has none), an argument that
// is well-formed UTF-8 is read as UTF-8 all the same; other bytes are the
// list's own, as ever; --encoding decides when given.
TEST(AddWithoutALocale, WellFormedUtf8ArgumentsAreReadAsUtf8) {
  const struct {
    std::vector<std::string> args;
    std::string stored_name;
  } cases[] = {
      {{"add", "5550109876", "Jos\u00e9 X", "jx"}, "Jos\x82 X"},                     // 'é' is 0x82 in the list
      {{"add", "5550109876", "Jos\x82 X", "jx"}, "Jos\x82 X"},                       // the list's byte as it is
      {{"--encoding", "cp437", "add", "5550109876", "\xc3\xa9", "jx"}, "\xc3\xa9"},  // bytes, as asked
  };
  for (const auto& c : cases) {
    testing::MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", "");
    auto run = testing::run_cli(
        disk, c.args, [](CliEnvironment& environment) { environment.locale_utf8 = [] { return false; }; });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(disk.file("DGLIST.DAT"), testing::stored("5550109876", c.stored_name, "jx")) << c.args[0];
  }
  // A record mixing UTF-8 and other bytes is read in the locale's way.
  testing::MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", "");
  auto mixed = testing::run_cli(disk, {"add", "5550109876", "Jos\u00e9", "\x82"}, [](CliEnvironment& environment) {
    environment.locale_utf8 = [] { return false; };
  });
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), testing::stored("5550109876", "Jos\xc3\xa9", "\x82"));
}

}  // namespace
}  // namespace dg
