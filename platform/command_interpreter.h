#pragma once
// The system's command interpreter: the list's delete, and any other command
// line handed to it, waited for until it ends. The command's own success or
// failure is not examined; only a failure to start the interpreter raises an
// error.
#include <string>

namespace dg {

// The command line that deletes the phone list, as the program hands it to
// a DOS interpreter.
inline constexpr const char* kRemovePhoneListCommand = "if exist dglist.dat del dglist.dat";

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  virtual void run_command(const std::string& command_line) = 0;
  // Takes the phone list (DGLIST.DAT in any letter case) away from the
  // current directory. An interpreter of DOS command lines runs
  // kRemovePhoneListCommand (a list that cannot be deleted passes
  // unreported); the Linux one moves the list to DGLIST.BAK (replacing an
  // older one, other spellings deleted), so that it can be brought back,
  // and raises the move's error (75 for a folder at DGLIST.BAK) with the
  // list left where it was.
  virtual void remove_phone_list() { run_command(kRemovePhoneListCommand); }
};

}  // namespace dg
