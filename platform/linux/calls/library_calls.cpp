#include "platform/linux/calls/library_calls.h"

#include <dlfcn.h>

namespace dg {

void* LibrarySymbols::symbol(const char* name) const { return ::dlsym(library_, name); }

void* open_library(const char* name) { return ::dlopen(name, RTLD_NOW | RTLD_LOCAL); }

void close_library(void* library) { ::dlclose(library); }

}  // namespace dg
