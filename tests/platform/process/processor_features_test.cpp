// The features the scanner chooses its code by, against the processor's
// own cpuid and the registers the kernel saves: a feature claimed that the
// processor lacks, or whose registers a task switch loses, would run
// instructions that fault or corrupt; one missed leaves a faster one unused.
#include "platform/linux/process/processor_features.h"

#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>

#include <cstdint>
#endif

namespace dg {
namespace {

#if defined(__x86_64__)
struct Cpuid {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Cpuid cpuid(unsigned leaf, unsigned subleaf) {
  Cpuid r;
  if (__get_cpuid_count(leaf, subleaf, &r.eax, &r.ebx, &r.ecx, &r.edx) == 0) return {};
  return r;
}

bool bit(unsigned word, int n) { return ((word >> n) & 1U) != 0; }

// The state components the kernel saves on a switch (XCR0), where the
// processor lets us ask (OSXSAVE).
std::uint64_t saved_state() {
  if (!bit(cpuid(1, 0).ecx, 27)) return 0;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

TEST(ProcessorFeatures, AreWhatCpuidListsAndTheKernelSaves) {
  const Cpuid basic = cpuid(1, 0);
  const Cpuid extended = cpuid(7, 0);
  const std::uint64_t state = saved_state();
  const bool ymm = (state & 0x6) == 0x6;           // SSE and AVX state
  const bool zmm = ymm && (state & 0xE0) == 0xE0;  // and the AVX-512 state
  const ProcessorFeatures features = processor_features();
  EXPECT_EQ(features.popcnt, bit(basic.ecx, 23));
  EXPECT_EQ(features.bmi1, bit(extended.ebx, 3));
  EXPECT_EQ(features.bmi2, bit(extended.ebx, 8));
  EXPECT_EQ(features.avx2, bit(extended.ebx, 5) && ymm);
  EXPECT_EQ(features.avx512f, bit(extended.ebx, 16) && zmm);
  EXPECT_EQ(features.avx512bw, bit(extended.ebx, 30) && zmm);
  EXPECT_EQ(features.avx512vbmi2, bit(extended.ecx, 6) && zmm);
}
#endif

}  // namespace
}  // namespace dg
