#pragma once
// The caller that check, add and remove --drop-file PATH work on: the
// number, real name and handle the BBS wrote to its drop file (DOOR.SYS or
// XTRN.DAT, bbs/drop_file.h) for a new-user event. Nothing the BBS wrote
// there beside these three is kept or shown: never its password line.
#include <string>
#include <string_view>

#include "cli/subcommands.h"
#include "cli_run/cli_environment.h"
#include "cli_run/cli_text.h"

namespace dg {

struct DropFileCaller {
  std::string number;     // as the BBS wrote it, in the list's bytes ("555-010-1234")
  std::string digits;     // its digits alone ("5550101234")
  std::string real_name;  // empty unless DropFileNeeds::kNumberAndNames
  std::string handle;
  std::string number_source;  // "node1/DOOR.SYS line 12", for messages
};

// The one of NUMBER and --drop-file that the subcommand was given: true
// for --drop-file. Raises a usage failure (status 2) for both or neither.
bool takes_drop_file(const Invocation& invocation, std::string_view subcommand);

// What a subcommand takes from the drop file: check and remove answer on
// the number alone, so an odd real name or handle never changes their
// answer; add stores all three.
enum class DropFileNeeds { kNumber, kNumberAndNames };

// The caller of the drop file --drop-file names. Texts are converted from
// --encoding when it is given, else from UTF-8 when they are UTF-8 and as
// code page 437 bytes (as DOS BBSes write them) when they are not. Raises
// CliFailure with status 2 naming the file: one that cannot be read, a
// name that is not DOOR.SYS, XTRN.DAT or DOOR32.SYS, no phone number ("on
// line 12 or 13"; DOOR32.SYS has none), a number whose digits are not the
// list's 10, or a text it needs that the list cannot hold.
DropFileCaller drop_file_caller(const Invocation& invocation, CliEnvironment& environment,
                                std::string_view subcommand, DropFileNeeds needs);

}  // namespace dg
