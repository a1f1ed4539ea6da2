#include "platform/linux/process/processor_features.h"

namespace dg {

ProcessorFeatures processor_features() {
  ProcessorFeatures features;
#if defined(__x86_64__)
  // The compiler's runtime answers what the processor has and the kernel
  // lets us use (the AVX registers saved on a switch), not merely what
  // cpuid lists.
  __builtin_cpu_init();
  features.avx2 = __builtin_cpu_supports("avx2");
  features.bmi1 = __builtin_cpu_supports("bmi");
  features.bmi2 = __builtin_cpu_supports("bmi2");
  features.popcnt = __builtin_cpu_supports("popcnt");
  features.avx512f = __builtin_cpu_supports("avx512f");
  features.avx512bw = __builtin_cpu_supports("avx512bw");
  features.avx512vbmi2 = __builtin_cpu_supports("avx512vbmi2");
#endif
  return features;
}

}  // namespace dg
