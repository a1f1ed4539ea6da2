#pragma once
// The callers the tests keep on their lists, as records and as the bytes
// the list holds them in. Every field differs between any two of them, and
// none needs quoting.
#include <string>

#include "store/list/phone_record.h"
#include "tests/fakes/stored_record.h"

namespace dg::testing {

inline const PhoneRecord kAnn{"5550101234", "Ann Lee", "Quill"};
inline const PhoneRecord kBo{"5550109876", "Bo Tran", "Kite"};
inline const PhoneRecord kCy{"5550105555", "Cy Dahl", "Owl"};
inline const PhoneRecord kDee{"5550107777", "Dee Ray", "Moth"};

inline const std::string kAnnLines = stored(kAnn);  // "5550101234\r\nAnn Lee\r\nQuill\r\n"
inline const std::string kBoLines = stored(kBo);
inline const std::string kCyLines = stored(kCy);
inline const std::string kDeeLines = stored(kDee);

}  // namespace dg::testing
