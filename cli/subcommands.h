#pragma once
// The command-line subcommands. Each returns its exit status and raises
// CliFailure for every failure (status 2, message for standard error).
#include "cli/arguments.h"
#include "cli/command_line.h"

namespace dg {

// check NUMBER: 0 and the matching records when the list holds the number,
// 1 when it does not.
int run_check(const Invocation& invocation, CliEnvironment& environment);
// add NUMBER REAL_NAME HANDLE: 0 when appended, 1 when refused because the
// number is on the list already.
int run_add(const Invocation& invocation, CliEnvironment& environment);
// export: the whole list on standard output; 0.
int run_export(const Invocation& invocation, CliEnvironment& environment);
// import FILE: 0 when every row was appended, 1 when rows were skipped.
int run_import(const Invocation& invocation, CliEnvironment& environment);
// dupes: 0 when no number is held twice, 1 (and those records) when some are.
int run_dupes(const Invocation& invocation, CliEnvironment& environment);

}  // namespace dg
