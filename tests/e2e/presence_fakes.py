"""Stand-ins for what desktop presence talks to on the bus: a dock listening for the unread count
(com.canonical.Unity.LauncherEntry), and NetworkManager, whose state GLib's network monitor
follows when GIO_USE_NETWORK_MONITOR is "networkmanager"."""

import threading

from gi.repository import Gio, GLib

LAUNCHER_ENTRY = "com.canonical.Unity.LauncherEntry"
DOCK_NAME = "com.canonical.Unity"

NM_NAME = "org.freedesktop.NetworkManager"
NM_PATH = "/org/freedesktop/NetworkManager"
# NetworkManager's connectivity and state numbers.
CONNECTIVITY_NONE, CONNECTIVITY_FULL = 1, 4
STATE_DISCONNECTED, STATE_CONNECTED_GLOBAL = 20, 70


class _BusThread:
    """A connection to the test's bus with a main loop of its own on a thread."""

    def __init__(self, bus, setup):
        self._context = GLib.MainContext()
        self._loop = GLib.MainLoop(self._context)
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._serve, args=(bus, setup), daemon=True)
        self._thread.start()
        if not self._ready.wait(10):
            raise AssertionError("the stand-in did not start")

    def _serve(self, bus, setup):
        self._context.push_thread_default()
        self.connection = bus.connection()
        setup(self.connection)
        self._ready.set()
        self._loop.run()
        self._context.pop_thread_default()

    def request_name(self, name):
        self.connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "RequestName",
                                  GLib.Variant("(su)", (name, 4)), None,
                                  Gio.DBusCallFlags.NONE, 5000, None)

    def invoke(self, work):
        """Runs `work` on the stand-in's thread."""
        def once():
            work()
            return False
        self._context.invoke_full(GLib.PRIORITY_DEFAULT, once)

    def close(self):
        self._loop.quit()
        self._thread.join(10)
        self.connection.close_sync(None)


class FakeDock(_BusThread):
    """Records every LauncherEntry "Update" signal on the bus: (sender, path, app URI, properties).
    With `claim_name` it also takes the name docks take, as a dock that starts does."""

    def __init__(self, bus, claim_name=False):
        self.updates = []
        self._lock = threading.Lock()

        def setup(connection):
            connection.signal_subscribe(None, LAUNCHER_ENTRY, "Update", None, None,
                                        Gio.DBusSignalFlags.NONE, self._update)
            if claim_name:
                self.request_name(DOCK_NAME)
        super().__init__(bus, setup)

    def _update(self, connection, sender, path, interface, signal, parameters):
        app_uri, properties = parameters.unpack()
        with self._lock:
            self.updates.append((sender, path, app_uri, properties))

    def seen(self):
        with self._lock:
            return list(self.updates)


class FakeNetworkManager(_BusThread):
    """NetworkManager's connectivity as GLib's monitor reads it; `set_connected` changes it the
    way NetworkManager announces a change."""

    def __init__(self, bus, connected):
        self.connected = connected
        node = Gio.DBusNodeInfo.new_for_xml(
            f'<node><interface name="{NM_NAME}">'
            '<property name="Connectivity" type="u" access="read"/>'
            '<property name="State" type="u" access="read"/>'
            '<property name="Metered" type="u" access="read"/>'
            '<property name="NetworkingEnabled" type="b" access="read"/>'
            '<signal name="StateChanged"><arg type="u"/></signal>'
            '</interface></node>')

        def setup(connection):
            connection.register_object(
                NM_PATH, node.interfaces[0], None,
                lambda connection, sender, path, interface, name: self._properties()[name], None)
            self.request_name(NM_NAME)
        super().__init__(bus, setup)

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
