#pragma once

#include <string>
#include <string_view>

namespace larkpost::instance {

// Where the single-instance object lives on the session bus. Both names come from the
// application identifier alone, so every build with the same identifier meets on the same name.
struct BusNames {
  std::string bus_name;     // "<identifier>.SingleInstance"
  std::string object_path;  // the bus name as a path: "." -> "/", "-" -> "_", leading "/"
};

[[nodiscard]] BusNames bus_names_for(std::string_view identifier);

inline constexpr const char* kInterfaceName = "org.SingleInstance.DBus";
inline constexpr const char* kMethodName = "ExecuteCallback";

// The interface as introspection shows it: one method with two in-arguments and no reply value.
inline constexpr const char* kIntrospectionXml = R"(<node>
  <interface name="org.SingleInstance.DBus">
    <method name="ExecuteCallback">
      <arg name="argv" type="as" direction="in"/>
      <arg name="cwd" type="s" direction="in"/>
    </method>
  </interface>
</node>)";

}  // namespace larkpost::instance
