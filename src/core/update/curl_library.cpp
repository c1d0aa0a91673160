/*
 * Opens libcurl at run time and gathers its functions in a table of pointers that callers use in
 * place of linked symbols. Loading opens the library, looks up the names and runs the global
 * initialisation, in that order; curl_library then keeps the outcome for the whole process.
 */
#include "core/update/curl_library.h"

#include <dlfcn.h>

namespace larkpost::update {

namespace {

// The pointer type is deduced from the variable passed in, so the cast matches it. Only the first
// absent name is kept, which lets the caller make all its lookups and test once at the end.
template <typename Function>
bool resolve(void* handle, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (function == nullptr && missing.empty()) {
    missing = name;
  }
  return function != nullptr;
}

}  // namespace

std::expected<CurlLibrary, std::string> load_curl_library(const char* soname) {
  // The handle stays open for the life of the process: libcurl keeps global state.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return std::unexpected(std::string("failed to load libcurl: ") + dlerror());
  }
  CurlLibrary library{};
  CURLcode (*global_init)(long) = nullptr;
  std::string missing;
  resolve(handle, "curl_global_init", global_init, missing);
  resolve(handle, "curl_easy_init", library.easy_init, missing);
  resolve(handle, "curl_easy_setopt", library.easy_setopt, missing);
  resolve(handle, "curl_easy_perform", library.easy_perform, missing);
  resolve(handle, "curl_easy_cleanup", library.easy_cleanup, missing);
  resolve(handle, "curl_easy_strerror", library.easy_strerror, missing);
  resolve(handle, "curl_slist_append", library.slist_append, missing);
  resolve(handle, "curl_slist_free_all", library.slist_free_all, missing);
  // This check must come before the calls below, since until here any of the pointers may be null.
  if (!missing.empty()) {
    return std::unexpected("failed to load libcurl: " + std::string(soname) + " has no " + missing);
  }
  if (const CURLcode code = global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    return std::unexpected(std::string("failed to load libcurl: ") + library.easy_strerror(code));
  }
  return library;
}

std::expected<const CurlLibrary*, std::string> curl_library() {
  // A local static is initialised once, and threads arriving meanwhile wait for it. A failure is
  // stored too, so later calls return the same error without another attempt.
  static const std::expected<CurlLibrary, std::string> library = load_curl_library("libcurl.so.4");
  if (!library) {
    return std::unexpected(library.error());
  }
  return &*library;
}

}  // namespace larkpost::update
