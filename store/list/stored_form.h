#pragma once
// The form a field takes in the list, so that the reading rules give the
// typed text back, and what they give back where no such form exists.
// Pure text: no file is read or written.
#include <string>
#include <string_view>

#include "store/list/phone_record.h"

namespace dg {

// The text written for a field so that the reading rules give the typed
// text back: the text itself, quoted when it holds a comma or begins with a
// blank or a double quote. Where no exact form exists, the nearest text
// that reads back is stored (see the definition).
std::string stored_form(std::string_view text);
// Whether stored_form gives text back exactly when the list is read.
bool stored_as_typed(std::string_view text);
// What the list gives back for text once stored: text itself when
// stored_as_typed, else the nearest text that was stored. A typed number
// is compared with the list in this form, so that one stored as its
// nearest text is still found (and caught as a duplicate of itself).
std::string read_back_form(std::string_view text);
// The record as the list gives it back once stored, each field's
// read_back_form: what a change log tells of.
inline PhoneRecord as_read_back(const PhoneRecord& record) {
  return {read_back_form(record.number), read_back_form(record.real_name), read_back_form(record.handle)};
}

}  // namespace dg
