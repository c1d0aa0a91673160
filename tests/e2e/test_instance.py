"""One instance per login: later launches hand their command line to the running instance over
the session bus and exit, and a "larkpost://" link among their arguments sends the main window
to the matching page of the service origin."""

import os
import re
import subprocess
import tempfile
import threading
import unittest

from gi.repository import GLib

from harness import (BINARY, ORIGIN, WAIT_TIMEOUT, App, AppTestCase, find_windows, quiet_window,
                     wait_until)

NAME = "com.brisklane.larkpost.SingleInstance"
PATH = "/com/brisklane/larkpost/SingleInstance"
INTERFACE = "org.SingleInstance.DBus"


def larkpost_windows(pid=None):
    """The visible windows titled like the main window: those of process `pid`, or all on the
    display."""
    return sorted(find_windows(pid, "Larkpost", viewable=True))


def _ask_bus(bus, method, reply_type):
    connection = bus.connection()
    try:
        reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", method, GLib.Variant("(s)", (NAME,)),
                                     GLib.VariantType(reply_type), 0, 5000, None)
        return reply.unpack()[0]
    finally:
        connection.close_sync(None)


def name_has_owner(bus):
    return _ask_bus(bus, "NameHasOwner", "(b)")


def name_owner(bus):
    """The unique name of the single-instance name's owner."""
    return _ask_bus(bus, "GetNameOwner", "(s)")


