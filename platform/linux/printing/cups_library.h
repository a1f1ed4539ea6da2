#pragma once
// The few CUPS client calls the default-queue printer makes, found in
// libcups when a listing first goes to the default queue rather than at
// start-up: the dynamic loader then has no libcups (and its thirty-odd
// libraries) to resolve for the command line, which never prints.
// The calls as cups_api.h declares them.
#include "platform/linux/printing/cups_api.h"

namespace dg {

struct CupsCalls {
  cups::GetOption get_option;
  cups::FreeDests free_dests;
  cups::GetNamedDest get_named_dest;
  cups::SetServer set_server;
  cups::Server server;
  cups::Encryption encryption;
  cups::IppPort ipp_port;
  cups::HttpConnect2 http_connect;
  cups::HttpSetTimeout http_set_timeout;
  cups::HttpClose http_close;
  cups::CreateJob create_job;
  cups::StartDocument start_document;
  cups::WriteRequestData write_request_data;
  cups::FinishDocument finish_document;
  cups::CancelJob2 cancel_job;
};

// The calls of the library of that name, loaded once and kept for the
// process's life; null when it cannot be loaded or lacks one of them.
const CupsCalls* cups_calls(const char* library);

}  // namespace dg
