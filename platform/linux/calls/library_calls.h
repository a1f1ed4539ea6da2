#pragma once
// Calls found by name in a shared library that is opened when a run first
// needs them rather than at start-up: the dynamic loader has nothing more
// to resolve for the runs that never make them.
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace dg {

// The symbols of an opened library.
class LibrarySymbols {
 public:
  explicit LibrarySymbols(void* library) : library_(library) {}

  // Sets function to the symbol of that name; false when there is none.
  template <typename Function>
  bool find(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(symbol(name));  // NOLINT: dlsym gives functions as void*
    return function != nullptr;
  }

 private:
  void* symbol(const char* name) const;
  void* library_;
};

// The library of that name opened, or null; closing it with close_library.
void* open_library(const char* name);
void close_library(void* library);

// The calls find_all fills in from the library of that name, loaded once
// per name and kept, with the library, for the process's life; null when
// the library cannot be opened or find_all misses one (remembered too).
template <typename Calls>
const Calls* library_calls(const char* name, bool (*find_all)(const LibrarySymbols&, Calls&)) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Calls>> loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  auto [entry, added] = loaded.try_emplace(name);
  if (!added) return entry->second.get();
  void* library = open_library(name);
  if (library == nullptr) return nullptr;
  auto calls = std::make_unique<Calls>();
  if (!find_all(LibrarySymbols(library), *calls)) {
    close_library(library);
    return nullptr;
  }
  entry->second = std::move(calls);
  return entry->second.get();
}

}  // namespace dg
