#pragma once
// What the processor running the program can do, as far as the bulk
// scanner's choice of byte classifier needs to know. The platform answers
// (platform/linux asks the C library, which asked the processor once as it
// loaded the program); every feature is false where nobody has said.
namespace dg {

struct ProcessorFeatures {
  bool avx2 = false;
  bool bmi1 = false;
  bool bmi2 = false;
  bool popcnt = false;
  bool avx512f = false;
  bool avx512bw = false;
  bool avx512vbmi2 = false;
};

}  // namespace dg
