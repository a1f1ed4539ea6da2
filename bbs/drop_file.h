#pragma once
// What a BBS tells a program it runs about the caller, read from the drop
// file it writes first: DOOR.SYS (one field a line, 52 lines in its long
// form), XTRN.DAT or DOOR32.SYS (11 lines). Lines end in LF, CR LF or a
// mix; a DOS end-of-file byte (0x1A) at the end is no line. Each field is
// the line's text less the blanks around it; a blank line is no field.
//
// Only the lines the fields below come from are held, each up to
// kLongestDropLine bytes (a longer one is no field: too_long); every other
// line is passed over whatever it holds, and reading stops at the last line
// the layout has a field on, so an odd or overlong line elsewhere never
// changes what is read. The caller's password (DOOR.SYS line 14) is never
// read, so nothing made from a drop file can show it.
//
// The reader takes the file's bytes and makes no system call: finding the
// file and reading it is drop_file_location.h's job.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

enum class DropFileKind { kDoorSys, kXtrnDat, kDoor32Sys };

inline constexpr std::size_t kLongestDropLine = 4096;

// A field's text (the file's bytes, as the BBS wrote them) and the line it
// came from; when missing, the line it was looked for on (the first line
// looked at, where there are two), and whether that line was too long to
// be a field.
struct DropField {
  std::optional<std::string> text;
  int line = 0;
  bool too_long = false;
};

// A number field: missing too when the line holds anything but digits (a
// '-' before them where the field may be below zero).
struct DropNumber {
  std::optional<long> value;
  int line = 0;
};

// DOOR32.SYS line 1: how the door reaches the caller.
enum class DropCommType { kLocal = 0, kSerial = 1, kTelnet = 2 };

struct DropFile {
  DropFileKind kind = DropFileKind::kDoorSys;
  // The caller's phone number as written, punctuation kept: digits and the
  // punctuation of a dialled number (blanks - ( ) . / +), no other text.
  // DOOR.SYS: line 12 (home phone), else line 13 (data phone, where some
  // BBSes write the real name) when it holds such a number; "123-456-7890",
  // which a BBS that keeps no phone writes, is no number. XTRN.DAT: line 18.
  // DOOR32.SYS has none (line 0).
  DropField phone;
  // DOOR.SYS line 10; XTRN.DAT line 1 (the only name it has at a fixed
  // line); DOOR32.SYS line 6.
  DropField real_name;
  // DOOR.SYS line 36 (the alias) in the 52-line form when it is not blank,
  // else line 10; XTRN.DAT line 1; DOOR32.SYS line 7.
  DropField handle;
  // The node number as written. DOOR.SYS line 4; XTRN.DAT line 8;
  // DOOR32.SYS line 11.
  DropField node;
  // The caller's time left, in seconds; 0 when the file says none is left
  // (zero or fewer minutes). DOOR.SYS line 19 (minutes, times 60); XTRN.DAT
  // line 9 (seconds); DOOR32.SYS line 9 (minutes, or seconds where line 4
  // names WWIV, which writes its minutes times 60 there).
  DropNumber seconds_left;
  // The caller's screen length in rows. DOOR.SYS line 21; XTRN.DAT line 11.
  DropNumber screen_rows;
  // DOOR32.SYS alone: line 1, the comm type (0 local, 1 serial, 2 telnet);
  // line 2, the comm or socket handle (-1 where the BBS gives none); line
  // 4, the BBS's name and version; line 10, the emulation (0 ASCII, 1 ANSI,
  // 2 Avatar, 3 RIP, 4 MaxGfx).
  DropNumber comm_type;
  DropNumber comm_handle;
  DropField bbs_name;
  DropNumber emulation;
};

// The drop file's layout from its name (the last part of a path), in any
// letter case: DOOR.SYS, XTRN.DAT or DOOR32.SYS; nothing for any other.
std::optional<DropFileKind> drop_file_kind(std::string_view file_name);

// "DOOR.SYS", "XTRN.DAT" or "DOOR32.SYS", for messages.
const char* drop_file_kind_name(DropFileKind kind);

// Reads a drop file of one kind as its bytes come, holding only the lines
// the kind has fields on.
class DropFileReader {
 public:
  explicit DropFileReader(DropFileKind kind);
  // Takes the file's next bytes. False once every line the kind reads has
  // come: what follows can change nothing.
  bool take(std::string_view bytes);
  // The fields, once the file's bytes have all been taken (or take() said
  // no more are needed). Never fails: a field that is not there is missing.
  DropFile finish();

 private:
  void end_line();

  DropFileKind kind_;
  int last_line_;                      // the kind's last line with a field (DOOR.SYS: 52, to tell its form)
  int lines_ = 0;                      // lines ended so far
  std::vector<bool> wanted_;           // by line number, whether the layout has a field there
  std::vector<std::string> held_;      // by line number, the lines with a field
  std::vector<bool> too_long_;         // by line number
  std::string current_;                // the line being read, when held
  bool current_begun_ = false;         // a byte of the line being read has come
  bool current_all_end_marks_ = true;  // and every one of them is 0x1A
};

// The fields of a drop file of that kind from all its bytes.
DropFile read_drop_file(DropFileKind kind, std::string_view bytes);

}  // namespace dg
