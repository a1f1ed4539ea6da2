#include "platform/linux/process/processor_features.h"

#if defined(__x86_64__)
#if defined(__clang__)
// The header's inline functions return C's _Bool, a word clang's C++ does
// not know (g++ takes it as bool).
#define _Bool bool  // NOLINT(bugprone-reserved-identifier,cppcoreguidelines-macro-usage)
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace dg {

ProcessorFeatures processor_features() {
  ProcessorFeatures features;
#if defined(__x86_64__)
  // "Active" is what the processor has and the kernel lets us use (the
  // AVX registers saved on a switch), not merely what cpuid lists.
  features.avx2 = CPU_FEATURE_ACTIVE(AVX2);
  features.bmi1 = CPU_FEATURE_ACTIVE(BMI1);
  features.bmi2 = CPU_FEATURE_ACTIVE(BMI2);
  features.popcnt = CPU_FEATURE_ACTIVE(POPCNT);
  features.avx512f = CPU_FEATURE_ACTIVE(AVX512F);
  features.avx512bw = CPU_FEATURE_ACTIVE(AVX512BW);
  features.avx512vbmi2 = CPU_FEATURE_ACTIVE(AVX512_VBMI2);
#endif
  return features;
}

}  // namespace dg
