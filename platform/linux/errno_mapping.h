#pragma once
// The one place where errno becomes the program's error number.

namespace dg {

// The error number for a failed file-system call's errno (ENOENT 53, ENOSPC
// 61, EACCES 75, ...). A missing file whose directory is missing too is
// 76; callers that know so pass parent_missing.
int error_number_for_errno(int errno_value, bool parent_missing = false);

}  // namespace dg
