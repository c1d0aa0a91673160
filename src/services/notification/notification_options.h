#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace larkpost::services::notification {

// The `options` argument of "plugin:notification|notify". Only title, body, icon and sound have an
// effect on this platform; the other members are decoded so that a page sending them keeps being
// accepted with the same JSON types. A member that is absent or null is nullopt.
struct NotificationOptions {
  std::optional<std::int32_t> id;         // a JSON integer in the 32-bit signed range
  std::optional<std::string> channel_id;  // `channelId`
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<nlohmann::json> schedule;  // any JSON value
  std::optional<std::string> large_body;   // `largeBody`
  std::optional<std::string> summary;
  std::optional<std::string> action_type_id;  // `actionTypeId`
  std::optional<std::string> group;
  std::optional<bool> group_summary;  // `groupSummary`
  std::optional<std::string> sound;
  std::optional<nlohmann::json> inbox_lines;  // `inboxLines`, any JSON value
  std::optional<std::string> icon;
  std::optional<std::string> large_icon;      // `largeIcon`
  std::optional<std::string> icon_color;      // `iconColor`
  std::optional<nlohmann::json> attachments;  // any JSON value
  std::optional<nlohmann::json> extra;        // any JSON value
  std::optional<bool> ongoing;
  std::optional<bool> auto_cancel;  // `autoCancel`
  std::optional<bool> silent;
};

// Decodes `options`, which must be a JSON object; members it does not know are ignored. The error
// is the decoder's detail, such as "member `title`: expected a string, found number", which the
// command wraps as "invalid args `options` for command `notify`: <detail>".
[[nodiscard]] std::expected<NotificationOptions, std::string> decode_notification_options(
    const nlohmann::json& options);

}  // namespace larkpost::services::notification
