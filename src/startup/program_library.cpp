#include "startup/program_library.h"

#include <dlfcn.h>

#include <system_error>

namespace larkpost::startup {

namespace {

std::string loader_error() {
  const char* why = dlerror();
  return why != nullptr ? why : "unknown error";
}

}  // namespace

std::vector<std::filesystem::path> program_library_candidates(
    const std::filesystem::path& program) {
  const std::filesystem::path directory = program.parent_path();
  return {directory / ".." / "lib" / "larkpost-desktop" / kProgramLibraryName,
          directory / kProgramLibraryName};
}

std::expected<OwnerEntry, std::string> open_program_library(
    const std::vector<std::filesystem::path>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
      continue;
    }
    void* library = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
      return std::unexpected("cannot load the Larkpost window shell: " + loader_error());
    }
    void* entry = dlsym(library, kOwnerEntrySymbol);
    if (entry == nullptr) {
      return std::unexpected("cannot load the Larkpost window shell: " + loader_error());
    }
    return reinterpret_cast<OwnerEntry>(entry);
  }
  std::string places;
  for (const auto& candidate : candidates) {
    places += (places.empty() ? "" : ", ") + candidate.parent_path().string();
  }
  return std::unexpected(std::string("cannot find the Larkpost window shell: no ") +
                         kProgramLibraryName + " in " + places);
}

}  // namespace larkpost::startup
