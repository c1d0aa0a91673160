/*
 * Turns a JSON object into typed optional members, checking each type before the value is taken.
 * One MemberReader goes over the members in a fixed order and remembers the first mismatch. After
 * that its reads are no-ops, so the decoder can list the members without a check between them and
 * look at the error once at the end.
 */
#include "services/notification/notification_options.h"

#include <limits>
#include <string_view>

namespace larkpost::services::notification {

namespace {

// The parameter is used only to pick the overload by member type, here and in fits(). A new member
// type needs an overload in both sets before read() compiles for it.
std::string expected_type(const std::optional<std::string>&) {
  return "a string";
}
std::string expected_type(const std::optional<bool>&) {
  return "a boolean";
}
std::string expected_type(const std::optional<std::int32_t>&) {
  return "a 32-bit integer";
}

bool fits(const nlohmann::json& value, const std::optional<std::string>&) {
  return value.is_string();
}
bool fits(const nlohmann::json& value, const std::optional<bool>&) {
  return value.is_boolean();
}
bool fits(const nlohmann::json& value, const std::optional<std::int32_t>&) {
  // The unsigned case comes first because is_number_integer() is also true for unsigned values.
  // Reading 18446744073709551615 as int64_t would give -1 and pass the range check below.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <=
           static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  }
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<std::int32_t>::min() &&
           number <= std::numeric_limits<std::int32_t>::max();
  }
  // Floating-point numbers end here, so 1.0 is refused although its value is whole.
  return false;
}

// Reads members one by one and keeps the first failure; reads after a failure do nothing.
class MemberReader {
 public:
  explicit MemberReader(const nlohmann::json& object) : object_(object) {}

  template <typename T>
  void read(std::string_view name, std::optional<T>& member) {
    const nlohmann::json* value = find(name);
    if (value == nullptr) {
      return;
    }
    // The type is checked before get<T>(), which would throw on a string or boolean mismatch and
    // would silently narrow an integer that is out of range. An `id` of 3000000000 gives "member
    // `id`: expected a 32-bit integer, found number".
    if (!fits(*value, member)) {
      error_ = "member `" + std::string(name) + "`: expected " + expected_type(member) +
               ", found " + value->type_name();
      return;
    }
    member = value->get<T>();
  }

  // Overload resolution prefers this non-template for JSON members, so they are copied with no
  // type check.
  void read(std::string_view name, std::optional<nlohmann::json>& member) {
    if (const nlohmann::json* value = find(name)) {
      member = *value;
    }
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  // The member's value, or nullptr when it is absent or null, or after an error.
  const nlohmann::json* find(std::string_view name) const {
    if (error_) {
      return nullptr;
    }
    auto found = object_.find(name);
    if (found == object_.end() || found->is_null()) {
      return nullptr;
    }
    return &*found;
  }

  // Held by reference, so the object must outlive the reader.
  const nlohmann::json& object_;
  std::optional<std::string> error_;
};

}  // namespace

std::expected<NotificationOptions, std::string> decode_notification_options(
    const nlohmann::json& options) {
  if (!options.is_object()) {
    return std::unexpected(std::string("expected an object, found ") + options.type_name());
  }
  NotificationOptions decoded;
  MemberReader reader(options);
  reader.read("id", decoded.id);
  reader.read("channelId", decoded.channel_id);
  reader.read("title", decoded.title);
  reader.read("body", decoded.body);
  reader.read("schedule", decoded.schedule);
  reader.read("largeBody", decoded.large_body);
  reader.read("summary", decoded.summary);
  reader.read("actionTypeId", decoded.action_type_id);
  reader.read("group", decoded.group);
  reader.read("groupSummary", decoded.group_summary);
  reader.read("sound", decoded.sound);
  reader.read("inboxLines", decoded.inbox_lines);
  reader.read("icon", decoded.icon);
  reader.read("largeIcon", decoded.large_icon);
  reader.read("iconColor", decoded.icon_color);
  reader.read("attachments", decoded.attachments);
  reader.read("extra", decoded.extra);
  reader.read("ongoing", decoded.ongoing);
  reader.read("autoCancel", decoded.auto_cancel);
  reader.read("silent", decoded.silent);
  // Checked before `decoded` is returned, because after a failure the later members are left
  // unset.
  if (reader.error()) {
    return std::unexpected(*reader.error());
  }
  return decoded;
}

}  // namespace larkpost::services::notification
