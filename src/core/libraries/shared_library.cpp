#include "core/libraries/shared_library.h"

#include <dlfcn.h>

namespace larkpost::libraries {

namespace {

std::string loader_error(const std::string& fallback) {
  const char* why = dlerror();
  return why != nullptr ? std::string(why) : fallback;
}

}  // namespace

std::expected<SharedLibrary, std::string> SharedLibrary::open(const std::string& soname) {
  void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    return std::unexpected(loader_error(soname + ": cannot be opened"));
  }
  return SharedLibrary(handle);
}

std::expected<void*, std::string> SharedLibrary::symbol(const char* name) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) {
    return std::unexpected(loader_error(std::string(name) + ": no such symbol"));
  }
  return address;
}

void SharedLibrary::close() {
  dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace larkpost::libraries
