// Reading the caller's fields from the drop files BBSes write.
#include "bbs/drop_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bbs/drop_file_location.h"
#include "tests/fakes/memory_file_system.h"

namespace dg {
namespace {

// A drop file of count lines, "" on each but the given ones, ending each
// line with line_end.
std::string drop_file(const std::map<int, std::string>& lines, int count, const std::string& line_end = "\r\n") {
  // Lines count from 1, as in the layouts. A given line above count is left out without notice,
  // which is how a 40-line file can be made from the 52-line map below.
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    const auto found = lines.find(n);
    bytes += (found == lines.end() ? std::string() : found->second) + line_end;
  }
  return bytes;
}

// A 52-line DOOR.SYS as a BBS writes it for a new caller.
const std::map<int, std::string> kLongDoorSys = {
    {1, "COM0:"},        {4, "3"},   {10, "Jane Caller"}, {12, "555-010-1234"}, {13, "555-010-9999"},
    {14, "SECRET PASS"}, {19, "42"}, {21, "25"},          {36, "Ace"},          {52, "0"},
};

TEST(DropFile, LongDoorSysGivesEveryFieldWithItsLine) {
  const DropFile file = read_drop_file(DropFileKind::kDoorSys, drop_file(kLongDoorSys, 52));
  EXPECT_EQ(file.phone.text, "555-010-1234");
  EXPECT_EQ(file.phone.line, 12);
  EXPECT_EQ(file.real_name.text, "Jane Caller");
  EXPECT_EQ(file.real_name.line, 10);
  EXPECT_EQ(file.handle.text, "Ace");
  EXPECT_EQ(file.handle.line, 36);
  EXPECT_EQ(file.node.text, "3");
  EXPECT_EQ(file.seconds_left.value, 42 * 60);
  EXPECT_EQ(file.seconds_left.line, 19);
  EXPECT_EQ(file.screen_rows.value, 25);
}

TEST(DropFile, LineEndsOfEveryKindGiveTheSameFields) {
  std::string mixed;
  for (int n = 1; n <= 52; ++n) {
    const auto found = kLongDoorSys.find(n);
    // Odd lines end in LF and even ones in CR LF, so the reader cannot settle on one kind of line
    // end from the first line.
    mixed += (found == kLongDoorSys.end() ? std::string() : found->second) + (n % 2 ? "\n" : "\r\n");
  }
  std::string unended = drop_file(kLongDoorSys, 52, "\n");
  unended.pop_back();
  const std::string cases[] = {
      drop_file(kLongDoorSys, 52, "\n"),
      drop_file(kLongDoorSys, 52, "\r\n"),
      mixed,
      unended,                                       // no line end after line 52
      drop_file(kLongDoorSys, 52, "\r\n") + "\x1a",  // a DOS end-of-file byte
  };
  for (const std::string& bytes : cases) {
    const DropFile file = read_drop_file(DropFileKind::kDoorSys, bytes);
    EXPECT_EQ(file.phone.text, "555-010-1234");
    EXPECT_EQ(file.real_name.text, "Jane Caller");
    EXPECT_EQ(file.handle.text, "Ace") << "a line end miscounted drops the long form";
    EXPECT_EQ(file.screen_rows.value, 25);
  }
}

// The line given with the phone is the one the number came from. When neither line has a usable
// number it is 12, even though 13 was looked at too.
TEST(DropFile, PhoneIsLine12ElseLine13WhenItHoldsDigits) {
  struct Case {
    std::string line12;
    std::string line13;
    std::optional<std::string> phone;
    int line;
  } cases[] = {
      {"555-010-1234", "555-010-9999", "555-010-1234", 12},
      {"  (555) 010-1234 ", "", "(555) 010-1234", 12},  // blanks around it dropped
      {"", "555-010-9999", "555-010-9999", 13},
      {"123-456-7890", "555-010-9999", "555-010-9999", 13},  // the no-phone placeholder
      {"123-456-7890", "JANE CALLER", std::nullopt, 12},     // a BBS that writes the name on 13
      {"", "123-456-7890", std::nullopt, 12},
      {"none", "", std::nullopt, 12},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> lines = kLongDoorSys;
    lines[12] = c.line12;
    lines[13] = c.line13;
    const DropFile file = read_drop_file(DropFileKind::kDoorSys, drop_file(lines, 52));
    EXPECT_EQ(file.phone.text, c.phone) << c.line12 << " / " << c.line13;
    EXPECT_EQ(file.phone.line, c.line) << c.line12 << " / " << c.line13;
  }
}

TEST(DropFile, HandleIsTheRealNameOutsideTheLongFormOrWhenTheAliasIsBlank) {
  std::map<int, std::string> blank_alias = kLongDoorSys;
  // Two blanks, not an empty string: a line of blanks alone has to count as no alias.
  blank_alias[36] = "  ";
  const DropFile short_form = read_drop_file(DropFileKind::kDoorSys, drop_file(kLongDoorSys, 40));
  const DropFile no_alias = read_drop_file(DropFileKind::kDoorSys, drop_file(blank_alias, 52));
  for (const DropFile& file : {short_form, no_alias}) {
    EXPECT_EQ(file.handle.text, "Jane Caller");
    EXPECT_EQ(file.handle.line, 10);
  }
}

TEST(DropFile, PasswordIsInNoField) {
  const DropFile file = read_drop_file(DropFileKind::kDoorSys, drop_file(kLongDoorSys, 52));
  for (const DropField& field : {file.phone, file.real_name, file.handle, file.node}) {
    // A missing field is searched as empty text, so it passes here; only a field that holds the
    // password's first word fails.
    EXPECT_EQ(field.text.value_or("").find("SECRET"), std::string::npos);
    EXPECT_NE(field.line, 14);
  }
}

TEST(DropFile, NumbersThatAreNotCountsAreMissingAtTheirLine) {
  // Digits somewhere in the line are not enough: 12 minutes does not give 12, nor 1e3 give 1, and
  // a minus sign must stand once, right before the digits. The fourteen nines are beyond 32 bits
  // and come out missing, not cut to the largest value.
  for (const std::string text : {"", "abc", "--5", "- 5", "12 minutes", "99999999999999", "1e3"}) {
    std::map<int, std::string> lines = kLongDoorSys;
    lines[19] = text;
    lines[21] = text;
    const DropFile file = read_drop_file(DropFileKind::kDoorSys, drop_file(lines, 52));
    // Missing means an empty optional, which is not the same as 0: a 0 here would say that the
    // caller's time is used up.
    EXPECT_FALSE(file.seconds_left.value) << text;
    EXPECT_EQ(file.seconds_left.line, 19);
    EXPECT_FALSE(file.screen_rows.value) << text;
    EXPECT_EQ(file.screen_rows.line, 21);
  }
}

// Zero or fewer minutes left is no time left, never time without limit.
TEST(DropFile, MinutesAtOrBelowZeroLeaveNoTime) {
  // These are well-formed numbers, so they give a value, unlike the texts of the test above, and
  // anything below zero is raised to 0. An empty optional never equals 0, so the comparisons also
  // show that a value is there.
  for (const std::string text : {"0", "-5", "-0"}) {
    std::map<int, std::string> lines = kLongDoorSys;
    lines[19] = text;
    EXPECT_EQ(read_drop_file(DropFileKind::kDoorSys, drop_file(lines, 52)).seconds_left.value, 0) << text;
    EXPECT_EQ(read_drop_file(DropFileKind::kXtrnDat, drop_file({{9, text}}, 20)).seconds_left.value, 0) << text;
  }
  std::map<int, std::string> lines = kLongDoorSys;
  // The raising to 0 is for time alone: the same -5 as a number of screen rows is missing.
  lines[21] = "-5";
  EXPECT_FALSE(read_drop_file(DropFileKind::kDoorSys, drop_file(lines, 52)).screen_rows.value);
}

// Only the lines with a field are held, each up to 4096 bytes; reading
// stops after the layout's last line, so nothing past it matters.
TEST(DropFile, OnlyTheFieldsLinesAreReadAndEachHasALimit) {
  std::map<int, std::string> lines = kLongDoorSys;
  lines[11] = std::string(3 << 20, 'x');  // the caller's location, unread
  lines[10] = std::string(kLongestDropLine, 'n');
  lines[36] = std::string(kLongestDropLine + 1, 'a');
  std::string bytes = drop_file(lines, 52) + std::string(1 << 20, '\xff') + "\n";
  const DropFile file = read_drop_file(DropFileKind::kDoorSys, bytes);
  EXPECT_EQ(file.phone.text, "555-010-1234");
  EXPECT_EQ(file.real_name.text->size(), kLongestDropLine);
  EXPECT_EQ(file.handle.text, file.real_name.text) << "an alias too long to be one is no alias";
  lines[12] = std::string(kLongestDropLine + 1, '5');
  lines[13] = "";
  const DropFile long_phone = read_drop_file(DropFileKind::kDoorSys, drop_file(lines, 52));
  EXPECT_FALSE(long_phone.phone.text);
  EXPECT_TRUE(long_phone.phone.too_long);
  EXPECT_EQ(long_phone.phone.line, 12);

  DropFileReader reader(DropFileKind::kXtrnDat);
  EXPECT_TRUE(reader.take(drop_file({{1, "Jane"}}, 17, "\n")));
  EXPECT_FALSE(reader.take("555.010.1234\n")) << "line 18 is XTRN.DAT's last field";
  EXPECT_EQ(reader.finish().phone.text, "555.010.1234");
}

// A phone line holds a number as a BBS writes one: digits and dialling
// punctuation, nothing else.
TEST(DropFile, APhoneLineHoldsDigitsAndPunctuationAlone) {
  const struct {
    const char* home;
    const char* data;
    const char* phone;  // nullptr: none
    int line;
  } cases[] = {
      {"555-010-1234", "", "555-010-1234", 12},
      {"(555) 010.1234", "", "(555) 010.1234", 12},
      {"+1 555 010 1234", "", "+1 555 010 1234", 12},
      {"no phone", "555-010-9999", "555-010-9999", 13},
      {"", "JANE CALLER", nullptr, 12},
      {"", "Agent 007", nullptr, 12},
      {"555-010-1234 x12", "", nullptr, 12},
      {"123-456-7890", "123-456-7890", nullptr, 12},
  };
  for (const auto& c : cases) {
    std::map<int, std::string> lines = kLongDoorSys;
    lines[12] = c.home;
    lines[13] = c.data;
    const DropFile file = read_drop_file(DropFileKind::kDoorSys, drop_file(lines, 52));
    // The null pointer needs its own branch: an empty optional equals no value, and a string must
    // not be compared with a null pointer.
    if (c.phone == nullptr) {
      EXPECT_FALSE(file.phone.text) << c.home << " / " << c.data;
    } else {
      EXPECT_EQ(file.phone.text, c.phone);
    }
    EXPECT_EQ(file.phone.line, c.line) << c.home << " / " << c.data;
  }
}

// DOOR32.SYS as Mystic, Synchronet, ENiGMA and WWIV write it; WWIV puts
// seconds on line 9, where the others put minutes.
TEST(DropFile, Door32SysGivesCommTypeHandleNamesTimeEmulationAndNode) {
  const std::string mystic =
      "2\r\n7\r\n38400\r\nMystic 1.12\r\n14\r\nJane Caller\r\nAce\r\n20\r\n58\r\n1\r\n3\r\n";
  const DropFile file = read_drop_file(DropFileKind::kDoor32Sys, mystic);
  EXPECT_EQ(file.comm_type.value, 2);
  EXPECT_EQ(file.comm_handle.value, 7);
  EXPECT_EQ(file.bbs_name.text, "Mystic 1.12");
  EXPECT_EQ(file.real_name.text, "Jane Caller");
  EXPECT_EQ(file.handle.text, "Ace");
  EXPECT_EQ(file.seconds_left.value, 58 * 60);
  EXPECT_EQ(file.emulation.value, 1);
  EXPECT_EQ(file.node.text, "3");
  // No line of this layout gives a phone or a number of rows, so both stay missing although the
  // struct has them.
  EXPECT_FALSE(file.phone.text);
  EXPECT_FALSE(file.screen_rows.value);

  const std::string enigma = "2\r\n-1\r\n115200\r\nOur Board\r\n1\r\nJane\r\n\r\n10\r\n546\r\n1\r\n2\r\n";
  const DropFile stdio = read_drop_file(DropFileKind::kDoor32Sys, enigma);
  // A negative comm handle is kept as it stands, neither missing like negative rows nor raised to
  // 0 like negative time.
  EXPECT_EQ(stdio.comm_handle.value, -1);
  EXPECT_EQ(stdio.handle.text, "Jane") << "no alias: the real name stands in";
  EXPECT_EQ(stdio.handle.line, 6);

  const std::string wwiv = "0\n0\n0\nWWIV 5.9.0.3942\n1\nJane Caller\nACE\n100\n3540\n1\n1\n";
  EXPECT_EQ(read_drop_file(DropFileKind::kDoor32Sys, wwiv).seconds_left.value, 3540);
  // This name only begins with the same four letters, so its 59 is minutes and gives 3540 seconds;
  // matching the bare prefix would give 59.
  const std::string wwiv_like = "0\n0\n0\nWWIVNET Hub 2\n1\nJane\nACE\n100\n59\n1\n1\n";
  EXPECT_EQ(read_drop_file(DropFileKind::kDoor32Sys, wwiv_like).seconds_left.value, 59 * 60);
}

TEST(DropFile, EmptyOrShortFileHasEveryFieldMissingAtItsLine) {
  for (const std::string bytes : {"", "\r\n\r\n", "COM1:\r\n38400\r\n"}) {
    const DropFile file = read_drop_file(DropFileKind::kDoorSys, bytes);
    EXPECT_FALSE(file.phone.text);
    // A missing field still names the line where the layout has it, even when the file ends before
    // that line.
    EXPECT_EQ(file.phone.line, 12);
    EXPECT_FALSE(file.real_name.text);
    EXPECT_EQ(file.real_name.line, 10);
    EXPECT_FALSE(file.node.text);
    EXPECT_FALSE(file.seconds_left.value);
  }
}

TEST(DropFile, XtrnDatGivesNameNodeSecondsRowsAndPhone) {
  const std::map<int, std::string> lines = {{1, "Jane Caller"}, {2, "Our Board"}, {8, "2"},
                                            {9, "1800"},        {11, "24"},       {18, "555.010.1234"}};
  const DropFile file = read_drop_file(DropFileKind::kXtrnDat, drop_file(lines, 30, "\n"));
  EXPECT_EQ(file.phone.text, "555.010.1234");
  EXPECT_EQ(file.phone.line, 18);
  EXPECT_EQ(file.real_name.text, "Jane Caller");
  EXPECT_EQ(file.handle.text, "Jane Caller");
  EXPECT_EQ(file.node.text, "2");
  EXPECT_EQ(file.seconds_left.value, 1800);
  EXPECT_EQ(file.screen_rows.value, 24);

  const DropFile no_phone = read_drop_file(DropFileKind::kXtrnDat, drop_file({{1, "Jane"}}, 30, "\n"));
  EXPECT_FALSE(no_phone.phone.text);
  EXPECT_EQ(no_phone.phone.line, 18);
}

TEST(DropFile, KindComesFromTheFileNameInAnyCase) {
  EXPECT_EQ(drop_file_kind("DOOR.SYS"), DropFileKind::kDoorSys);
  EXPECT_EQ(drop_file_kind("/sbbs/node1/door.sys"), DropFileKind::kDoorSys);
  EXPECT_EQ(drop_file_kind("node3/Xtrn.Dat"), DropFileKind::kXtrnDat);
  EXPECT_EQ(drop_file_kind("door32.sys"), DropFileKind::kDoor32Sys);
  EXPECT_EQ(drop_file_kind("DORINFO1.DEF"), std::nullopt);
  // Only the part after the last slash is looked at, and here it is empty. The .bak case shows
  // that this part must match as a whole, not just at its start.
  EXPECT_EQ(drop_file_kind("door.sys/"), std::nullopt);
  EXPECT_EQ(drop_file_kind("DOOR.SYS.bak"), std::nullopt);
}

TEST(DropFileLocation, FileIsFoundByItsNameInAnyCase) {
  testing::MemoryFileSystem files;
  // Stored in small letters and asked for in capitals, inside a directory; the second file is the
  // other way round and has no directory.
  files.set_file("node1/door.sys", drop_file(kLongDoorSys, 52));
  EXPECT_EQ(load_drop_file(files, "node1/DOOR.SYS", DropFileKind::kDoorSys).handle.text, "Ace");
  files.set_file("XTRN.DAT", drop_file({{18, "5550101234"}}, 20, "\n"));
  EXPECT_EQ(load_drop_file(files, "xtrn.dat", DropFileKind::kXtrnDat).phone.text, "5550101234");
}

TEST(DropFileLocation, MissingFileRaises53WithThePath) {
  testing::MemoryFileSystem files;
  // Caught by hand because the error's number and context are checked, not just its type. FAIL()
  // returns from the test, so a load that raises nothing cannot pass unnoticed.
  try {
    load_drop_file(files, "node1/DOOR.SYS", DropFileKind::kDoorSys);
    FAIL() << "no error raised";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), 53);
    EXPECT_EQ(error.context(), "node1/DOOR.SYS");
  }
}

}  // namespace
}  // namespace dg