class CallMonitor:
    """Watches the bus for calls of the single-instance interface, or of `interface`, as
    dbus-monitor prints them."""

    def __init__(self, bus, interface=INTERFACE):
        self.lines = []
        self._lock = threading.Lock()
        self.process = subprocess.Popen(
            ["dbus-monitor", "--address", bus.address, "--monitor",
             f"type='method_call',interface='{interface}'"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        # The monitor hears of its own connection first; after that it is listening.
        wait_until(lambda: self._snapshot(), 10, what="dbus-monitor")

    def _read(self):
        for line in self.process.stdout:
            with self._lock:
                self.lines.append(line.rstrip("\n"))

    def _snapshot(self):
        with self._lock:
            return list(self.lines)

    def calls(self):
        """Each ExecuteCallback call as (argv, cwd), once it has been read to its end. dbus-monitor
        prints the argument list's strings indented by six spaces and then the working directory
        by three."""
        calls = []
        for line in self._snapshot():
            if line.startswith("method call") and "member=ExecuteCallback" in line:
                calls.append(([], None))
            elif calls and line.startswith('      string "'):
                calls[-1][0].append(line[len('      string "'):-1])
            elif calls and line.startswith('   string "'):
                calls[-1] = (calls[-1][0], line[len('   string "'):-1])
        return [call for call in calls if call[1] is not None]

    def released(self):
        """Each ReleaseName call to the bus as (sender, name), once its argument is read."""
        calls, lines = [], self._snapshot()
        for line, following in zip(lines, lines[1:]):
            sender = re.search(r" sender=(\S+) -> destination=org\.freedesktop\.DBus .*"
                               r"member=ReleaseName$", line)
            if line.startswith("method call") and sender and following.startswith('   string "'):
                calls.append((sender.group(1), following[len('   string "'):-1]))
        return calls

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT_TIMEOUT)
        self.process.stdout.close()


class LaterLaunch(AppTestCase):
    def start_owner(self, *args):
        return self.start(*args, page=f"location.href === {ORIGIN + '/'!r}",
                          what="the hand-over to the service origin")

    def test_link_opens_its_page_in_the_first_window_and_the_launch_ends_at_once(self):
        owner = self.start_owner()
        later = self.launch("larkpost://inbox")
        self.assertEqual(later.wait(timeout=15), 0)
        self.assertEqual((later.stdout, later.stderr), ("", ""))

        wait_until(lambda: self.origin.seen("/inbox"), 10, what="GET /inbox")
        wait_until(lambda: owner.uri() == ORIGIN + "/inbox", 10, what="the main window at /inbox")
        self.assertEqual(len(larkpost_windows(owner.process.pid)), 1)
        self.assertEqual(larkpost_windows(), larkpost_windows(owner.process.pid))

    def test_a_later_launch_needs_no_display(self):
        # It hands over before it would load the window toolkit, which needs a display.
        owner = self.start_owner()
        later = self.launch("larkpost://inbox", env={"DISPLAY": None})
        self.assertEqual(later.wait(timeout=15), 0)
        self.assertEqual((later.stdout, later.stderr), ("", ""))
        wait_until(lambda: owner.uri() == ORIGIN + "/inbox", 10, what="the main window at /inbox")

    def test_each_later_launch_makes_exactly_one_call(self):
        monitor = CallMonitor(self.bus)
        self.addCleanup(monitor.close)
        workdir = tempfile.mkdtemp(prefix="larkpost-e2e-cwd-")
        self.addCleanup(os.rmdir, workdir)
        owner = self.start_owner()

        # A later launch ends within milliseconds, and a link followed that soon after another
        # replaces its load before the request goes out: each page is awaited before the next
        # launch.
        for link, path in (("larkpost://two", "/two"), ("larkpost:///three", "/three")):
            self.assertEqual(self.launch(link, cwd=workdir).wait(timeout=15), 0)
            wait_until(lambda: self.origin.seen(path), 10, what=f"GET {path}")
        self.assertEqual(len(self.origin.seen("/two")), 1)
        wait_until(lambda: len(monitor.calls()) >= 2, what="two calls on the bus")
        quiet_window()
        self.assertEqual(monitor.calls(), [([BINARY, "larkpost://two"], workdir),
                                           ([BINARY, "larkpost:///three"], workdir)])
        self.assertIsNone(owner.process.poll())

    def test_deleted_working_directory_is_forwarded_as_empty_text(self):
        monitor = CallMonitor(self.bus)
        self.addCleanup(monitor.close)
        self.start_owner()
        # The shell deletes its own working directory, then becomes the later launch.
        script = 'd=$(mktemp -d) && cd "$d" && rmdir "$d" && exec "$0" larkpost://gone'
        later = self.launch("-c", script, BINARY, binary="/bin/sh")
        self.assertEqual(later.wait(timeout=15), 0)

        wait_until(lambda: monitor.calls(), 5, what="the call on the bus")
        self.assertEqual(monitor.calls(), [([BINARY, "larkpost://gone"], "")])
        wait_until(lambda: self.origin.seen("/gone"), 10, what="GET /gone")

    def test_name_held_by_a_process_that_serves_nothing_still_ends_the_launch(self):
        hole = subprocess.Popen(["dbus-test-tool", "black-hole", "--session", f"--name={NAME}"],
                                env={**os.environ, "DBUS_SESSION_BUS_ADDRESS": self.bus.address},
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(hole.wait)
        self.addCleanup(hole.terminate)
        wait_until(lambda: name_has_owner(self.bus), 10, what="the black hole owning the name")

        later = self.launch("larkpost://inbox")
        self.assertEqual(later.wait(timeout=30), 0)
        self.assertEqual(larkpost_windows(), [])

    def test_malformed_call_gets_an_error_reply_and_changes_nothing(self):
        owner = self.start_owner()
        before = owner.uri()
        connection = self.bus.connection()
        self.addCleanup(connection.close_sync, None)
        for body in [GLib.Variant("(s)", ("larkpost://inbox",)),
                     GLib.Variant("(as)", (["larkpost://inbox"],)),
                     GLib.Variant("(ssu)", ("larkpost://inbox", "/", 1)),
                     None]:
            with self.assertRaises(GLib.Error) as raised:
                connection.call_sync(NAME, PATH, INTERFACE, "ExecuteCallback", body, None, 0,
                                     5000, None)
            self.assertIn("org.freedesktop.DBus.Error.InvalidArgs", raised.exception.message)
        refused = subprocess.run(
            ["gdbus", "call", "--address", self.bus.address, "--dest", NAME, "--object-path",
             PATH, "--method", f"{INTERFACE}.ExecuteCallback", "'larkpost://inbox'"],
            capture_output=True, text=True, timeout=30)
        self.assertNotEqual(refused.returncode, 0)

        quiet_window()
        self.assertEqual(owner.uri(), before)
        self.assertEqual(self.origin.seen("/inbox"), [])
        # The owner still serves well-formed calls.
        self.assertEqual(self.launch("larkpost://inbox").wait(timeout=15), 0)
        wait_until(lambda: self.origin.seen("/inbox"), 10, what="GET /inbox")

    def test_introspection_shows_the_one_method_with_its_two_arguments(self):
        self.start_owner()
        shown = subprocess.run(["gdbus", "introspect", "--address", self.bus.address, "--dest",
                                NAME, "--object-path", PATH],
                               capture_output=True, text=True, check=True, timeout=30).stdout
        block = shown[shown.index(f"interface {INTERFACE} {{"):]
        block = block[:block.index("};") + 2]
        self.assertEqual(
            [line.strip() for line in block.splitlines() if line.strip()],
            [f"interface {INTERFACE} {{", "methods:", "ExecuteCallback(in  as argv,",
             "in  s cwd);", "signals:", "properties:", "};"])
        for standard in ("org.freedesktop.DBus.Peer", "org.freedesktop.DBus.Introspectable",
                         "org.freedesktop.DBus.Properties"):
            self.assertIn(f"interface {standard} {{", shown)


class FirstLaunchLink(AppTestCase):
    """With the service origin unreachable the splash page stays, so the application's own page
    can ask for the link the process was started with."""

    serve_origin = False

    def current_link(self, *args):
        app = self.start_on_local_page(*args)
        try:
            return app.eval(
                'return await window.__LARKPOST_BRIDGE__.invoke("plugin:deep-link|get_current")')
        finally:
            app.kill()

    def test_get_current_answers_the_only_argument_when_it_is_a_link(self):
        for args, answer in [(["LARKPOST://inbox"], ["larkpost://inbox"]),
                             (["larkpost://inbox", "--second"], None),
                             (["https://mail.example.test/inbox"], None),
                             ([], None)]:
            with self.subTest(args=args):
                self.assertEqual(self.current_link(*args), answer)


class NoSessionBus(AppTestCase):
    serve_origin = False
    # The desktop libraries say that the bus is missing: the status-area icon's, its menu's, and
    # in the web process the accessibility bus's and its D-Bus proxy's.
    NO_BUS = (r"(\*\* )?\([\w-]+:\d+\): ([\w-]+-)?WARNING \*\*: [\d:.]+: "
              r"(Unable to get (the )?session bus|Failed to connect to bus|Can't connect to a11y "
              r"bus): Could not connect: No such file or directory")

    def test_every_launch_runs_as_an_independent_instance(self):
        # An address where no bus listens rather than none: with no address at all, the desktop
        # libraries would autolaunch a bus for the display, and it would outlive the test.
        nowhere = tempfile.mkdtemp(prefix="larkpost-e2e-no-bus-")
        self.addCleanup(os.rmdir, nowhere)
        no_bus = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={nowhere}/bus"}
        first = App(None, ["larkpost://inbox"], env=no_bus, expected_stderr=[self.NO_BUS])
        wait_until(lambda: larkpost_windows(first.process.pid), 30, what="the first window")
        second = App(None, ["larkpost://inbox"], env=no_bus, expected_stderr=[self.NO_BUS])
        wait_until(lambda: larkpost_windows(second.process.pid), 30, what="the second window")
        self.assertIsNone(first.process.poll())
        self.assertIsNone(second.process.poll())


if __name__ == "__main__":
    unittest.main()
