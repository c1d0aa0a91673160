#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/instance/name_claim.h"
#include "core/runtime/app_handle.h"
#include "core/runtime/service.h"

namespace larkpost::instance {

// Receives what a later launch forwarded: its arguments (program path first) and its working
// directory ("" when unknown). Called on the guard's bus thread, one call at a time, any number
// of times, so it may use only what the application allows off the main thread.
using SecondInstanceHandler = std::function<void(
    const runtime::AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd)>;

// The "single-instance" service. The process claimed the name before the application existed
// (a later instance never gets this far); initialising the service keeps `claimed` as application
// state and hands the calls of later launches to `handler`: first those held while the
// application was starting, in the order they came, then each as it comes. At exit the owner
// gives the name back.
[[nodiscard]] std::unique_ptr<runtime::Service> make_single_instance_guard(
    SecondInstanceHandler handler, ClaimedName claimed);

}  // namespace larkpost::instance
