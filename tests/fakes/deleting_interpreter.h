#pragma once
// A command interpreter over the in-memory disk, for the Init command: it
// records every line handed to it and carries out the list's delete line
// as the Linux interpreter does (every dglist.dat of the directory in any
// letter case goes; a removal that fails passes unreported). It can be made
// to fail to start a number of times, as a missing interpreter does. Any
// other line is a fault of the caller and throws std::logic_error.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/raised_error.h"
#include "tests/fakes/memory_file_system.h"

namespace dg::testing {

inline constexpr const char* kDeleteListLine = "if exist dglist.dat del dglist.dat";

class DeletingInterpreter final : public CommandInterpreter {
 public:
  explicit DeletingInterpreter(MemoryFileSystem& disk) : disk_(disk) {}

  void run_command(const std::string& command_line) override {
    lines_.push_back(command_line);
    if (failures_left_ > 0) {
      --failures_left_;
      throw RaisedError(failure_);
    }
    if (command_line != kDeleteListLine) throw std::logic_error("unexpected command line: " + command_line);
    for (const std::string& path : disk_.paths()) {
      if (!is_list_name(path)) continue;
      try {
        disk_.remove(path);
      } catch (const RaisedError&) {
        // Unreported, and the other spellings still go.
      }
    }
  }

  // The next count hand-overs fail to start with error number; the lines
  // are still recorded.
  void fail_next(int count, int number) {
    failures_left_ = count;
    failure_ = number;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static bool is_list_name(const std::string& path) {
    static constexpr std::string_view kName = "dglist.dat";
    if (path.size() != kName.size()) return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
      const char c = path[i] >= 'A' && path[i] <= 'Z' ? static_cast<char>(path[i] - 'A' + 'a') : path[i];
      if (c != kName[i]) return false;
    }
    return true;
  }

  MemoryFileSystem& disk_;
  std::vector<std::string> lines_;
  int failures_left_ = 0;
  int failure_ = 0;
};

}  // namespace dg::testing
