"""Stand-ins for the desktop that the program talks to: a notification server that records every
Notify call on a test's private bus, a status-area host that records the icons registered with it,
a desktop portal without settings, and launcher programs that record their arguments."""

import json
import os
import shutil
import stat
import tempfile
from gi.repository import GLib

from bus_fakes import BusServer

NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg direction="in" name="app_name" type="s"/>
      <arg direction="in" name="replaces_id" type="u"/>
      <arg direction="in" name="app_icon" type="s"/>
      <arg direction="in" name="summary" type="s"/>
      <arg direction="in" name="body" type="s"/>
      <arg direction="in" name="actions" type="as"/>
      <arg direction="in" name="hints" type="a{sv}"/>
      <arg direction="in" name="expire_timeout" type="i"/>
      <arg direction="out" name="id" type="u"/>
    </method>
  </interface>
</node>
"""


class NotifyCall:
    """One Notify call as it arrived: the signature of its arguments, their values, and each
    hint as (variant type, value)."""

    def __init__(self, parameters):
        self.signature = parameters.get_type_string()
        (self.app_name, self.replaces_id, self.app_icon, self.summary, self.body, self.actions,
         _, self.expire_timeout) = parameters.unpack()
        hints = parameters.get_child_value(6)
        self.hints = {}
        for index in range(hints.n_children()):
            entry = hints.get_child_value(index)
            value = entry.get_child_value(1).get_variant()
            self.hints[entry.get_child_value(0).get_string()] = (value.get_type_string(),
                                                                 value.unpack())

    def arguments(self):
        return (self.app_name, self.replaces_id, self.app_icon, self.summary, self.body,
                self.actions, self.hints, self.expire_timeout)


class NotificationServer(BusServer):
    """Records each Notify call as a NotifyCall."""

    NAME, PATH, XML = ("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                       NOTIFICATIONS_XML)

    def _method_call(self, connection, sender, path, interface, method, parameters, invocation):
        with self._lock:
            self.calls.append(NotifyCall(parameters))
            number = len(self.calls)
        invocation.return_value(GLib.Variant("(u)", (number,)))


STATUS_NOTIFIER_WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg direction="in" name="service" type="s"/></method>
    <method name="RegisterStatusNotifierHost"><arg direction="in" name="service" type="s"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>
"""


class StatusNotifierWatcher(BusServer):
    """The status-area host of a desktop panel, as AppIndicator libraries find it; records the
    argument of each RegisterStatusNotifierItem call."""

    NAME, PATH, XML = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       STATUS_NOTIFIER_WATCHER_XML)

    def _method_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            with self._lock:
                self.calls.append(parameters.unpack()[0])
        invocation.return_value(None)

    def _get_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.recorded())
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)


PORTAL_SETTINGS_XML = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg direction="in" name="namespaces" type="as"/>
      <arg direction="out" name="value" type="a{sa{sv}}"/>
    </method>
    <method name="Read">
      <arg direction="in" name="namespace" type="s"/>
      <arg direction="in" name="key" type="s"/>
      <arg direction="out" name="value" type="v"/>
    </method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""


class SettingsPortal(BusServer):
    """The desktop portal of a desktop that keeps no settings there: ReadAll answers nothing and
    every single setting is not found. Sandboxed GTK programs (WebKit's web process among them on
    Wayland) read their settings through it."""

    NAME, PATH, XML = ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                       PORTAL_SETTINGS_XML)

    def _method_call(self, connection, sender, path, interface, method, parameters, invocation):
        if method == "ReadAll":
            invocation.return_value(GLib.Variant("(a{sa{sv}})", ({},)))
        else:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "not found")

    def _get_property(self, connection, sender, path, interface, name):
        return GLib.Variant("u", 1)


LAUNCHERS = ("wslview", "xdg-open", "gio", "gnome-open", "kde-open")

RECORDER = """#!/usr/bin/python3
import json, os, sys
with open({log!r}, "a") as log:
    log.write(json.dumps([os.path.basename(sys.argv[0]), *sys.argv[1:]]) + "\\n")
"""


class ProgramDirectory:
    """A directory to put first on the program's PATH. Every desktop launcher in it records its
    name and arguments, one JSON line per start; `add` puts further scripts beside them."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="larkpost-e2e-bin-")
        self.log = os.path.join(self.path, "launches.jsonl")
        for name in LAUNCHERS:
            self.add(name, RECORDER.format(log=self.log))

    def add(self, name, text):
        program = os.path.join(self.path, name)
        with open(program, "w") as file:
            file.write(text)
        os.chmod(program, stat.S_IRWXU)

    def env(self):
        return {"PATH": f"{self.path}:{os.environ.get('PATH', '/usr/bin:/bin')}"}

    def launches(self):
        try:
            with open(self.log) as log:
                return [json.loads(line) for line in log]
        except FileNotFoundError:
            return []

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)
