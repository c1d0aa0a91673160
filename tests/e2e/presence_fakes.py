"""Stand-ins for what desktop presence talks to on the bus: a dock listening for the unread count
(com.canonical.Unity.LauncherEntry), and NetworkManager, whose state GLib's network monitor
follows when GIO_USE_NETWORK_MONITOR is "networkmanager"."""

import threading

from gi.repository import Gio, GLib

from bus_fakes import BusServer, BusThread

LAUNCHER_ENTRY = "com.canonical.Unity.LauncherEntry"
DOCK_NAME = "com.canonical.Unity"

NM_NAME = "org.freedesktop.NetworkManager"
NM_PATH = "/org/freedesktop/NetworkManager"
# NetworkManager's connectivity and state numbers.
CONNECTIVITY_NONE, CONNECTIVITY_FULL = 1, 4
STATE_DISCONNECTED, STATE_CONNECTED_GLOBAL = 20, 70


class FakeDock(BusThread):
    """Records every LauncherEntry "Update" signal on the bus: (sender, path, app URI, properties).
    With `claim_name` it also takes the name docks take, as a dock that starts does."""

    def __init__(self, bus_address, claim_name=False):
        self.updates = []
        self._lock = threading.Lock()
        self._claim_name = claim_name
        super().__init__(bus_address)

    def _setup(self, connection):
        connection.signal_subscribe(None, LAUNCHER_ENTRY, "Update", None, None,
                                    Gio.DBusSignalFlags.NONE, self._update)
        if self._claim_name:
            self.request_name(DOCK_NAME)

    def _update(self, connection, sender, path, interface, signal, parameters):
        app_uri, properties = parameters.unpack()
        with self._lock:
            self.updates.append((sender, path, app_uri, properties))

    def seen(self):
        with self._lock:
            return list(self.updates)


class FakeNetworkManager(BusServer):
    """NetworkManager's connectivity as GLib's monitor reads it; `set_connected` changes it the
    way NetworkManager announces a change."""

    NAME, PATH = NM_NAME, NM_PATH
    XML = (f'<node><interface name="{NM_NAME}">'
           '<property name="Connectivity" type="u" access="read"/>'
           '<property name="State" type="u" access="read"/>'
           '<property name="Metered" type="u" access="read"/>'
           '<property name="NetworkingEnabled" type="b" access="read"/>'
           '<signal name="StateChanged"><arg type="u"/></signal>'
           '</interface></node>')

    def __init__(self, bus_address, connected):
        self.connected = connected
        super().__init__(bus_address)

    def _get_property(self, connection, sender, path, interface, name):
        return self._properties()[name]

    def _properties(self):
        return {
            "Connectivity": GLib.Variant("u", CONNECTIVITY_FULL if self.connected else CONNECTIVITY_NONE),
            "State": GLib.Variant("u", STATE_CONNECTED_GLOBAL if self.connected else STATE_DISCONNECTED),
            "Metered": GLib.Variant("u", 0),
            "NetworkingEnabled": GLib.Variant("b", True),
        }

    def set_connected(self, connected):
        self.connected = connected
        def emit():
            properties = self._properties()
            self.connection.emit_signal(None, NM_PATH, "org.freedesktop.DBus.Properties",
                                        "PropertiesChanged", GLib.Variant(
                                            "(sa{sv}as)", (NM_NAME, properties, [])))
            self.connection.emit_signal(None, NM_PATH, NM_NAME, "StateChanged",
                                        GLib.Variant("(u)", (properties["State"].unpack(),)))
        self.invoke(emit)
