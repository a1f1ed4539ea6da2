// The CUPS calls the program declares by hand, held to the library's own
// headers where they are installed: a call's parameters, its result, the
// structures it passes and the constants the printer compares with.
#include <gtest/gtest.h>

#if __has_include(<cups/cups.h>)
#include <cups/cups.h>

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "platform/linux/printing/cups_api.h"

namespace dg {
namespace {

// Whether a value of type Ours is passed as one of type Real is: the same
// type, a pointer to a structure declared to match, an int for one of the
// library's enums, or a function (a callback) whose every part does.
template <class Ours, class Real>
struct Passes : std::is_same<Ours, Real> {};
template <class Real>
struct Passes<int, Real>
    : std::bool_constant<std::is_same_v<int, Real> || (std::is_enum_v<Real> && sizeof(Real) == sizeof(int))> {};
template <class Ours, class Real>
struct Passes<Ours*, Real*> : Passes<Ours, Real> {};
template <>
struct Passes<cups::cups_option_t, ::cups_option_t> : std::true_type {};
template <>
struct Passes<cups::cups_dest_t, ::cups_dest_t> : std::true_type {};
template <class OursResult, class... OursParameters, class RealResult, class... RealParameters>
struct Passes<OursResult(OursParameters...), RealResult(RealParameters...)>
    : std::bool_constant<sizeof...(OursParameters) == sizeof...(RealParameters) &&
                         Passes<OursResult, RealResult>::value &&
                         (Passes<OursParameters, RealParameters>::value && ...)> {};

template <class Ours, class Real>
constexpr bool kPasses = Passes<std::remove_pointer_t<Ours>, std::remove_pointer_t<Real>>::value;

static_assert(kPasses<cups::GetOption, decltype(&::cupsGetOption)>);
static_assert(kPasses<cups::FreeDests, decltype(&::cupsFreeDests)>);
static_assert(kPasses<cups::GetNamedDest, decltype(&::cupsGetNamedDest)>);
static_assert(kPasses<cups::SetServer, decltype(&::cupsSetServer)>);
static_assert(kPasses<cups::Server, decltype(&::cupsServer)>);
static_assert(kPasses<cups::Encryption, decltype(&::cupsEncryption)>);
static_assert(kPasses<cups::IppPort, decltype(&::ippPort)>);
static_assert(kPasses<cups::HttpConnect2, decltype(&::httpConnect2)>);
static_assert(kPasses<cups::HttpSetTimeout, decltype(&::httpSetTimeout)>);
static_assert(kPasses<cups::HttpClose, decltype(&::httpClose)>);
static_assert(kPasses<cups::CreateJob, decltype(&::cupsCreateJob)>);
static_assert(kPasses<cups::StartDocument, decltype(&::cupsStartDocument)>);
static_assert(kPasses<cups::WriteRequestData, decltype(&::cupsWriteRequestData)>);
static_assert(kPasses<cups::FinishDocument, decltype(&::cupsFinishDocument)>);
static_assert(kPasses<cups::CancelJob2, decltype(&::cupsCancelJob2)>);

static_assert(std::is_same_v<cups::http_t, ::http_t>);
static_assert(std::is_same_v<cups::http_addrlist_t, ::http_addrlist_t>);
static_assert(kPasses<cups::http_timeout_cb_t, ::http_timeout_cb_t>);

// The structures the library hands back, read field by field.
static_assert(sizeof(cups::cups_option_t) == sizeof(::cups_option_t));
static_assert(offsetof(cups::cups_option_t, name) == offsetof(::cups_option_t, name));
static_assert(offsetof(cups::cups_option_t, value) == offsetof(::cups_option_t, value));
static_assert(sizeof(cups::cups_dest_t) == sizeof(::cups_dest_t));
static_assert(offsetof(cups::cups_dest_t, name) == offsetof(::cups_dest_t, name));
static_assert(offsetof(cups::cups_dest_t, instance) == offsetof(::cups_dest_t, instance));
static_assert(offsetof(cups::cups_dest_t, is_default) == offsetof(::cups_dest_t, is_default));
static_assert(offsetof(cups::cups_dest_t, num_options) == offsetof(::cups_dest_t, num_options));
static_assert(offsetof(cups::cups_dest_t, options) == offsetof(::cups_dest_t, options));

static_assert(cups::kHttpStatusContinue == HTTP_STATUS_CONTINUE);
static_assert(cups::kIppStatusErrorBadRequest == IPP_STATUS_ERROR_BAD_REQUEST);
static_assert(std::string_view(cups::kFormatRaw) == CUPS_FORMAT_RAW);

}  // namespace
}  // namespace dg

TEST(CupsApiTest, DeclarationsMatchTheLibrarysHeaders) { SUCCEED() << "checked as this file compiled"; }
#else
TEST(CupsApiTest, DeclarationsMatchTheLibrarysHeaders) {
  GTEST_SKIP() << "no <cups/cups.h> here (libcups2-dev): the declarations are not checked";
}
#endif
