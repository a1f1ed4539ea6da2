#include "commands/view_command.h"

#include <string_view>

#include "commands/printer_line.h"
#include "console/keyboard.h"
#include "store/phone_record.h"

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
constexpr int kPromptRow = 24;
constexpr int kRecordForeground = 8;  // dark grey on black
constexpr int kRecordBackground = 0;

// The columns at which the three fields of a record begin, on the screen
// and on paper alike.
constexpr int kNumberColumn = 1;
constexpr int kRealNameColumn = 13;
constexpr int kHandleColumn = 45;

// The end test as one step under the trap.
bool list_at_end(CommandContext& context) {
  bool at_end = false;
  context.trap.run_step([&] { at_end = context.list.list_at_end(); });
  return at_end;
}

// The whole record is one step: a retry reads all three fields again,
// from wherever the failed read left the list.
void read_whole_record(CommandContext& context, PhoneRecord& record) {
  StepsAsOne steps_as_one;
  context.trap.run_step([&] { context.list.read_record(record, steps_as_one); });
}

void close_list(CommandContext& context) {
  context.trap.run_step([&] { context.list.close_list(); });
}

void show_end_of_file(Console& console) {
  console.move_cursor(kEndMessageRow, 1);
  console.write_centred(kEndOfFile);
  wait_any_key(console);
}

void blank_screen_page(Console& console) {
  for (int row = kFirstPageRow; row <= kLastPageRow; ++row) console.clear_row(row);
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
  blank_screen_page(context.console);
  for (int row = kFirstPageRow; row <= kLastPageRow; ++row) {
    if (list_at_end(context)) {
      close_list(context);
      return false;
    }
    read_whole_record(context, record);
    write_record_on_screen(context.console, row, record);
  }
  return true;
}

void list_on_screen(CommandContext& context) {
  context.trap.run_step([&] { context.list.open_list_for_reading(); });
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

// Ends the listing's print job however the listing ends: what was printed
// before an Abort or a break is delivered as it stands.
class PrintJobGuard {
 public:
  explicit PrintJobGuard(PrinterLine& printer) : printer_(printer) {}
  ~PrintJobGuard() {
    try {
      printer_.end_listing();
    } catch (...) {
      // The listing is being given up already; there is no one to tell.
    }
  }
  PrintJobGuard(const PrintJobGuard&) = delete;
  PrintJobGuard& operator=(const PrintJobGuard&) = delete;

 private:
  PrinterLine& printer_;
};

void list_on_printer(CommandContext& context) {
  context.console.move_cursor(kFirstPageRow, 1);
  context.console.write_centred(kReadyPrinter);
  wait_any_key(context.console);
  PrintJobGuard job(context.printer);
  print_header(context);
  context.trap.run_step([&] { context.list.open_list_for_reading(); });
  PhoneRecord record;
  while (!list_at_end(context)) {
    read_whole_record(context, record);
    print_record(context, record);
  }
  context.trap.run_step([&] { context.printer.end_listing(); });
  close_list(context);
}

}  // namespace

void view_command(CommandContext& context) {
  context.console.move_cursor(kPromptRow, 1);
  context.console.write_centred(kChoicePrompt);
  switch (read_choice(context.console, "SPQ")) {
    case 'S': list_on_screen(context); break;
    case 'P': list_on_printer(context); break;
    default: return;  // Q: nothing has been opened
  }
  show_end_of_file(context.console);
}

}  // namespace dg
