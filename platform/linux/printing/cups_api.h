#pragma once
// The CUPS client calls the default-queue printer makes, declared here as
// the library's stable interface has them (libcups.so.2, CUPS 2.2 and
// later), rather than through its headers: building then needs no CUPS
// development package, whose dependencies bring a tree of image libraries.
// The library itself is loaded when a listing first goes to the default
// queue (cups_library.h). Only what the printer uses is declared; the
// names are the library's own. Where the headers are installed, a test
// (tests/platform/printing/cups_api_test.cpp) holds every declaration to
// them.
#include <cstddef>

// NOLINTNEXTLINE(bugprone-reserved-identifier): the library's own struct name
struct _http_s;
struct http_addrlist_s;

namespace dg::cups {

using http_t = ::_http_s;
using http_addrlist_t = ::http_addrlist_s;

struct cups_option_t {
  char* name;
  char* value;
};

struct cups_dest_t {
  char* name;
  char* instance;
  int is_default;
  int num_options;
  cups_option_t* options;
};

// The values the printer compares with, of the library's enums.
using http_encryption_t = int;
using http_status_t = int;
using ipp_status_t = int;
inline constexpr http_status_t kHttpStatusContinue = 100;              // HTTP_STATUS_CONTINUE
inline constexpr ipp_status_t kIppStatusErrorBadRequest = 0x0400;      // IPP_STATUS_ERROR_BAD_REQUEST
inline constexpr const char* kFormatRaw = "application/vnd.cups-raw";  // CUPS_FORMAT_RAW

using http_timeout_cb_t = int (*)(http_t* http, void* user_data);

extern "C" {
using GetOption = const char* (*)(const char* name, int num_options, cups_option_t* options);
using FreeDests = void (*)(int num_dests, cups_dest_t* dests);
using GetNamedDest = cups_dest_t* (*)(http_t* http, const char* name, const char* instance);
using SetServer = void (*)(const char* server);
using Server = const char* (*)();
using Encryption = http_encryption_t (*)();
using IppPort = int (*)();
using HttpConnect2 = http_t* (*)(const char* host, int port, http_addrlist_t* addrlist, int family,
                                 http_encryption_t encryption, int blocking, int msec, int* cancel);
using HttpSetTimeout = void (*)(http_t* http, double timeout, http_timeout_cb_t callback, void* user_data);
using HttpClose = void (*)(http_t* http);
using CreateJob = int (*)(http_t* http, const char* name, const char* title, int num_options,
                          cups_option_t* options);
using StartDocument = http_status_t (*)(http_t* http, const char* name, int job_id, const char* docname,
                                        const char* format, int last_document);
using WriteRequestData = http_status_t (*)(http_t* http, const char* buffer, std::size_t length);
using FinishDocument = ipp_status_t (*)(http_t* http, const char* name);
using CancelJob2 = ipp_status_t (*)(http_t* http, const char* name, int job_id, int purge);
}

}  // namespace dg::cups
