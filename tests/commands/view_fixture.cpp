#include "tests/commands/view_fixture.h"

#include <cstdio>

#include "commands/view_command.h"
#include "errors/error_trap.h"
#include "shell/screens.h"
#include "tests/fakes/screen_text.h"

namespace dg::testing {

ViewFixture::ViewFixture() { trap.put_in_force(); }

void ViewFixture::set_list(const std::vector<PhoneRecord>& records) {
  std::string bytes;
  for (const PhoneRecord& record : records) bytes += record_lines(record);
  set_list(std::move(bytes));
}

void ViewFixture::type_and_look(char key) {
  terminal.type(std::string_view(&key, 1));
  terminal.before_last_key([this] { looks_.push_back(screen_dump(console)); });
}

std::string ViewFixture::looked_row(std::size_t nth, int row) const {
  if (nth >= looks_.size()) return "<no screen kept>";
  const std::string& dump = looks_[nth];
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = dump.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return dump.substr(start, dump.find('\n', start) - start);
}

ViewOutcome ViewFixture::run_view() {
  console.set_colour(15, 0);
  console.clear_screen();
  draw_main_screen(console);
  // The command as the prompt's line entry leaves it, cursor on row 8.
  console.write_text(".v");
  console.new_line();
  try {
    view_command(context);
  } catch (const KeysExhausted&) {
    return ViewOutcome::kWaiting;
  } catch (const CommandAbandoned&) {
    return ViewOutcome::kAbandoned;
  }
  return ViewOutcome::kReturned;
}

std::string record_lines(const PhoneRecord& record) {
  return record.number + "\r\n" + record.real_name + "\r\n" + record.handle + "\r\n";
}

std::vector<PhoneRecord> numbered_records(int count) {
  std::vector<PhoneRecord> records;
  for (int n = 1; n <= count; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "55501%05d", n);
    records.push_back(PhoneRecord{number, "Caller " + std::to_string(n), "Handle " + std::to_string(n)});
  }
  return records;
}

std::string centred_body(std::string_view body) {
  return std::string(39 - body.size() / 2, ' ') + std::string(body);
}

}  // namespace dg::testing
