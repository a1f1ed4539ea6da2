#pragma once
// A command interpreter over the in-memory disk, for the Init command: it
// counts the list deletions asked of it and carries them out as the Linux
// interpreter does (the list moves to DGLIST.BAK, every other dglist.dat of
// the directory in any letter case goes; a removal that fails passes
// unreported). It can be made to fail to
// start a number of times, as a missing interpreter does. A command line is
// a fault of the caller and throws std::logic_error.
#include <optional>
#include <stdexcept>
#include <string>

#include "base/ascii_case.h"
#include "platform/command_interpreter.h"
#include "platform/raised_error.h"
#include "tests/fakes/memory_file_system.h"

namespace dg::testing {

class DeletingInterpreter final : public CommandInterpreter {
 public:
  explicit DeletingInterpreter(MemoryFileSystem& disk) : disk_(disk) {}

  void run_command(const std::string& command_line) override {
    throw std::logic_error("unexpected command line: " + command_line);
  }

  void remove_phone_list() override {
    ++removals_;
    if (failures_left_ > 0) {
      --failures_left_;
      throw RaisedError(failure_);
    }
    // The spelling the program reads moves to DGLIST.BAK (replacing an
    // older backup), the others go.
    const std::optional<std::string> list = disk_.find_any_case(".", "DGLIST.DAT");
    if (list) {
      try {
        disk_.rename(*list, disk_.find_any_case(".", "DGLIST.BAK").value_or("DGLIST.BAK"));
      } catch (const RaisedError&) {
        // Deleted below, as ever.
      }
    }
    for (const std::string& path : disk_.paths()) {
      if (!same_ignoring_ascii_case(path, "dglist.dat")) continue;
      try {
        disk_.remove(path);
      } catch (const RaisedError&) {
        // Unreported, and the other spellings still go.
      }
    }
  }

  // The next count deletions fail to start with error number; they are
  // still counted.
  void fail_next(int count, int number) {
    failures_left_ = count;
    failure_ = number;
  }
  int removals() const { return removals_; }

 private:
  MemoryFileSystem& disk_;
  int removals_ = 0;
  int failures_left_ = 0;
  int failure_ = 0;
};

}  // namespace dg::testing
