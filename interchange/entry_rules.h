#pragma once
// Which texts a command-line run may put on the list. The full-screen Add
// takes up to 255 printable characters per line and a number of exactly
// 10; the command line takes the same lengths, converts what it is given to
// the list's code page, and refuses control characters (the full-screen
// entry drops them; on the command line they could drive the terminal of
// whoever later reads the list) and the bytes that would break the list:
// CR and LF (a record is three lines) and Ctrl-Z (it ends the list's data
// wherever it stands).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/text_encoding.h"
#include "store/list/phone_record.h"

namespace dg {

// The one check of a record entered from outside (add, import, edit):
// converts each field of entered, in encoding, to the list's bytes in
// stored. Answers why the record cannot be stored ("the real name holds a
// control character (U+001B)", "the number must be 10 characters, not
// 12"), or nothing when it can. The message never quotes the entered text.
std::optional<std::string> entered_record(const PhoneRecord& entered, TextEncoding encoding, PhoneRecord& stored);

// The fields of a record, in the list's order.
enum class RecordField { kNumber, kRealName, kHandle };

struct EntryRefusal {
  RecordField field;
  std::string reason;  // as entered_record words it
};

// What --transliterate changed in each field of a record.
struct RecordChanges {
  std::vector<TextChange> number;
  std::vector<TextChange> real_name;
  std::vector<TextChange> handle;
  bool empty() const { return number.empty() && real_name.empty() && handle.empty(); }
};

// The same check, telling which field is refused. changes not null: each
// field transliterated (EntryOptions), its changes kept there;
// hint_encoding as EntryOptions has it.
std::optional<EntryRefusal> entered_record(const PhoneRecord& entered, TextEncoding encoding, PhoneRecord& stored,
                                           RecordChanges* changes, bool hint_encoding);

// The same checks on a record already in the list's bytes, but for control
// bytes (which the code page's pictures of them may stand for).
std::optional<std::string> record_refusal(const PhoneRecord& record);

// Whether a warning tells of a change made or of one a dry run would make.
enum class StoreTense { kStored, kWouldBeStored };

// A warning naming the fields of the record the list cannot hold exactly
// and the text it holds for each, shown in form ("...; stored the handle
// as 'Ace'", or "the handle would be stored as 'Ace'"), or nothing when it
// holds them all as given.
std::optional<std::string> alteration_warning(const PhoneRecord& record, OutputForm form,
                                              StoreTense tense = StoreTense::kStored);

}  // namespace dg
