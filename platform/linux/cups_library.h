#pragma once
// The few CUPS client calls the default-queue printer makes, found in
// libcups when a listing first goes to the default queue rather than at
// start-up: the dynamic loader then has no libcups (and its thirty-odd
// libraries) to resolve for the command line, which never prints.
// Compiled against the CUPS headers, so the types are the library's own.
#ifdef DIALGUARD_HAVE_CUPS
#include <cups/cups.h>

namespace dg {

struct CupsCalls {
  decltype(&::cupsGetOption) get_option;
  decltype(&::cupsFreeDests) free_dests;
  decltype(&::cupsGetNamedDest) get_named_dest;
  decltype(&::cupsSetServer) set_server;
  decltype(&::cupsServer) server;
  decltype(&::cupsEncryption) encryption;
  decltype(&::ippPort) ipp_port;
  decltype(&::httpConnect2) http_connect;
  decltype(&::httpSetTimeout) http_set_timeout;
  decltype(&::httpClose) http_close;
  decltype(&::cupsCreateJob) create_job;
  decltype(&::cupsStartDocument) start_document;
  decltype(&::cupsWriteRequestData) write_request_data;
  decltype(&::cupsFinishDocument) finish_document;
  decltype(&::cupsCancelJob2) cancel_job;
};

// The calls of the library of that name, loaded once and kept for the
// process's life; null when it cannot be loaded or lacks one of them.
const CupsCalls* cups_calls(const char* library);

}  // namespace dg

#endif  // DIALGUARD_HAVE_CUPS
