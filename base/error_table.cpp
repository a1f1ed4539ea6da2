/*
 * Finds the fixed text for an error number and cuts two other forms from it. Both go through the
 * one-argument error_message, so a number without an entry falls back to the same text in all
 * three. The cutting relies on every text starting with a prefix of the same length.
 */
#include "base/error_table.h"

#include <array>
#include <utility>

namespace dg {

namespace {

// Needs the same prefix as the entries, since it is cut like them: error_condition(20) finds no
// entry and gives "Unprintable".
constexpr std::string_view kUnprintable = "3101ERROR - Unprintable";
// Four characters of tag and eight of "ERROR - "; if either changes width in the texts, this must
// follow.
constexpr std::size_t kTagAndPrefixLength = 12;  // "3101ERROR - "

// The size is written by hand and must match the entries. Too small does not compile; too large
// adds entries with number 0 and an empty text, and cutting such a text at the prefix would throw.
constexpr std::array<std::pair<int, std::string_view>, 49> kMessages{{
    {1, "3101ERROR - NEXT Without FOR"},
    {2, "3101ERROR - Syntax Error"},
    {3, "3101ERROR - RETURN Without GOSUB"},
    {4, "3101ERROR - Out of Data"},
    {5, "3101ERROR - Illegal Function Call"},
    {6, "3101ERROR - Overflow"},
    {7, "3101ERROR - Out of Memory"},
    {8, "3101ERROR - Undefined Line Number"},
    {9, "3101ERROR - Subscript Out of Range"},
    {10, "3101ERROR - Duplicate Definition"},
    {11, "3101ERROR - Division by Zero"},
    {12, "3101ERROR - Illegal Direct"},
    {13, "3101ERROR - Type Mismatch"},
    {14, "3101ERROR - Out of String Space"},
    {15, "3101ERROR - String Too Long"},
    {16, "3101ERROR - String Formula Too Complex"},
    {17, "3101ERROR - Can't Continue"},
    {18, "3101ERROR - No RESUME"},
    {19, "3101ERROR - RESUME Without Error"},
    {22, "3101ERROR - Missing Operand"},
    {23, "3101ERROR - Line Buffer Overflow"},
    {24, "3101ERROR - Device Timeout"},
    {25, "3101ERROR - Device Fault"},
    {26, "3101ERROR - FOR Without NEXT"},
    {27, "3101ERROR - Out of Paper"},
    {29, "3101ERROR - WHILE Without WEND"},
    {30, "3101ERROR - WEND Without WHILE"},
    {50, "3101ERROR - FIELD Overflow"},
    {51, "3101ERROR - Internal Error"},
    {52, "3101ERROR - Bad File Number"},
    {53, "3101ERROR - File Not Found"},
    {54, "3101ERROR - Bad File Mode"},
    {55, "3101ERROR - File Already Open"},
    {57, "3101ERROR - Device I/O"},
    {58, "3101ERROR - File Already Exists"},
    {61, "3101ERROR - Disk Full"},
    {63, "3101ERROR - Bad Record Number"},
    {64, "3101ERROR - Bad File Name"},
    {66, "3101ERROR - Direct Statement in File"},
    {67, "3101ERROR - Too Many Files"},
    {68, "3101ERROR - Device Unavailable"},
    {69, "3101ERROR - Communications Buffer Overflow"},
    {70, "3101ERROR - Disk Write Protected"},
    {71, "3101ERROR - Disk Not Ready"},
    {72, "3101ERROR - Disk Media Error"},
    {73, "3101ERROR - Advanced Feature"},
    {74, "3101ERROR - Rename Across Disks"},
    {75, "3101ERROR - Path/File Access"},
    {76, "3101ERROR - Path Not Found"},
}};

}  // namespace

std::string_view error_message(int number) {
  for (const auto& [entry_number, message] : kMessages) {
    if (entry_number == number) return message;
  }
  return kUnprintable;
}

// With 53 and "No List" the result is "3101ERROR - No List".
std::string error_message(int number, std::string_view condition) {
  std::string message(error_message(number).substr(0, kTagAndPrefixLength));
  message += condition;
  return message;
}

// The view points into a string literal, so it stays valid for the whole run.
std::string_view error_condition(int number) { return error_message(number).substr(kTagAndPrefixLength); }

}  // namespace dg
