/*
 * Compares attribute texts as they come, without parsing them; an absent attribute, passed as an
 * empty view, raises no error.
 */
#include "platform/linux/printing/cups_queue_state.h"

#include "platform/raised_error.h"

namespace dg {

namespace {
constexpr std::string_view kStopped = "5";
constexpr std::string_view kMediaEmpty = "media-empty";
constexpr std::string_view kNotAccepting = "false";
}  // namespace

int cups_queue_error(const CupsQueueState& state) {
  // Searched as a substring: "media-empty-error" matches too, and wins even when printer_state is
  // "5".
  if (state.printer_state_reasons.find(kMediaEmpty) != std::string_view::npos) {
    return error_number::kOutOfPaper;
  }
  if (state.printer_state == kStopped || state.printer_is_accepting_jobs == kNotAccepting) {
    return error_number::kDeviceIO;
  }
  return 0;
}

}  // namespace dg
