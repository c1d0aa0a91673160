#pragma once

#include <string>
#include <variant>

namespace larkpost::runtime {

// Requests a thread may make of a window. The application carries them out on the main thread, in
// the order they were made; a request for a window that no longer exists does nothing.
namespace request {
struct Center {};
struct Show {};
struct Unminimize {};
struct Focus {};
struct KeepAbove {
  bool on;
};
// Runs script text in the top-level frame of the window's web view. The caller owns the text's
// safety: outside values enter it only as JSON literals.
struct Eval {
  std::string script;
};
// Sends the web view to a URL, as assigning the page's location does.
struct Navigate {
  std::string url;
};
}  // namespace request

using WindowRequest =
    std::variant<request::Center, request::Show, request::Unminimize, request::Focus,
                 request::KeepAbove, request::Eval, request::Navigate>;

}  // namespace larkpost::runtime
