"""The base of every stand-in that lives on a test's private session bus: a connection of its own,
served by a main loop on a thread of its own, so that a test may block while the stand-in
answers; and, on it, a server that owns one bus name and serves one interface."""

import threading

from gi.repository import Gio, GLib


class BusThread:
    """A connection to the bus at `bus_address` with a main loop of its own on a thread.
    Subclasses set up what they serve or listen to in `_setup(connection)`, which runs on that
    thread before the constructor returns; an error there fails the constructor."""

    def __init__(self, bus_address):
        self._context = GLib.MainContext()
        self._loop = GLib.MainLoop(self._context)
        self._ready = threading.Event()
        self._error = None
        self._thread = threading.Thread(target=self._serve, args=(bus_address,), daemon=True)
        self._thread.start()
        if not self._ready.wait(10):
            raise AssertionError(f"{type(self).__name__} did not start")
        if self._error:
            raise AssertionError(f"{type(self).__name__} did not start: {self._error}")

    def _serve(self, bus_address):
        self._context.push_thread_default()
        try:
            self.connection = Gio.DBusConnection.new_for_address_sync(
                bus_address,
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            self._setup(self.connection)
        except Exception as error:  # handed to the constructing thread
            self._error = error
            self._ready.set()
            self._context.pop_thread_default()
            return
        self._ready.set()
        self._loop.run()
        self.connection.close_sync(None)
        self._context.pop_thread_default()

    def _setup(self, connection):
        pass

    def request_name(self, name):
        """Takes `name` on the bus; fails when another connection already owns it."""
        reply = self.connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
            Gio.DBusCallFlags.NONE, 5000, None)
        if reply.unpack()[0] != 1:
            raise RuntimeError(f"{name} is owned by someone else")

    def invoke(self, work):
        """Runs `work` on the stand-in's thread."""
        def once():
            work()
            return False
        self._context.invoke_full(GLib.PRIORITY_DEFAULT, once)

    def close(self):
        self._context.invoke_full(GLib.PRIORITY_DEFAULT, self._loop.quit)
        self._thread.join(10)


class BusServer(BusThread):
    """Owns the bus name NAME and serves the one interface of XML at PATH. Subclasses answer in
    `_method_call` and, for an interface with properties, `_get_property`; what they record goes
    in `calls` under `_lock`."""

    NAME = PATH = XML = None

    def __init__(self, bus_address):
        self.calls = []
        self._lock = threading.Lock()
        super().__init__(bus_address)

    def _setup(self, connection):
        interface = Gio.DBusNodeInfo.new_for_xml(self.XML).interfaces[0]
        connection.register_object(self.PATH, interface, self._method_call, self._get_property,
                                   None)
        self.request_name(self.NAME)

    def _method_call(self, connection, sender, path, interface, method, parameters, invocation):
        raise NotImplementedError

    def _get_property(self, connection, sender, path, interface, name):
        return None

    def recorded(self):
        with self._lock:
            return list(self.calls)
