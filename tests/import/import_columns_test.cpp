// --columns: KEY=NAME pairs, names quoted or bare, and the mistakes named.
#include "import/import_columns.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

// A key that is not given keeps its own name as its column name. Inside quotes a comma does not
// end the pair and a doubled quote stands for one, so "Alias, or ""nick""" is read as Alias, or
// "nick".
TEST(ImportColumns, ColumnNamesAreReadQuotedOrBare) {
  struct Case {
    std::string text;
    // In the order number, real_name, handle, whatever the order in the text.
    std::array<std::string, 3> names;
  } cases[] = {
      {"number=Phone,real_name=\"Real Name\",handle=Alias", {"Phone", "Real Name", "Alias"}},
      // as the shell leaves it after taking the quotes away
      {"number=Phone,real_name=Real Name,handle=Alias", {"Phone", "Real Name", "Alias"}},
      {"handle=\"Alias, or \"\"nick\"\"\"", {"number", "real_name", "Alias, or \"nick\""}},
      {" Number = Tel ", {"Tel", "real_name", "handle"}},  // keys in any case, blanks around
  };
  for (const Case& c : cases) {
    ColumnNames names;
    EXPECT_EQ(parse_column_names(c.text, names), std::nullopt) << c.text;
    EXPECT_EQ(names.names, c.names) << c.text;
  }
}

// Column names clash without regard to case, as Name and NAME do. real_name=handle clashes with
// the name that handle keeps by default.
TEST(ImportColumns, MistakesInColumnNamesAreNamed) {
  struct Case {
    std::string text;
    std::string why;
  } cases[] = {
      {"", "no column names given"},
      {"number", "'number' is not KEY=NAME"},
      {"phone=Tel", "unknown column key 'phone' (number, real_name or handle)"},
      {"number=", "a column name is empty"},
      {"number=\"Tel", "a quoted column name is not closed"},
      {"number=\"Tel\"x", "text after a quoted column name"},
      {"real_name=Name,handle=NAME", "real_name and handle name the same column"},
      {"real_name=handle", "real_name and handle name the same column"},
  };
  for (const Case& c : cases) {
    ColumnNames names;
    // No case expects "taken", so a text wrongly accepted fails with a readable value.
    EXPECT_EQ(parse_column_names(c.text, names).value_or("taken"), c.why) << c.text;
  }
}

}  // namespace
}  // namespace dg
