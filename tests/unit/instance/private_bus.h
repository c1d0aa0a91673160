#pragma once

#include <gio/gio.h>

#include <string>

namespace larkpost::instance::testing {

// A session bus of our own, started with dbus-daemon and stopped when the object goes away.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when the daemon did not start.
  [[nodiscard]] const std::string& address() const { return address_; }

  // A new connection of the test's own; the caller unrefs it.
  [[nodiscard]] GDBusConnection* connect() const;

 private:
  GSubprocess* daemon_ = nullptr;
  std::string address_;
};

}  // namespace larkpost::instance::testing
