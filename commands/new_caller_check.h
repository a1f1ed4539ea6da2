#pragma once
// Screening a caller the BBS has just signed up (dialguard door
// --new-user): the caller types their number in the Add's entry style, and
// is added with the names the BBS gave unless the number is banned or on
// the list already, which the caller is told in plain words.
//
// Failures: no error trap (the caller cannot mend a list): the list's,
// the ban file's and the change log's errors pass up as RaisedError, so
// that the door refuses the caller; a hang-up, a break or the caller's
// time ends the run as every key wait does (ProgramExit, SessionTimeUp).
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/step_runner.h"
#include "store/bans/ban_file.h"
#include "store/list/change_log.h"
#include "store/list/phone_list.h"

namespace dg {

enum class NumberEntry {
  kTenCharacters,  // exactly 10 characters, as Add takes them
  kTenDigits,      // any punctuation of a dialled number, 10 digits stored
};

enum class NewCallerAnswer { kAdded, kOnTheList, kBanned };

struct NewCallerCheck {
  Console& console;
  PhoneList& list;
  const BanFile* bans = nullptr;    // none: no number is banned
  ChangeLog* change_log = nullptr;  // none: the addition is not logged
  StepRunner& steps;
};

// Asks for the number, decides, and leaves the answer on the screen with
// the any-key prompt; the caller's names are in the list's bytes.
NewCallerAnswer check_new_caller(NewCallerCheck& check, const std::string& real_name, const std::string& handle,
                                 NumberEntry entry);

// What the caller reads when the door cannot screen them (a list or ban
// file that cannot be read), on the answer's row.
void show_screening_unavailable(Console& console);

}  // namespace dg
