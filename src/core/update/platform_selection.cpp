/*
 * Chooses one download from a manifest. The single form answers at once, whatever the target or
 * kind; the platform form is searched by exact key, using either the override alone or a candidate
 * list ordered from specific to general.
 */
#include "core/update/platform_selection.h"

#include <vector>

namespace larkpost::update {

namespace {

// Formats the tried keys for the failure message: a and b become ["a", "b"].
std::string quoted_list(const std::vector<std::string>& keys) {
  std::string list = "[";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    list += (i == 0 ? "\"" : ", \"") + keys[i] + "\"";
  }
  return list + "]";
}

}  // namespace

std::expected<PlatformEntry, std::string> select_download(
    const Manifest& manifest, const std::optional<std::string>& target_override, PackageKind kind) {
  if (const auto* single = std::get_if<PlatformEntry>(&manifest.downloads)) {
    return *single;
  }
  const auto& platforms = std::get<Platforms>(manifest.downloads);

  if (target_override) {
    if (const auto found = platforms.find(*target_override); found != platforms.end()) {
      return found->second;
    }
    // An override has no fallback to this machine's own keys.
    return std::unexpected("the platform `" + *target_override +
                           "` was not found in the response `platforms` object");
  }

  const std::string base = std::string(kUpdaterOs) + "-" + std::string(kUpdaterArch);
  std::vector<std::string> candidates;
  // For deb the list is linux-x86_64-deb, then linux-x86_64; an unknown kind leaves only the
  // latter.
  if (kind != PackageKind::unknown) {
    candidates.push_back(base + "-" + std::string(package_kind_name(kind)));
  }
  candidates.push_back(base);
  for (const std::string& key : candidates) {
    if (const auto found = platforms.find(key); found != platforms.end()) {
      return found->second;
    }
  }
  return std::unexpected("None of the fallback platforms `" + quoted_list(candidates) +
                         "` were found in the response `platforms` object");
}

}  // namespace larkpost::update
