/*
 * Picks a media type by trying checks in turn, where the first to give a result wins. Two constant
 * tables drive it, leading byte marks and path suffixes, each scanned from the top. The helpers
 * return nullopt for no match, so content_type_for can chain them with or_else and a later lookup
 * runs only when the earlier ones found nothing. The returned views point at string literals and
 * so outlive the call.
 */
#include "core/assets/content_type.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace larkpost::assets {

namespace {

using namespace std::string_view_literals;

// A file signature: leading bytes, and for container formats a second mark further in.
struct Signature {
  std::string_view magic;
  std::string_view type;
  std::size_t inner_offset = 0;
  std::string_view inner_magic = {};
};

// The sv suffix keeps zero bytes: the icon mark begins with one, and a view built from a plain
// char pointer would end there, leaving an empty mark that matches every file.
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{"\xff\xd8\xff"sv, "image/jpeg"sv},
    Signature{"GIF87a"sv, "image/gif"sv},
    Signature{"GIF89a"sv, "image/gif"sv},
    Signature{"RIFF"sv, "image/webp"sv, 8, "WEBP"sv},
    Signature{"\x00\x00\x01\x00"sv, "image/x-icon"sv},
    Signature{"wOF2"sv, "font/woff2"sv},
    Signature{"%PDF-"sv, "application/pdf"sv},
};

struct Extension {
  std::string_view suffix;
  std::string_view type;
};

constexpr std::array kExtensions{
    Extension{".html", "text/html"},     Extension{".css", "text/css"},
    Extension{".js", "text/javascript"}, Extension{".json", "application/json"},
    Extension{".png", "image/png"},      Extension{".svg", "image/svg+xml"},
    Extension{".ico", "image/x-icon"},   Extension{".txt", "text/plain"},
    Extension{".woff2", "font/woff2"},
};

std::optional<std::string_view> type_by_signature(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const Signature& signature : kSignatures) {
    // A RIFF file counts as WebP only with WEBP at bytes 8 to 11, so it needs at least 12 bytes.
    // The size test must come first, since substr throws when the offset is past the end.
    if (text.starts_with(signature.magic) &&
        (signature.inner_magic.empty() ||
         (text.size() >= signature.inner_offset + signature.inner_magic.size() &&
          text.substr(signature.inner_offset, signature.inner_magic.size()) ==
              signature.inner_magic))) {
      return signature.type;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> type_by_extension(std::string_view path) {
  const auto it = std::ranges::find_if(
      kExtensions, [path](const Extension& e) { return path.ends_with(e.suffix); });
  if (it == kExtensions.end()) {
    return std::nullopt;
  }
  return it->type;
}

}  // namespace

std::string_view content_type_for(std::string_view requested_path, std::string_view found_key,
                                  std::span<const std::uint8_t> bytes) {
  if (requested_path.ends_with(".svg")) {
    return "image/svg+xml";
  }
  // NOTE: the found entry's extension is a last resort before octet-stream. Without it a path
  // with no extension, answered by the splash page, would be sent as a download.
  return type_by_signature(bytes)
      .or_else([&] { return type_by_extension(requested_path); })
      .or_else([&] { return type_by_extension(found_key); })
      .value_or("application/octet-stream");
}

}  // namespace larkpost::assets
