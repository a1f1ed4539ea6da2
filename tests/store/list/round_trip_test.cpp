// Every text that line entry can produce, written by append_record and
// read back: exactly as typed where the list can hold it, else the nearest
// text that reads back, and never disturbing the records after it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/list/phone_list.h"
#include "store/list/stored_form.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/scripted_steps.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::ScriptedSteps;

struct StoredFormCase {
  const char* name;
  std::string typed;
  std::string stored;
  std::string read_back;
};

const StoredFormCase kStoredFormCases[] = {
    // Plain text, trailing blanks and a quote inside are written as typed.
    {"plain", "Ann Lee", "Ann Lee", "Ann Lee"},
    {"trailing blanks", "Ann  ", "Ann  ", "Ann  "},
    {"quote inside", "Bo \"Kite\" Tran", "Bo \"Kite\" Tran", "Bo \"Kite\" Tran"},
    {"empty", "", "", ""},
    // A comma, a leading blank or a leading quote: quoted, exact.
    {"comma", "Lee, Ann", "\"Lee, Ann\"", "Lee, Ann"},
    {"comma alone", ",", "\",\"", ","},
    {"leading blank", " Ann", "\" Ann\"", " Ann"},
    {"blanks only", "   ", "\"   \"", "   "},
    // Quoted and holding quotes: each quote becomes ' (nearest readable),
    // and the quotes go when nothing else needs them.
    {"leading quote", "\"Ace\"", "'Ace'", "'Ace'"},
    {"quote alone", "\"", "'", "'"},
    {"comma and quotes", "Lee, \"Ann\"", "\"Lee, 'Ann'\"", "Lee, 'Ann'"},
    // 255 characters: the first 254, then the rules above.
    {"255 characters", std::string(255, 'x'), std::string(254, 'x'), std::string(254, 'x')},
    {"255 with a comma", std::string(254, 'x') + ",", std::string(254, 'x'), std::string(254, 'x')},
    {"255 with a leading blank", " " + std::string(254, 'x'), "\" " + std::string(253, 'x') + "\"",
     " " + std::string(253, 'x')},
    // The number gets the same treatment.
    {"number with a leading blank", " 555010123", "\" 555010123\"", " 555010123"},
    {"number with a leading quote", "\"555010123", "'555010123", "'555010123"},
};

TEST(StoredForm, AwkwardTextsAreStoredSoThatTheyReadBack) {
  MemoryFileSystem disk;
  PhoneList list(disk);
  ScriptedSteps steps;
  for (const StoredFormCase& row : kStoredFormCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(stored_form(row.typed), row.stored);
    EXPECT_EQ(read_back_form(row.typed), row.read_back);  // what a typed number is compared in
    disk.set_file("DGLIST.DAT", "");
    list.append_record(PhoneRecord{row.typed, row.typed, "end"}, steps);
    EXPECT_EQ(disk.file("DGLIST.DAT"), row.stored + "\r\n" + row.stored + "\r\nend\r\n");
    list.open_list_for_reading();
    EXPECT_EQ(list.read_record(steps), (PhoneRecord{row.read_back, row.read_back, "end"}));
    EXPECT_TRUE(list.list_at_end());
    list.close_list();
  }
}

// What reading gives back for a typed text, as promised: the text itself
// when the list can carry it back, else with quotes made ' and a
// 255-character text cut to 254.
std::string promised_read_back(std::string text) {
  if (text.size() == 255) text.pop_back();
  const bool quoted = text.find(',') != std::string::npos || (!text.empty() && (text[0] == ' ' || text[0] == '"'));
  if (quoted) {
    for (char& c : text) {
      if (c == '"') c = '\'';
    }
  }
  return text;
}

// Printable ASCII with commas, quotes and blanks much more common than in
// real names, and lengths crowding the ends of 0 to 255.
class TypedTexts {
 public:
  std::string next(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += next_character();
    return text;
  }
  std::string next() {
    static constexpr std::size_t kEdgeLengths[] = {0, 1, 2, 253, 254, 255};
    const unsigned pick = random_() % 4;
    return next(pick == 0 ? kEdgeLengths[random_() % 6] : random_() % 256);
  }

 private:
  char next_character() {
    static constexpr char kAwkward[] = {',', '"', ' '};
    const unsigned pick = random_() % 8;
    if (pick < 3) return kAwkward[pick];
    return static_cast<char>(0x20 + random_() % 95);
  }
  std::mt19937 random_{20240229};  // fixed: every run checks the same texts
};

TEST(RoundTrip, EveryTypedTextReadsBackAsPromised) {
  MemoryFileSystem disk;
  disk.cap_reads(997);  // records meet the refills at ever-changing places
  PhoneList list(disk);
  ScriptedSteps steps;
  TypedTexts texts;
  std::vector<PhoneRecord> typed;
  for (int i = 0; i < 3000; ++i) {
    typed.push_back(PhoneRecord{texts.next(10), texts.next(), texts.next()});
    list.append_record(typed.back(), steps);
  }
  list.open_list_for_reading();
  PhoneRecord record;
  for (const PhoneRecord& entry : typed) {
    ASSERT_FALSE(list.list_at_end());
    list.read_record(record, steps);
    const PhoneRecord promised{promised_read_back(entry.number), promised_read_back(entry.real_name),
                               promised_read_back(entry.handle)};
    ASSERT_EQ(record, promised) << "typed: " << ::testing::PrintToString(entry.real_name);
  }
  EXPECT_TRUE(list.list_at_end());
}

// Texts the reading rules carry back unchanged are written as typed.
TEST(RoundTrip, TextsTheListCanHoldAreWrittenAsTyped) {
  TypedTexts texts;
  for (int i = 0; i < 2000; ++i) {
    const std::string text = texts.next();
    const bool holds = text.size() < 255 && text.find(',') == std::string::npos &&
                       (text.empty() || (text[0] != ' ' && text[0] != '"'));
    if (holds) {
      EXPECT_EQ(stored_form(text), text);
    }
  }
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// stored_as_typed answers for each awkward text whether it reads back
// exactly as typed.
TEST(StoredForm, StoredAsTypedTellsWhichTextsReadBackExactly) {
  for (const StoredFormCase& row : kStoredFormCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(stored_as_typed(row.typed), row.read_back == row.typed);
  }
}

}  // namespace
}  // namespace dg
