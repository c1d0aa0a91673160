#pragma once

#include <string>

namespace larkpost::update {

// The one error type of the update service: check, download, verification and installation all
// fail with it. `message` is the text shown to pages and written by the background task.
struct UpdateError {
  std::string message;

  friend bool operator==(const UpdateError&, const UpdateError&) = default;
};

}  // namespace larkpost::update
