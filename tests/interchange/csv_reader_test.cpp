// The streaming CSV reader: rows and fields as RFC 4180 has them, line
// numbers that count every line of the file, kept fields bounded as soon
// as they pass 255 characters, fields passed over never held.
#include "interchange/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/capped_bytes.h"

namespace dg {
namespace {

using testing::CappedBytes;

struct Row {
  long line;
  std::vector<std::string> fields;
  friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> rows_of(const std::string& text, std::size_t cap = 0,
                         CharacterCount counting = CharacterCount::kUtf8) {
  CappedBytes bytes(text, cap);
  CsvReader reader(bytes, counting);
  std::vector<Row> rows;
  while (reader.start_row()) {
    Row row{reader.row_line(), {}};
    std::string field;
    while (reader.next_field(&field)) row.fields.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

TEST(CsvReader, ReadsRowsAsSpreadsheetsWriteThem) {
  const std::string text =
      "\xEF\xBB\xBFPhone,\"Real Name\",Alias\r\n"         // line 1, after a byte order mark
      "555-010-1234,\"Lee, Ann\",\"Say \"\"hi\"\"\"\r\n"  // commas and quotes inside quotes
      "\r\n"                                              // an empty line is passed over
      "5550109876,\"Bo\r\nTran\",\n"                      // a line end inside quotes; an empty last field
      "5550100000,,Kite";                                 // no line end at the end
  const std::vector<Row> expected = {
      {1, {"Phone", "Real Name", "Alias"}},
      {2, {"555-010-1234", "Lee, Ann", "Say \"hi\""}},
      {4, {"5550109876", "Bo\r\nTran", ""}},
      {6, {"5550100000", "", "Kite"}},
  };
  EXPECT_EQ(rows_of(text), expected);
  // However the source hands its bytes out, the byte order mark too.
  for (std::size_t cap : {1, 2, 3, 7}) EXPECT_EQ(rows_of(text, cap), expected) << "cap " << cap;
}

TEST(CsvReader, MalformedRowsNameTheLineTheyBeginOn) {
  struct Case {
    std::string text;
    long line;
    std::string reason;
  } cases[] = {
      {"a,b\r\nc,d\"e\r\n", 2, "a double quote inside a field that does not begin with one"},
      {"a\n\"b\"c\n", 2, "text after the closing double quote of a field"},
      {"a\n\n\"b\r\nc\r\nd", 3, "a quoted field is not closed"},
  };
  for (const Case& c : cases) {
    try {
      rows_of(c.text);
      ADD_FAILURE() << c.reason;
    } catch (const CsvFormatError& error) {
      EXPECT_EQ(error.line(), c.line) << c.reason;
      EXPECT_EQ(error.reason(), c.reason);
    }
  }
}

TEST(CsvReader, AKeptFieldStopsAtIts256thCharacter) {
  std::string e_acute_255;
  for (int i = 0; i < 255; ++i) e_acute_255 += "\u00e9";  // 510 bytes, 255 characters
  EXPECT_EQ(rows_of(e_acute_255 + ",b\n").at(0).fields.at(0), e_acute_255);
  struct Case {
    std::string field;
    CharacterCount counting;
  } cases[] = {
      {e_acute_255 + "\u00e9", CharacterCount::kUtf8},
      {std::string(256, 'x'), CharacterCount::kUtf8},
      {"\"" + std::string(256, 'x') + "\"", CharacterCount::kUtf8},
      {e_acute_255, CharacterCount::kBytes},  // as bytes it is 510 characters
  };
  for (const Case& c : cases) {
    // A source that ends in a field without end: the refusal comes at once.
    // NOLINTNEXTLINE(bugprone-string-constructor): ten million bytes on purpose
    std::string endless_field;
    endless_field.resize(10'000'000, 'y');
    CappedBytes bytes("n,\r\n" + c.field + endless_field);
    CsvReader reader(bytes, c.counting);
    ASSERT_TRUE(reader.start_row());
    ASSERT_TRUE(reader.next_field(nullptr));
    ASSERT_TRUE(reader.next_field(nullptr));
    ASSERT_TRUE(reader.start_row());
    std::string field;
    try {
      reader.next_field(&field, "the handle");
      ADD_FAILURE() << "a field of " << c.field.size() << " bytes was taken";
    } catch (const CsvFormatError& error) {
      EXPECT_EQ(error.line(), 2);
      EXPECT_EQ(error.reason(), "the handle is longer than 255 characters");
    }
    EXPECT_LE(field.size(), 255u * 2);
  }
}

TEST(CsvReader, FieldsPassedOverMayBeOfAnyLength) {
  CappedBytes bytes("5550101234," + std::string(100'000, 'n') + ",\"" + std::string(100'000, 'q') + "\",Kite\r\n");
  CsvReader reader(bytes, CharacterCount::kUtf8);
  ASSERT_TRUE(reader.start_row());
  std::string number, handle;
  ASSERT_TRUE(reader.next_field(&number));
  ASSERT_TRUE(reader.next_field(nullptr));
  ASSERT_TRUE(reader.next_field(nullptr));
  ASSERT_TRUE(reader.next_field(&handle));
  EXPECT_FALSE(reader.next_field(&handle));
  EXPECT_EQ(number, "5550101234");
  EXPECT_EQ(handle, "Kite");
  EXPECT_FALSE(reader.start_row());
}

TEST(CsvReader, StartingTheNextRowPassesOverWhatIsLeftOfThisOne) {
  CappedBytes bytes("a,b,c\r\nd,e\r\n");
  CsvReader reader(bytes, CharacterCount::kUtf8);
  std::string field;
  ASSERT_TRUE(reader.start_row());
  ASSERT_TRUE(reader.next_field(&field));
  ASSERT_TRUE(reader.start_row());
  EXPECT_EQ(reader.row_line(), 2);
  ASSERT_TRUE(reader.next_field(&field));
  EXPECT_EQ(field, "d");
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// The first row's separator: ';', TAB or '|' when it holds no comma
// outside double quotes (the one it holds most of), else a comma; found
// however the source hands out its bytes.
TEST(CsvReader, TakesTheFirstRowsSeparatorWhenItHoldsNoComma) {
  const struct {
    std::string text;
    char separator;
  } cases[] = {
      {"a;b;c\r\n1;2,5;3\r\n", ';'},
      {"\xEF\xBB\xBF"
       "a;b\r\n",
       ';'},  // after a byte order mark
      {"a\tb\tc\n", '\t'},
      {"a|b|c", '|'},                      // no line end at all
      {"a,b;c\r\n", ','},                  // a comma outside quotes decides
      {"\"a,b\";c;d\r\n", ';'},            // a comma inside quotes does not
      {"a;b|c|d\r\n", '|'},                // the one it holds most of
      {"abc\r\n1;2\r\n", ','},             // none in the first row
      {"a;\"b\r\nc\";d\r\n1,2\r\n", ';'},  // a line end inside quotes is not the row's end
      {"", ','},
  };
  for (const auto& c : cases) {
    for (std::size_t cap : {0u, 1u, 3u}) {
      CappedBytes bytes(c.text, cap);
      CsvReader reader(bytes, CharacterCount::kUtf8, CsvReader::kSeparatorOfFirstRow);
      reader.start_row();
      EXPECT_EQ(reader.separator(), c.separator) << c.text << " cap " << cap;
    }
  }
  // A first row longer than the buffer: what the buffer holds decides.
  const std::string long_row = std::string(70000, 'x') + ";y\r\n";
  CappedBytes bytes(long_row, 0);
  CsvReader reader(bytes, CharacterCount::kBytes, CsvReader::kSeparatorOfFirstRow);
  reader.start_row();
  EXPECT_EQ(reader.separator(), ',');
}

}  // namespace
}  // namespace dg
