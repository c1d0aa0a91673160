#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/runtime/app_handle.h"
#include "core/runtime/service.h"

namespace larkpost::services::event {

// Events between the application and its pages: pages listen and emit through the "event"
// commands; the application emits with emit_event.
class EventService final : public runtime::Service {
 public:
  std::string_view name() const override { return "event"; }
  std::expected<void, std::string> initialise(const runtime::AppHandle& app,
                                              const nlohmann::json* section) override;
  std::span<const runtime::Command> commands() const override;
};

// True when `name` holds only letters, digits, "-", "/", ":" and "_".
[[nodiscard]] bool valid_event_name(std::string_view name);

// Delivers `event` with `payload` to every page listener of it.
void emit_event(const runtime::AppHandle& app, std::string_view event,
                const nlohmann::json& payload);

}  // namespace larkpost::services::event
