#include "commands/view_command.h"

#include <optional>
#include <string>
#include <string_view>

#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "commands/printer_line.h"
#include "console/keyboard.h"
#include "store/list/phone_record.h"

namespace dg {

namespace {

constexpr std::string_view kChoicePrompt = "1404print to [S]creen or [P]rinter or [Q]uit ?";
constexpr std::string_view kReadyPrinter = "1500Ready printer";
constexpr std::string_view kEndOfFile = "3101End of File";
constexpr std::string_view kHeaderTitle = "DIALGUARD Version .01 by CORVANE Software";
constexpr std::string_view kHeaderBoard = "The Velmire BBS  555-010-4477";

constexpr int kFirstPageRow = 7;
constexpr int kLastPageRow = 22;
constexpr int kEndMessageRow = 23;
constexpr int kRecordForeground = 8;  // dark grey on black
constexpr int kRecordBackground = 0;

// The columns at which the three fields of a record begin, on the screen
// and on paper alike.
constexpr int kNumberColumn = 1;
constexpr int kRealNameColumn = 13;
constexpr int kHandleColumn = 45;

// The whole record is one step: a retry reads all three fields again,
// from wherever the failed read left the list.
void read_whole_record(CommandContext& context, PhoneRecord& record) {
  StepsAsOne steps_as_one;
  context.trap.run_step([&] { context.list.read_record(record, steps_as_one); });
}

// Where the list ends at a Ctrl-Z with data after it, the end message
// says so: that data is never shown.
void show_end_of_file(Console& console, const PhoneList& list) {
  if (const std::optional<std::uint64_t> mark = list.data_after_end_mark()) {
    write_centred_at(
        console, kEndMessageRow,
        "3101End of File - data after the end mark at offset " + std::to_string(*mark) + " not shown");
  } else {
    write_centred_at(console, kEndMessageRow, kEndOfFile);
  }
  wait_any_key(console);
}

void write_record_on_screen(Console& console, int row, const PhoneRecord& record) {
  console.move_cursor(row, 1);
  console.set_colour(kRecordForeground, kRecordBackground);
  console.tab_to_column(kNumberColumn);
  console.write_text(record.number);
  console.tab_to_column(kRealNameColumn);
  console.write_text(record.real_name);
  console.tab_to_column(kHandleColumn);
  console.write_text(record.handle);
}

// Fills one page from the list; false once the list has ended (and been
// closed) on it.
bool show_one_page(CommandContext& context, PhoneRecord& record) {
  clear_rows(context.console, kFirstPageRow, kLastPageRow);
  for (int row = kFirstPageRow; row <= kLastPageRow; ++row) {
    if (list_at_end_step(context)) {
      close_list_step(context);
      return false;
    }
    read_whole_record(context, record);
    write_record_on_screen(context.console, row, record);
  }
  return true;
}

void list_on_screen(CommandContext& context) {
  open_list_step(context);
  PhoneRecord record;
  while (show_one_page(context, record)) wait_any_key(context.console);
}

void print_header(CommandContext& context) {
  PrinterLine& printer = context.printer;
  context.trap.run_step([&] {
    printer.printer_write(kHeaderTitle);
    printer.printer_line_end();
  });
  context.trap.run_step([&] {
    printer.printer_write(kHeaderBoard);
    printer.printer_line_end();
  });
  context.trap.run_step([&] { printer.printer_line_end(); });
  context.trap.run_step([&] { printer.printer_line_end(); });
}

// One record line, a step from its first tab to its line end.
void print_record(CommandContext& context, const PhoneRecord& record) {
  PrinterLine& printer = context.printer;
  context.trap.run_step([&] {
    printer.printer_tab(kNumberColumn);
    printer.printer_write(record.number);
    printer.printer_tab(kRealNameColumn);
    printer.printer_write(record.real_name);
    printer.printer_tab(kHandleColumn);
    printer.printer_write(record.handle);
    printer.printer_line_end();
  });
}

// Ends the listing's print job when the listing is left before its own
// end step (an Abort, a break): what was printed is delivered as it stands.
class PrintJobGuard {
 public:
  explicit PrintJobGuard(PrinterLine& printer) : printer_(printer) {}
  ~PrintJobGuard() {
    if (dismissed_) return;
    try {
      printer_.end_listing();
    } catch (...) {
      // The listing is being given up already; there is no one to tell.
    }
  }
  // The listing ends its job itself, under the error trap.
  void dismiss() { dismissed_ = true; }
  PrintJobGuard(const PrintJobGuard&) = delete;
  PrintJobGuard& operator=(const PrintJobGuard&) = delete;

 private:
  PrinterLine& printer_;
  bool dismissed_ = false;
};

void list_on_printer(CommandContext& context) {
  write_centred_at(context.console, kFirstPageRow, kReadyPrinter);
  wait_any_key(context.console);
  PrintJobGuard job(context.printer);
  print_header(context);
  open_list_step(context);
  PhoneRecord record;
  while (!list_at_end_step(context)) {
    read_whole_record(context, record);
    print_record(context, record);
  }
  job.dismiss();
  context.trap.run_step([&] { context.printer.end_listing(); });
  close_list_step(context);
}

}  // namespace

void view_command(CommandContext& context) {
  write_centred_at(context.console, kPromptRow, kChoicePrompt);
  switch (read_choice(context.console, "SPQ")) {
    case 'S': list_on_screen(context); break;
    case 'P': list_on_printer(context); break;
    default: return;  // Q: nothing has been opened
  }
  show_end_of_file(context.console, context.list);
}

}  // namespace dg
