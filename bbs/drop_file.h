#pragma once
// What a BBS tells a program it runs about the caller, read from the drop
// file it writes first: DOOR.SYS (one field a line, 52 lines in its long
// form) or XTRN.DAT. Lines end in LF, CR LF or a mix; a DOS end-of-file
// byte (0x1A) at the end is no line. Each field is the line's text less
// the blanks around it; a blank line is no field.
//
// Only the fields below are kept. The caller's password (DOOR.SYS line 14)
// is never read, so nothing made from a drop file can show it.
//
// The reader takes the file's bytes and makes no system call: finding the
// file and reading it is drop_file_location.h's job.
#include <optional>
#include <string>
#include <string_view>

namespace dg {

enum class DropFileKind { kDoorSys, kXtrnDat };

// A field's text (the file's bytes, as the BBS wrote them) and the line it
// came from; when missing, the line it was looked for on (the first line
// looked at, where there are two).
struct DropField {
  std::optional<std::string> text;
  int line = 0;
};

// A number field: missing too when the line holds anything but digits.
struct DropNumber {
  std::optional<long> value;
  int line = 0;
};

struct DropFile {
  DropFileKind kind = DropFileKind::kDoorSys;
  // The caller's phone number as written, punctuation kept. DOOR.SYS: line
  // 12 (home phone), else line 13 (data phone) when it holds a digit;
  // "123-456-7890", which a BBS that keeps no phone writes, is no number.
  // XTRN.DAT: line 18.
  DropField phone;
  // DOOR.SYS line 10; XTRN.DAT line 1 (the only name it has at a fixed line).
  DropField real_name;
  // DOOR.SYS line 36 (the alias) in the 52-line form when it is not blank,
  // else line 10; XTRN.DAT line 1.
  DropField handle;
  // The node number as written. DOOR.SYS line 4; XTRN.DAT line 8.
  DropField node;
  // The caller's time left, in seconds. DOOR.SYS line 19 (minutes, times
  // 60); XTRN.DAT line 9 (seconds).
  DropNumber seconds_left;
  // The caller's screen length in rows. DOOR.SYS line 21; XTRN.DAT line 11.
  DropNumber screen_rows;
};

// The drop file's layout from its name (the last part of a path), in any
// letter case: DOOR.SYS or XTRN.DAT; nothing for any other name.
std::optional<DropFileKind> drop_file_kind(std::string_view file_name);

// "DOOR.SYS" or "XTRN.DAT", for messages.
const char* drop_file_kind_name(DropFileKind kind);

// The fields of a drop file of that kind. Never fails: whatever bytes it is
// given, a field that is not there is missing.
DropFile read_drop_file(DropFileKind kind, std::string_view bytes);

}  // namespace dg
