/*
 * Runs a command on scripted keys and reports whether it returned or ran out of them, with hooks
 * that look at the screen when a file being read closes or a queued C is taken.
 */
#include "tests/commands/command_fixture.h"

#include "tests/fakes/screen_text.h"

namespace dg::testing {

namespace {

// Forwards to the memory file, running a hook on close.
class WatchedFile final : public ForwardingFile {
 public:
  WatchedFile(std::unique_ptr<File> inner, const std::function<void()>& on_close)
      : ForwardingFile(std::move(inner)), on_close_(on_close) {}
  void close() override {
    // Runs before the close is forwarded, so the hook sees the file still open.
    if (on_close_) on_close_();
    ForwardingFile::close();
  }

 private:
  // A reference, so a hook set after the open still runs; the file system must outlive the file.
  const std::function<void()>& on_close_;  // the file system's, set at any time
};

}  // namespace

std::unique_ptr<File> WatchedFileSystem::open_for_reading(const std::string& path) {
  return std::make_unique<WatchedFile>(disk_.open_for_reading(path), on_reading_closed_);
}

bool CommandFixture::run(void (*command)(CommandContext&), std::string_view command_text) {
  show_main_screen_with(command_text);
  try {
    command(context);
  } catch (const KeysExhausted&) {
    return false;
  }
  return true;
}

void CommandFixture::continue_at_every_match(int presses, int name_row, std::vector<std::string>& shown) {
  const std::string continue_question = centred("[C]ontinue search   [Q]uit search");
  for (int i = 0; i < presses; ++i) {
    type("C");
    // Runs after this function has returned, so the question is copied and shown must outlive the
    // run.
    terminal.before_last_key([this, continue_question, name_row, &shown] {
      if (row_trimmed(console, 24) == continue_question)
        shown.push_back(row_trimmed(console, name_row).substr(11));
    });
  }
}

void CommandFixture::run_loop_until_keys_run_out() { run_command_loop_until_keys_run_out(context); }

}  // namespace dg::testing
