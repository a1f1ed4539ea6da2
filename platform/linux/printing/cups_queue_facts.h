#pragma once
// The default print queue as the CUPS server tells it, for the doctor:
// whether libcups loads, the server answers within timeout, there is a
// default queue, and it takes jobs (cups_queue_state.h).
#include <chrono>

#include "platform/system_facts.h"

namespace dg {

PrintQueueFacts default_print_queue_facts(std::chrono::milliseconds timeout);

}  // namespace dg
