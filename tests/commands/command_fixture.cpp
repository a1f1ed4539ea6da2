#include "tests/commands/command_fixture.h"

#include "console/keyboard.h"
#include "shell/command_loop.h"
#include "shell/screens.h"
#include "tests/fakes/screen_text.h"

namespace dg::testing {

namespace {

// Forwards to the memory file, running a hook on close.
class WatchedFile final : public File {
 public:
  WatchedFile(std::unique_ptr<File> inner, const std::function<void()>& on_close)
      : inner_(std::move(inner)), on_close_(on_close) {}
  std::size_t read(char* buffer, std::size_t size) override { return inner_->read(buffer, size); }
  void write(const char* data, std::size_t size) override { inner_->write(data, size); }
  std::uint64_t size() override { return inner_->size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    return inner_->read_at(offset, buffer, size);
  }
  void truncate(std::uint64_t length) override { inner_->truncate(length); }
  void sync() override { inner_->sync(); }
  void lock(LockMode mode) override { inner_->lock(mode); }
  bool try_lock(LockMode mode) override { return inner_->try_lock(mode); }
  void unlock() override { inner_->unlock(); }
  void close() override {
    if (on_close_) on_close_();
    inner_->close();
  }

 private:
  std::unique_ptr<File> inner_;
  const std::function<void()>& on_close_;  // the file system's, set at any time
};

}  // namespace

std::unique_ptr<File> WatchedFileSystem::open_for_reading(const std::string& path) {
  return std::make_unique<WatchedFile>(disk_.open_for_reading(path), on_reading_closed_);
}

CommandFixture::CommandFixture() { trap.put_in_force(); }

void CommandFixture::type_and_look(char key) {
  terminal.type(std::string_view(&key, 1));
  terminal.before_last_key([this] { looks_.push_back(screen_dump(console)); });
}

std::string CommandFixture::looked_row(std::size_t nth, int row) const {
  if (nth >= looks_.size()) return "<no screen kept>";
  return dump_row(looks_[nth], row);
}

bool CommandFixture::run(void (*command)(CommandContext&), std::string_view command_text) {
  console.set_colour(15, 0);
  console.clear_screen();
  draw_main_screen(console);
  // The command as the prompt's line entry leaves it, cursor on row 8.
  console.write_text(command_text);
  console.new_line();
  try {
    command(context);
  } catch (const KeysExhausted&) {
    return false;
  }
  return true;
}

void CommandFixture::run_loop_until_keys_run_out() {
  try {
    command_loop(context);
  } catch (const KeysExhausted&) {
  }
}

std::string stored(std::string_view number, std::string_view real_name, std::string_view handle) {
  std::string bytes;
  for (std::string_view line : {number, real_name, handle}) {
    bytes.append(line);
    bytes.append("\r\n");
  }
  return bytes;
}

std::string centred(std::string_view body) {
  return std::string(39 - body.size() / 2, ' ') + std::string(body);
}

std::string dump_row(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = dump.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return dump.substr(start, dump.find('\n', start) - start);
}

}  // namespace dg::testing
