#include "platform/linux/cups_library.h"

#ifdef DIALGUARD_HAVE_CUPS

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dg {

namespace {

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));  // NOLINT: dlsym gives functions as void*
  return function != nullptr;
}

std::unique_ptr<CupsCalls> load(const char* name) {
  void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto calls = std::make_unique<CupsCalls>();
  CupsCalls& c = *calls;
  const bool complete =
      find(library, "cupsGetOption", c.get_option) && find(library, "cupsFreeDests", c.free_dests) &&
      find(library, "cupsGetNamedDest", c.get_named_dest) && find(library, "cupsSetServer", c.set_server) &&
      find(library, "cupsServer", c.server) && find(library, "cupsEncryption", c.encryption) &&
      find(library, "ippPort", c.ipp_port) && find(library, "httpConnect2", c.http_connect) &&
      find(library, "httpSetTimeout", c.http_set_timeout) && find(library, "httpClose", c.http_close) &&
      find(library, "cupsCreateJob", c.create_job) && find(library, "cupsStartDocument", c.start_document) &&
      find(library, "cupsWriteRequestData", c.write_request_data) &&
      find(library, "cupsFinishDocument", c.finish_document) && find(library, "cupsCancelJob2", c.cancel_job);
  if (!complete) {
    ::dlclose(library);
    return nullptr;
  }
  return calls;  // the library stays loaded: its calls are kept
}

}  // namespace

const CupsCalls* cups_calls(const char* library) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<CupsCalls>> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  auto [entry, added] = loaded.try_emplace(library);
  if (added) entry->second = load(library);  // a failure is remembered too
  return entry->second.get();
}

}  // namespace dg

#endif  // DIALGUARD_HAVE_CUPS
