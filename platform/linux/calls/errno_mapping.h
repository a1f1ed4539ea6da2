#pragma once
// The one place where errno becomes the program's error number, for files
// and printers alike, and where the raised error takes the errno and what
// it was about with it.
#include <string>

#include "platform/raised_error.h"

namespace dg {

// The error number for a failed file-system call's errno (ENOENT 53, ENOSPC
// 61, EACCES 75, ...; any other 51). A missing file whose directory is
// missing too is 76; callers that know so pass parent_missing.
int error_number_for_errno(int errno_value, bool parent_missing = false);

// The error number for a printer's failed call: ENOSPC 27 (the printer
// drivers' "no paper"), ETIMEDOUT 24, any other 57 (a device that cannot be
// opened, a command that cannot be started or has gone).
int printer_error_number_for_errno(int errno_value);

// The error for a failed file call on path, by the file table.
RaisedError file_error(int errno_value, std::string path, bool parent_missing = false);

// The error for a failed printer call on destination, by the printer table.
RaisedError printer_error(int errno_value, std::string destination);

}  // namespace dg
