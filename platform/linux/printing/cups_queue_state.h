#pragma once
// What a print queue's state says about a new listing, from the queue's
// attributes as the print server reports them. Kept apart from the CUPS
// client so that it can be tested without a server.
#include <string_view>

namespace dg {

struct CupsQueueState {
  std::string_view printer_state;              // "3" idle, "4" printing, "5" stopped
  std::string_view printer_state_reasons;      // "none", "media-empty-error,..."
  std::string_view printer_is_accepting_jobs;  // "true" or "false"
};

// 27 when the queue reports that it is out of paper (media-empty, in any
// of its forms); else 57 when the queue is stopped (disabled) or refuses
// jobs; else 0.
int cups_queue_error(const CupsQueueState& state);

}  // namespace dg
