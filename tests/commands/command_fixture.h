#pragma once
// A command run against the in-memory screen, scripted keys and an
// in-memory disk, with the real error trap and phone list in between.
// Tests type the keys first, then start the command; when the script runs
// out (KeysExhausted) the screen stays as it was at that wait.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_context.h"
#include "commands/printer_line.h"
#include "store/list/phone_list.h"
#include "tests/commands/screen_fixture.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/unused_devices.h"

namespace dg::testing {

// The memory disk, with a hook that runs when a file opened for reading is
// closed: lets a test see the screen at the moment the list is closed.
class WatchedFileSystem final : public FileSystem {
 public:
  explicit WatchedFileSystem(MemoryFileSystem& disk) : disk_(disk) {}
  void on_reading_closed(std::function<void()> hook) { on_reading_closed_ = std::move(hook); }

  std::optional<std::string> find_any_case(const std::string& directory, const std::string& name) override {
    return disk_.find_any_case(directory, name);
  }
  std::unique_ptr<File> open_for_reading(const std::string& path) override;
  std::unique_ptr<File> open_for_appending(const std::string& path) override {
    return disk_.open_for_appending(path);
  }
  std::unique_ptr<File> create(const std::string& path) override { return disk_.create(path); }
  std::unique_ptr<File> create_unnamed(const std::string& path) override { return disk_.create_unnamed(path); }
  std::unique_ptr<File> open_side_file(const std::string& path, std::optional<std::uint32_t> owner) override {
    return disk_.open_side_file(path, owner);
  }
  void remove(const std::string& path) override { disk_.remove(path); }
  std::optional<FileIdentity> identity_of(const std::string& path) override { return disk_.identity_of(path); }
  void rename(const std::string& from, const std::string& to) override { disk_.rename(from, to); }
  void sync_directory(const std::string& directory) override { disk_.sync_directory(directory); }

 private:
  MemoryFileSystem& disk_;
  std::function<void()> on_reading_closed_;
};

class CommandFixture : public ScreenFixture {
 public:
  // The main screen as the command loop leaves it, the command text shown
  // typed on row 7 (its keys are not in the script), then command; true
  // when it returned, false when the key script ran out first.
  bool run(void (*command)(CommandContext&), std::string_view command_text);
  // The command loop, until the key script runs out.
  void run_loop_until_keys_run_out();
  // Types C presses times for a search; at each wait where the continue
  // question is up, the real name shown on name_row (from column 12) is
  // added to shown, so shown fills in as the command runs.
  void continue_at_every_match(int presses, int name_row, std::vector<std::string>& shown);

  WatchedFileSystem watched{disk};
  PhoneList list{watched};
  // The list commands never hand a line to the command interpreter, and
  // never print.
  UnusedInterpreter interpreter{"a list command"};
  UnusedPrinter printer_device{"a list command"};
  PrinterLine printer{printer_device, console};
  CommandContext context{console, trap, list, interpreter, printer};
};

}  // namespace dg::testing
