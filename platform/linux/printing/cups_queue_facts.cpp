/*
 * Asks the print server once about its default queue: load the library, connect, fetch the queue,
 * judge its state. The first step that fails supplies the problem text. The state is judged by
 * cups_queue_error, as CupsPrinter does before a job, so both refuse a queue on the same grounds.
 */
#include "platform/linux/printing/cups_queue_facts.h"

#include <sys/socket.h>

#include <memory>
#include <string_view>

#include "platform/linux/printing/cups_library.h"
#include "platform/linux/printing/cups_printer.h"
#include "platform/linux/printing/cups_queue_state.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

std::string_view option_of(const CupsCalls& cups, const cups::cups_dest_t& dest, const char* name) {
  // cupsGetOption gives null for an attribute the queue lacks, which becomes an empty view. Other
  // views point into dest's options and last only until dest is freed.
  const char* value = cups.get_option(name, dest.num_options, dest.options);
  return value ? std::string_view(value) : std::string_view();
}

}  // namespace

PrintQueueFacts default_print_queue_facts(std::chrono::milliseconds timeout) {
  const CupsCalls* cups = cups_calls(kCupsLibraryName);
  if (cups == nullptr) return {"", std::string("the CUPS library (") + kCupsLibraryName + ") cannot be loaded"};
  cups->set_server(nullptr);
  cups::http_t* http = cups->http_connect(cups->server(), cups->ipp_port(), nullptr, AF_UNSPEC, cups->encryption(),
                                          1, static_cast<int>(timeout.count()), nullptr);
  if (http == nullptr) return {"", std::string("the print server ") + cups->server() + " cannot be reached"};
  PrintQueueFacts facts;
  cups::cups_dest_t* dest = cups->get_named_dest(http, nullptr, nullptr);
  if (dest == nullptr) {
    facts.problem = std::string("the print server ") + cups->server() + " has no default print queue";
  } else {
    facts.name = dest->name;
    const CupsQueueState state{option_of(*cups, *dest, "printer-state"),
                               option_of(*cups, *dest, "printer-state-reasons"),
                               option_of(*cups, *dest, "printer-is-accepting-jobs")};
    // With 0 neither test below matches, and problem stays as it was constructed.
    const int error = cups_queue_error(state);
    if (error == error_number::kOutOfPaper) facts.problem = "it is out of paper";
    if (error == error_number::kDeviceIO) facts.problem = "it is stopped or refuses jobs";
    // Freed only now, since the views in state borrow from dest.
    cups->free_dests(1, dest);
  }
  cups->http_close(http);
  return facts;
}

}  // namespace dg
