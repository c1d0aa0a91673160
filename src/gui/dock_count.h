#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace larkpost::gui {

// Shows the unread count of `view`'s pages on the desktop's dock: the count that the title of a
// page of `service_origin` gives (see unread_count_in_title; no other page gives one) goes out as
// the "Update" signal of the com.canonical.Unity.LauncherEntry interface, with the application
// URI "application://" + `desktop_entry` and the members "count" and "count-visible". It is sent
// on the process's session-bus connection, which lives as long as the process (docks forget a
// count once its sender leaves the bus); only when the count shown changes, at most once per
// kSettle however often the title changes; and again whenever a dock takes the name
// "com.canonical.Unity", since a dock started later has missed it. The view owns what this sets
// up. Main thread.
void show_unread_count_on_dock(WebKitWebView* view, const std::string& desktop_entry,
                               const std::string& service_origin);

}  // namespace larkpost::gui
