#pragma once
// This processor's features as the C library found them when it loaded the
// program: no cpuid of our own at start-up. Never fails; all false off
// x86-64.
#include "platform/processor_features.h"

namespace dg {

ProcessorFeatures processor_features();

}  // namespace dg
