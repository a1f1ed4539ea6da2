// The C library's answer names the features the compiler's own cpuid
// question names: a feature read from the wrong slot would let the scanner
// run instructions the processor lacks, or leave a faster one unused.
#include "platform/linux/process/processor_features.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

#if defined(__x86_64__)
TEST(ProcessorFeatures, AgreeWithTheCompilersCpuid) {
  __builtin_cpu_init();
  const ProcessorFeatures features = processor_features();
  EXPECT_EQ(features.avx2, __builtin_cpu_supports("avx2") != 0);
  EXPECT_EQ(features.bmi1, __builtin_cpu_supports("bmi") != 0);
  EXPECT_EQ(features.bmi2, __builtin_cpu_supports("bmi2") != 0);
  EXPECT_EQ(features.popcnt, __builtin_cpu_supports("popcnt") != 0);
  EXPECT_EQ(features.avx512f, __builtin_cpu_supports("avx512f") != 0);
  EXPECT_EQ(features.avx512bw, __builtin_cpu_supports("avx512bw") != 0);
  EXPECT_EQ(features.avx512vbmi2, __builtin_cpu_supports("avx512vbmi2") != 0);
}
#endif

}  // namespace
}  // namespace dg
