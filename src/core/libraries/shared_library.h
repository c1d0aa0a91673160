#pragma once

#include <expected>
#include <string>

namespace larkpost::libraries {

// A shared library opened at run time: the program maps it when a feature first needs it rather
// than at start-up, or can start without it. Opened libraries stay loaded for the process, so
// the functions taken from one stay valid.
class SharedLibrary {
 public:
  // Opens `soname` with lazy binding; the error is the loader's own message.
  [[nodiscard]] static std::expected<SharedLibrary, std::string> open(const std::string& soname);

  // Sets `out`, a pointer to a function of the declared type, to the library's function `name`.
  // When the library has none, `out` stays as it was and `error` gets the loader's message.
  template <class Function>
  bool take(const char* name, Function& out, std::string& error) const {
    auto address = symbol(name);
    if (!address) {
      error = address.error();
      return false;
    }
    out = reinterpret_cast<Function>(*address);
    return true;
  }

  // Unloads the library; only for one that turned out unusable, before any of its functions was
  // taken into use.
  void close();

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  [[nodiscard]] std::expected<void*, std::string> symbol(const char* name) const;

  void* handle_;
};

}  // namespace larkpost::libraries
