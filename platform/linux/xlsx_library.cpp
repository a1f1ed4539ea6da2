#include "platform/linux/xlsx_library.h"

#ifdef DIALGUARD_HAVE_XLSXWRITER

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

std::unique_ptr<XlsxCalls> load(const char* name) {
  void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto calls = std::make_unique<XlsxCalls>();
  XlsxCalls& c = *calls;
  const bool complete = find(library, "workbook_new_opt", c.new_workbook) &&
                        find(library, "workbook_add_worksheet", c.add_worksheet) &&
                        find(library, "workbook_add_format", c.add_format) &&
                        find(library, "format_set_num_format", c.set_num_format) &&
                        find(library, "worksheet_write_string", c.write_string) &&
                        find(library, "worksheet_set_column", c.set_column) &&
                        find(library, "worksheet_freeze_panes", c.freeze_panes) &&
                        find(library, "workbook_close", c.close);
  if (!complete) {
    ::dlclose(library);
    return nullptr;
  }
  return calls;  // the library stays loaded: its calls are kept
}

}  // namespace

const XlsxCalls* xlsx_calls(const char* library) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<XlsxCalls>> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  auto [entry, added] = loaded.try_emplace(library);
  if (added) entry->second = load(library);  // a failure is remembered too
  return entry->second.get();
}

}  // namespace dg

#endif  // DIALGUARD_HAVE_XLSXWRITER
