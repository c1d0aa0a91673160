"""The application's presence on the desktop: the unread count on the dock, the main window kept
as the user left it from one run to the next, and the splash page retrying by itself when the
network comes back."""

import json
import os
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest
import unittest.mock

from gi.repository import Gio, GLib

from harness import (ORIGIN, ORIGIN_PORT, SPLASH, STARTUP_TIMEOUT, WAIT_TIMEOUT, AppTestCase,
                     OriginServer, PrivateDisplay, geometry, quiet_window, wait_until, wm_state)
from presence_fakes import FakeDock, FakeNetworkManager
from test_instance import name_has_owner
from test_splash import WithoutService

APP_URI = "application://larkpost-desktop.desktop"
STATE_FILE = os.path.join(".local", "state", "com.brisklane.larkpost", "window-state.json")
MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def page(title):
    return (200, {"Content-Type": "text/html"},
            f"<!doctype html><title>{title}</title><p id=service>service</p>".encode())


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                   timeout=WAIT_TIMEOUT)


def name_owner(bus, name):
    connection = bus.connection()
    try:
        return connection.call_sync(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetNameOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(s)"),
            Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
    finally:
        connection.close_sync(None)


class DockCount(AppTestCase):
    def setUp(self):
        super().setUp()
        self.dock = FakeDock(self.bus.address)
        self.addCleanup(self.dock.close)

    def counts(self):
        return [(update[3]["count"], update[3]["count-visible"]) for update in self.dock.seen()]

    def wait_for_counts(self, expected):
        return wait_until(lambda: self.counts() == expected, 15,
                          what=lambda: f"the dock told {expected}, told {self.counts()}")

    def set_title(self, app, title):
        app.eval(f"document.title = {json.dumps(title)}")

    def test_the_service_pages_count_reaches_the_dock_once_per_change(self):
        self.origin.routes["/"] = page("(3) Inbox")
        # The same server under another name is another origin.
        self.origin.routes["/elsewhere"] = page("(6) Elsewhere")
        app = self.start_on_service_page()
        self.wait_for_counts([(3, True)])
        [(sender, path, app_uri, _)] = self.dock.seen()
        self.assertEqual(app_uri, APP_URI)
        self.assertTrue(path.startswith("/"))
        # Sent on the process's own lasting connection, which the test hooks' name also uses.
        self.assertEqual(sender, name_owner(self.bus, "com.brisklane.larkpost.Test"))

        steps = [
            ("Inbox (12) – someone@example.com", [(12, True)]),
            ("Inbox (12) – another folder", []),
            ("(123456) Inbox", [(9999, True)]),
            ("(0) Inbox", [(0, False)]),
            ("(5)", [(5, True)]),
            ("Inbox", [(0, False)]),
        ]
        told = [(3, True)]
        for title, more in steps:
            with self.subTest(title=title):
                self.set_title(app, title)
                told += more
                self.wait_for_counts(told)
        # A title that changes without pause and keeps its count costs nothing more than the one
        # change; one that keeps changing its count costs a signal now and then, not one each.
        app.eval("for (let i = 0; i < 5000; ++i) document.title = `(7) Inbox ${i}`;")
        self.wait_for_counts(told + [(7, True)])
        told.append((7, True))
        app.eval("""
            const end = performance.now() + 1000;
            let i = 0;
            await new Promise((done) => {
              const step = () => {
                for (let n = 0; n < 50; ++n) document.title = `(${8 + (++i % 2)}) Inbox`;
                performance.now() < end ? setTimeout(step, 1) : done();
              };
              step();
            });
            document.title = "(20) Inbox";
            return i;""")
        wait_until(lambda: self.counts()[-1] == (20, True), 15, what="the last count")
        flood = self.counts()[len(told):]
        self.assertLess(len(flood), 20, flood)

        # Pages of other origins give no count.
        app.eval("location.href = 'http://localhost:%d/elsewhere'" % ORIGIN_PORT)
        wait_until(lambda: app.uri().endswith("/elsewhere"), 15, what="the other origin's page")
        wait_until(lambda: self.counts()[-1] == (0, False), 15, what="the count gone")
        quiet_window()
        self.assertNotIn((6, True), self.counts())

    def test_a_dock_that_starts_later_is_told_the_count(self):
        self.origin.routes["/"] = page("(4) Inbox")
        self.start_on_service_page()
        self.wait_for_counts([(4, True)])
        later = FakeDock(self.bus.address, claim_name=True)
        self.addCleanup(later.close)
        wait_until(lambda: [u[3] for u in later.seen()] == [{"count": 4, "count-visible": True}],
                   15, what=lambda: f"the count re-sent, saw {later.seen()}")
        self.assertEqual(later.seen()[0][2], APP_URI)


class LocalPageCount(WithoutService):
    def test_a_local_page_title_gives_no_count(self):
        dock = FakeDock(self.bus.address)
        self.addCleanup(dock.close)
        app = self.start_on_local_page()
        app.eval('document.title = "(4) Inbox"')
        # Longer than the count takes to settle before it is sent.
        time.sleep(0.3)
        quiet_window()
        self.assertEqual(dock.seen(), [])


class WindowState(AppTestCase):
    """Runs one after the other with one home, on a display whose window manager moves, resizes
    and maximizes windows as a desktop's does."""

    serve_origin = False

    def setUp(self):
        # Made first so that it is closed last, after the program.
        self.screen = PrivateDisplay()
        self.addCleanup(self.screen.close)
        display = unittest.mock.patch.dict(os.environ, {"DISPLAY": self.screen.name})
        display.start()
        self.addCleanup(display.stop)
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="larkpost-e2e-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.state_file = os.path.join(self.home, STATE_FILE)

    def start(self):
        app = self.launch(home=self.home)
        window = app.wait_for_window(timeout=STARTUP_TIMEOUT)
        app.wait_for_hooks()
        return app, window

    def close(self, app, window):
        self.assertEqual(app.close(window), 0)
        self.assertEqual(app.stderr, "")

    def kept(self):
        with open(self.state_file) as f:
            return json.load(f)

    def set_maximised(self, window, on):
        from Xlib import X, display, protocol
        d = display.Display(self.screen.name)
        try:
            atom = lambda name: d.intern_atom(name)
            event = protocol.event.ClientMessage(
                window=d.create_resource_object("window", window),
                client_type=atom("_NET_WM_STATE"),
                data=(32, [1 if on else 0, atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                           atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0]))
            d.screen().root.send_event(
                event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            d.sync()
        finally:
            d.close()

    def settle(self, window, check, what):
        """Waits for `check` of the window's geometry and then for it to stay so for a moment, so
        the program has seen the last configure event before the test goes on."""
        wait_until(lambda: check(geometry(window)), 10,
                   what=lambda: f"{what}, last {geometry(window)}")
        time.sleep(0.5)
        self.assertTrue(check(geometry(window)), what)

    def test_size_place_and_maximized_state_come_back_at_the_next_start(self):
        self.assertFalse(os.path.exists(self.state_file))
        app, window = self.start()
        self.settle(window, lambda g: g[2:] == (1280, 800), "the first start's 1280 x 800")
        xdotool("windowsize", window, 1500, 900)
        xdotool("windowmove", window, 150, 90)
        self.settle(window, lambda g: g[2:] == (1500, 900), "the window resized")
        left_at = geometry(window)
        self.close(app, window)

        kept = self.kept()
        self.assertEqual((kept["width"], kept["height"], kept["maximized"]), (1500, 900, False))
        self.assertEqual(stat.S_IMODE(os.stat(self.state_file).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(self.state_file)).st_mode), 0o700)
        self.assertEqual(os.listdir(os.path.dirname(self.state_file)), ["window-state.json"])

        # Back where it was left, not centred; then maximized and closed so.
        app, window = self.start()
        self.settle(window, lambda g: g == left_at, f"the window back at {left_at}")
        self.set_maximised(window, True)
        wait_until(lambda: MAXIMISED <= wm_state(window), what="the window maximized")
        self.settle(window, lambda g: g[2] == self.screen.WIDTH, "the window as wide as the screen")
        self.close(app, window)
        kept = self.kept()
        self.assertEqual((kept["width"], kept["height"], kept["maximized"]), (1500, 900, True))

        # Maximized again, and restoring it gives the size it had before.
        app, window = self.start()
        wait_until(lambda: MAXIMISED <= wm_state(window), what="the window maximized at start")
        self.settle(window, lambda g: g[2] == self.screen.WIDTH, "the window as wide as the screen")
        self.set_maximised(window, False)
        self.settle(window, lambda g: g == left_at, f"the window restored to {left_at}")
        self.close(app, window)
        self.assertFalse(self.kept()["maximized"])

    def kept_size(self):
        """The size in the state file, or None while there is none."""
        try:
            kept = self.kept()
        except (OSError, ValueError):
            return None
        return kept["width"], kept["height"]

    def test_a_signal_ends_the_program_as_closing_it_does_and_a_kill_keeps_the_last_change(self):
        # A session that ends signals every process of it, as a terminal does on Ctrl+C or when
        # it closes; `kill` signals the program alone.
        cases = [("SIGTERM to the session", signal.SIGTERM, os.killpg),
                 ("SIGINT to the session", signal.SIGINT, os.killpg),
                 ("SIGHUP to the session", signal.SIGHUP, os.killpg),
                 ("SIGTERM to the program", signal.SIGTERM, os.kill)]
        for number, (name, signal_number, send) in enumerate(cases):
            with self.subTest(name):
                app, window = self.start()
                size = (1300 + 10 * number, 850)
                xdotool("windowsize", window, *size)
                # Written with the window still open, within a second of the change.
                wait_until(lambda: self.kept_size() == size, WAIT_TIMEOUT,
                           what=lambda: f"{size} kept, last {self.kept_size()}")
                size = (1400 + 10 * number, 870)
                xdotool("windowsize", window, *size)
                self.settle(window, lambda g: g[2:] == size, f"the window at {size}")

                send(app.process.pid, signal_number)
                self.assertEqual(app.wait(timeout=WAIT_TIMEOUT), 0)
                self.assertEqual(app.stderr, "")
                self.assertEqual(self.kept_size(), size)
                self.assertFalse(name_has_owner(self.bus), "the single-instance name is kept")

        # Killed, or with its display gone, the program writes nothing as it ends: the change it
        # wrote a moment after it was made is what stays.
        app, window = self.start()
        xdotool("windowsize", window, 1500, 900)
        wait_until(lambda: self.kept_size() == (1500, 900), WAIT_TIMEOUT,
                   what=lambda: f"1500 x 900 kept, last {self.kept_size()}")
        app.kill()
        self.assertEqual(self.kept_size(), (1500, 900))

    def test_a_damaged_or_outsized_state_gives_a_window_that_fits(self):
        os.makedirs(os.path.dirname(self.state_file))
        cases = [
            ("damaged", '{"width": 1500, "height": ', (1280, 800)),
            ("not a state", "[1, 2, 3]", (1280, 800)),
            ("below the minimum size", '{"width": 300, "height": 200, "maximized": false}',
             (960, 640)),
        ]
        for name, text, size in cases:
            with self.subTest(name):
                with open(self.state_file, "w") as f:
                    f.write(text)
                app, window = self.start()
                self.settle(window, lambda g: g[2:] == size, f"a {size} window")
                self.close(app, window)
                kept = self.kept()
                self.assertEqual((kept["width"], kept["height"]), size)
        # Larger than the screen: no larger than the work area, and inside it.
        with open(self.state_file, "w") as f:
            f.write('{"width": 4000, "height": 3000, "x": 900, "y": 700, "maximized": false}')
        app, window = self.start()
        self.settle(window, lambda g: g[0] >= 0 and g[1] >= 0 and g[0] + g[2] <= self.screen.WIDTH
                    and g[1] + g[3] <= self.screen.HEIGHT, "a window inside the screen")
        self.close(app, window)


class NetworkRetry(WithoutService):
    """GLib's network monitor following a stand-in NetworkManager on a bus of the test's own."""

    def setUp(self):
        super().setUp()
        self.network = FakeNetworkManager(self.bus.address, connected=False)
        self.addCleanup(self.network.close)

    def start_offline(self):
        """Starts the program with the network down, and returns it once its hand-over has
        failed."""
        return self.start_on_local_page(env={"GIO_USE_NETWORK_MONITOR": "networkmanager",
                                             "DBUS_SYSTEM_BUS_ADDRESS": self.bus.address})

    def test_the_network_coming_back_retries_a_failed_hand_over_with_no_click(self):
        app = self.start_offline()
        splash = {"event": "load", "state": "committed", "uri": SPLASH}
        service = {"event": "load", "state": "committed", "uri": ORIGIN + "/"}
        app.wait_for_event(count=1, **splash)

        origin = OriginServer()
        self.addCleanup(origin.close)
        self.network.set_connected(True)
        # The splash page starts again, as "Retry" starts it, and hands over.
        app.wait_for_event(count=2, **splash)
        app.wait_for_event(count=1, **service)
        self.assertEqual(len(origin.seen("/")), 1)

        # Once the service's page shows, the network's changes leave it alone.
        for connected in (False, True, False, True):
            self.network.set_connected(connected)
            time.sleep(0.3)
        quiet_window()
        events = app.events()
        self.assertEqual(sum(splash.items() <= e.items() for e in events), 2)
        self.assertEqual(sum(service.items() <= e.items() for e in events), 1)
        self.assertEqual(len(origin.seen("/")), 1)


if __name__ == "__main__":
    unittest.main()
