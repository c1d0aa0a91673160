#include "core/window/spell_languages.h"

#include <algorithm>
#include <system_error>

#include "core/support/base_directories.h"

namespace larkpost::window {

namespace {

std::vector<std::filesystem::path> dictionary_directories(const support::EnvLookup& env,
                                                          const std::filesystem::path& root) {
  std::vector<std::filesystem::path> directories;
  if (auto config = support::user_directory(support::UserDirectory::config, env)) {
    directories.push_back(std::filesystem::path(*config) / "enchant" / "hunspell");
  }
  directories.push_back(root / "usr" / "share" / "hunspell");
  return directories;
}

bool has_dictionary(const std::vector<std::filesystem::path>& directories,
                    const std::string& language) {
  // An empty LANGUAGE part names no language.
  if (language.empty()) {
    return false;
  }
  std::error_code error;
  return std::ranges::any_of(directories, [&](const std::filesystem::path& directory) {
    // With an error_code this returns false instead of throwing when a directory is missing or
    // unreadable, so the search moves on to the next one.
    return std::filesystem::is_regular_file(directory / (language + ".dic"), error);
  });
}

}  // namespace

std::vector<std::string> spell_checking_languages(const support::EnvLookup& env,
                                                  const std::filesystem::path& root) {
  const std::vector<std::filesystem::path> directories = dictionary_directories(env, root);
  std::vector<std::string> languages;
  for (std::string& name : support::locale_names(env)) {
    // The duplicate test comes first and spares a disk lookup for names already kept. With only
    // de_AT.dic installed, the names de_AT, de, de_AT give just de_AT.
    if (std::ranges::find(languages, name) == languages.end() &&
        has_dictionary(directories, name)) {
      languages.push_back(std::move(name));
    }
  }
  if (languages.empty()) {
    languages.emplace_back(kFallbackSpellLanguage);
  }
  return languages;
}

}  // namespace larkpost::window
