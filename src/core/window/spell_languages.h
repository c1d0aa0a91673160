#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/support/locale_names.h"

namespace larkpost::window {

// The language spell checking falls back to when the environment names none with a dictionary.
inline constexpr const char* kFallbackSpellLanguage = "en_US";

// The languages to check spelling in, most preferred first: the locales the environment names
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; "de_AT.UTF-8" → "de_AT"), once each, keeping only those
// with a Hunspell dictionary ("<language>.dic") where the spell checker looks for one: the user's
// own in <config>/enchant/hunspell (<config> is the user's configuration directory, see
// support::user_directory) and the system's in usr/share/hunspell under `root`. When none is left
// the answer is the fallback language alone, whether or not its dictionary is there: the spell
// checker then skips it as it skips any missing dictionary, rather than picking one of its own.
[[nodiscard]] std::vector<std::string> spell_checking_languages(const support::EnvLookup& env,
                                                                const std::filesystem::path& root);

}  // namespace larkpost::window
