#include "interchange/entry_rules.h"

#include "store/list/list_format.h"
#include "store/list/phone_list.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

std::optional<std::string> text_refusal(std::string_view field_name, std::string_view text) {
  if (text.size() > kMaxFieldLength) {
    return "the " + std::string(field_name) + " is longer than 255 characters";
  }
  for (char c : text) {
    if (c == kCarriageReturn || c == kLineFeed) return "the " + std::string(field_name) + " holds a line end";
    if (c == kEndMark) return "the " + std::string(field_name) + " holds a Ctrl-Z byte";
  }
  return std::nullopt;
}

std::optional<EntryRefusal> field_refusal(const PhoneRecord& record) {
  // The number has one exact length, so an empty one is refused here, while an empty real name or
  // handle passes.
  if (record.number.size() != kPhoneNumberLength) {
    return EntryRefusal{RecordField::kNumber,
                        "the number must be 10 characters, not " + std::to_string(record.number.size())};
  }
  if (auto refusal = text_refusal("number", record.number)) return EntryRefusal{RecordField::kNumber, *refusal};
  if (auto refusal = text_refusal("real name", record.real_name))
    return EntryRefusal{RecordField::kRealName, *refusal};
  if (auto refusal = text_refusal("handle", record.handle)) return EntryRefusal{RecordField::kHandle, *refusal};
  return std::nullopt;
}

}  // namespace

std::optional<std::string> record_refusal(const PhoneRecord& record) {
  if (auto refusal = field_refusal(record)) return std::move(refusal->reason);
  return std::nullopt;
}

std::optional<EntryRefusal> entered_record(const PhoneRecord& entered, TextEncoding encoding, PhoneRecord& stored,
                                           RecordChanges* changes, bool hint_encoding) {
  // Picks the field's own change list through a pointer to member; with changes null, the options
  // carry null for each field.
  const auto options = [&](std::vector<TextChange> RecordChanges::*field) {
    return EntryOptions{changes != nullptr ? &(changes->*field) : nullptr, hint_encoding};
  };
  if (auto why = entered_to_list(entered.number, encoding, stored.number, options(&RecordChanges::number)))
    return EntryRefusal{RecordField::kNumber, "the number " + *why};
  if (auto why =
          entered_to_list(entered.real_name, encoding, stored.real_name, options(&RecordChanges::real_name)))
    return EntryRefusal{RecordField::kRealName, "the real name " + *why};
  if (auto why = entered_to_list(entered.handle, encoding, stored.handle, options(&RecordChanges::handle)))
    return EntryRefusal{RecordField::kHandle, "the handle " + *why};
  // Lengths are judged in the list's bytes: 200 accented letters of two UTF-8 bytes each are 400
  // bytes as entered, but 200 here when each converts to one code page byte. stored is already
  // filled in when this refuses, so only an empty answer makes it a record to use.
  return field_refusal(stored);
}

std::optional<std::string> entered_record(const PhoneRecord& entered, TextEncoding encoding, PhoneRecord& stored) {
  if (auto refusal = entered_record(entered, encoding, stored, nullptr, false)) return std::move(refusal->reason);
  return std::nullopt;
}

std::optional<std::string> alteration_warning(const PhoneRecord& record, OutputForm form, StoreTense tense) {
  // The number is not compared, so the warning never speaks of it.
  const bool name_altered = !stored_as_typed(record.real_name);
  const bool handle_altered = !stored_as_typed(record.handle);
  if (!name_altered && !handle_altered) return std::nullopt;
  const auto as_stored = [&](std::string_view text) { return " as '" + shown(read_back_form(text), form) + "'"; };
  const std::string fields = name_altered && handle_altered ? "the real name and the handle"
                             : name_altered                 ? "the real name"
                                                            : "the handle";
  // The real name leads when both are altered, and the handle is added at the end: "stored the
  // real name as 'X' and the handle as 'Y'", or "the real name would be stored as 'X' and the
  // handle as 'Y'".
  const std::string first = name_altered ? "the real name" : "the handle";
  std::string what = tense == StoreTense::kStored ? "stored " + first : first + " would be stored";
  what += as_stored(name_altered ? record.real_name : record.handle);
  if (name_altered && handle_altered) what += " and the handle" + as_stored(record.handle);
  return "warning: the list cannot hold " + fields + " exactly as given; " + what;
}

}  // namespace dg
