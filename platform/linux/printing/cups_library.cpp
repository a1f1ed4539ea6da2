/*
 * Fills a CupsCalls table by looking up each libcups function under its exported name, and passes
 * that lookup to library_calls together with the library name the caller chose.
 */
#include "platform/linux/printing/cups_library.h"

#include "platform/linux/calls/library_calls.h"

namespace dg {

namespace {

// The chain stops at the first name that is not found and leaves the later pointers unset, so c is
// fit for use only after true. A field added to CupsCalls needs its own lookup here.
bool find_all(const LibrarySymbols& library, CupsCalls& c) {
  return library.find("cupsGetOption", c.get_option) && library.find("cupsFreeDests", c.free_dests) &&
         library.find("cupsGetNamedDest", c.get_named_dest) && library.find("cupsSetServer", c.set_server) &&
         library.find("cupsServer", c.server) && library.find("cupsEncryption", c.encryption) &&
         library.find("ippPort", c.ipp_port) && library.find("httpConnect2", c.http_connect) &&
         library.find("httpSetTimeout", c.http_set_timeout) && library.find("httpClose", c.http_close) &&
         library.find("cupsCreateJob", c.create_job) && library.find("cupsStartDocument", c.start_document) &&
         library.find("cupsWriteRequestData", c.write_request_data) &&
         library.find("cupsFinishDocument", c.finish_document) && library.find("cupsCancelJob2", c.cancel_job);
}

}  // namespace

const CupsCalls* cups_calls(const char* library) { return library_calls(library, find_all); }

}  // namespace dg
