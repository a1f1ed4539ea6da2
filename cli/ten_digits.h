#pragma once
// The number a record stores when it was typed with punctuation (add
// --digits, edit --number --digits) or written so by a BBS (add
// --drop-file): its digits alone, which must be the list's 10.
#include <string>
#include <string_view>

namespace dg {

// The digits of number (in the list's bytes). Raises CliFailure with status
// 2 when there are not exactly 10: "<where>: the number holds 11 digits,
// not 10; nothing was stored" (where: "add", "add: door.sys line 12").
std::string ten_digits(std::string_view number, std::string_view where);

}  // namespace dg
