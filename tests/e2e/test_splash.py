"""The splash page in the real web view: the hand-over to the service origin, the retry panel
when the service cannot be reached, and the dark scheme under a dark desktop preference."""

import json
import os
import re
import socket
import threading
import time
import unittest

from gi.repository import Gio, GLib

from bus_fakes import BusServer
from harness import (ORIGIN, ORIGIN_PORT, SPLASH, SPLASH_FAIL_MS, SPLASH_HOLD_MS,
                     STARTUP_TIMEOUT, USER_AGENT, AppTestCase, OriginServer, try_eval, wait_until)

WEB_SHELL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web-shell")

PORTAL_NAME = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
PREFER_DARK, PREFER_LIGHT = 1, 2

# Computed styles of the elements the colour scheme changes, read from the page.
STYLES = """
const style = (selector, property) =>
    getComputedStyle(document.querySelector(selector)).getPropertyValue(property);
return {
  dark: matchMedia("(prefers-color-scheme: dark)").matches,
  text: style("body", "color"),
  background: style("body", "background-image"),
  plate: style(".plate-inner", "background-color"),
  plateDivider: style(".plate-divider", "background-image"),
  headerDivider: style(".lockup-divider", "background-image"),
  tagline: style(".tagline", "color"),
  footer: style(".notice", "color"),
  fallbackText: style(".fallback-text", "color"),
};
"""

LIGHT = {
    "dark": False,
    "text": "rgb(31, 42, 68)",
    "plate": "rgb(255, 255, 255)",
    "tagline": "rgb(91, 100, 120)",
    "footer": "rgba(31, 42, 68, 0.42)",
    "fallbackText": "rgb(91, 100, 120)",
}
DARK = {
    "dark": True,
    "text": "rgb(232, 234, 239)",
    "plate": "rgba(17, 22, 34, 0.88)",
    "tagline": "rgb(181, 185, 197)",
    "footer": "rgba(255, 255, 255, 0.38)",
    "fallbackText": "rgb(91, 100, 120)",
}


def splash_loaded(app, timeout=30):
    """Waits for the splash page to finish loading and returns the page's time origin (ms)."""
    def loaded():
        state = try_eval(app, "return [location.href, document.readyState, performance.timeOrigin]")
        if state is not None and state[0].startswith(ORIGIN):
            raise AssertionError("the window left the splash page before the test saw it")
        # The web view's first document is about:blank, until the splash page commits.
        ready = state is not None and state[0] == SPLASH and state[1] == "complete"
        return state[2] if ready else None
    return wait_until(loaded, timeout, interval=0.02, what="the splash page")


def panel_state(app):
    return app.eval("""
        const panel = document.getElementById("fallback");
        return {
          href: location.href,
          now: performance.now(),
          display: getComputedStyle(panel).display,
          height: panel.getBoundingClientRect().height,
        };""")


def assert_styles(test, app, expected):
    styles = app.eval(STYLES)
    for name, value in expected.items():
        test.assertEqual(styles[name], value, name)
    return styles


class WithoutService(AppTestCase):
    """Nothing serves the service origin, so the splash page stays the document."""

    serve_origin = False

    def setUp(self):
        super().setUp()
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", ORIGIN_PORT)) == 0:
                self.fail(f"something else serves port {ORIGIN_PORT}; these tests need it free")


class Handover(AppTestCase):
    hand_over_hold_ms = None

    def test_replaces_itself_with_the_service_origin_after_the_hold(self):
        app = self.launch()
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        splash_origin = splash_loaded(app)

        served = wait_until(lambda: self.origin.seen("/"), 20, what="GET / on the service origin")
        # The server records monotonic time; the page's time origin is wall-clock milliseconds.
        seen_after = (served[0].at + time.time() - time.monotonic()) * 1000 - splash_origin
        self.assertGreaterEqual(seen_after, SPLASH_HOLD_MS)
        self.assertLess(seen_after, SPLASH_HOLD_MS + 1500,
                        "the service origin was asked far too late")
        self.assertEqual(served[0].method, "GET")
        self.assertEqual(served[0].headers.get("User-Agent"), USER_AGENT)
        wait_until(lambda: app.uri() == ORIGIN + "/", 10, what="the service page")

        service = wait_until(
            lambda: try_eval(app, """
                return document.getElementById("service") &&
                    {timeOrigin: performance.timeOrigin, history: history.length};"""),
            10, what="the service page's document")
        # The service page's navigation began when the splash page called location.replace.
        held = service["timeOrigin"] - splash_origin
        self.assertGreaterEqual(held, SPLASH_HOLD_MS)
        self.assertLess(held, SPLASH_HOLD_MS + 1500, "the hand-over came far later than the hold")
        # Replaced, not pushed: there is no way back to the splash page.
        self.assertEqual(service["history"], 1)
        self.assertEqual(len(self.origin.seen("/")), 1)

    def test_opens_the_service_connection_during_the_hold_and_hands_over_on_it(self):
        app = self.launch()
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        splash_origin = splash_loaded(app)
        [served] = wait_until(lambda: self.origin.seen("/"), 20, what="GET / on the service origin")
        hand_over = wait_until(
            lambda: try_eval(app, 'return document.getElementById("service") && '
                                  'performance.timeOrigin'),
            10, what="the service page's document")

        wall_ms = lambda at: (at + time.time() - time.monotonic()) * 1000
        with self.origin._lock:
            accepted = wall_ms(self.origin.accepted[served.connection])
            on_connection = [r.path for r in self.origin.requests
                             if r.connection == served.connection]
            earlier = {r.path for r in self.origin.requests if r.at < served.at}
        # Opened by the splash page while it held, and idle until the hand-over's request.
        self.assertGreater(accepted, splash_origin)
        self.assertLess(accepted, hand_over, "the connection was opened only at the hand-over")
        self.assertGreaterEqual(wall_ms(served.at), hand_over)
        self.assertEqual(on_connection[0], "/")
        # The page asked for nothing before the hand-over; only the update check, from the
        # program's own HTTP client, may have come first.
        self.assertLessEqual(earlier, {"/desktop/latest.json"})


class UnreachableService(WithoutService):
    hand_over_hold_ms = None

    def test_offers_retry_after_the_fail_time_and_retry_replays_the_sequence(self):
        app = self.launch()
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        first_origin = splash_loaded(app)
        assert_styles(self, app, LIGHT)

        # The hand-over fails at once (nothing listens), yet the splash page stays the document
        # and shows the panel only once SPLASH_FAIL_MS have passed.
        shown = wait_until(lambda: (lambda s: s if s["display"] == "block" else None)(
            panel_state(app)), 20, interval=0.1, what="the panel")
        self.assertEqual(shown["href"], SPLASH)
        self.assertGreaterEqual(shown["now"], SPLASH_FAIL_MS)
        self.assertGreater(shown["height"], 0)
        self.assertEqual(app.eval('return document.getElementById("retry").textContent'), "Retry")

        # With the service back, "Retry" reloads the splash page, which hands over again.
        origin = OriginServer()
        self.addCleanup(origin.close)
        app.eval('setTimeout(() => document.getElementById("retry").click(), 0)')
        replayed = wait_until(lambda: (lambda s: s if s and s["origin"] > first_origin else None)(
            try_eval(app, """
                const panel = document.getElementById("fallback");
                return {origin: performance.timeOrigin, href: location.href,
                        panel: getComputedStyle(panel).display};""")),
            15, interval=0.02, what="the reloaded splash page")
        self.assertEqual(replayed["href"], SPLASH)
        self.assertEqual(replayed["panel"], "none")
        served = wait_until(lambda: origin.seen("/"), 20, what="GET / after Retry")
        self.assertEqual(served[0].headers.get("User-Agent"), USER_AGENT)
        wait_until(lambda: app.uri() == ORIGIN + "/", 10, what="the service page")


class AssetScheme(WithoutService):
    def test_answers_the_web_view_from_the_embedded_table(self):
        app = self.start_on_local_page()
        with open(os.path.join(WEB_SHELL, "orvik.png"), "rb") as f:
            png_size = len(f.read())
        page_size = app.eval('return (await (await fetch("/index.html")).arrayBuffer()).byteLength')
        for path, content_type, size in [
                ("/", "text/html", page_size),
                ("/index%2Ehtml", "text/html", page_size),
                ("/missing", "text/html", page_size),
                ("/../../etc/passwd", "text/html", page_size),
                ("/orvik.png", "image/png", png_size),
                ("/orvik.png/", "image/png", png_size)]:
            answer = app.eval(f"""
                const response = await fetch({json.dumps(path)});
                return {{status: response.status,
                         type: response.headers.get("Content-Type"),
                         allowed: response.headers.get("Access-Control-Allow-Origin"),
                         size: (await response.arrayBuffer()).byteLength}};""")
            self.assertEqual(answer, {"status": 200, "type": content_type,
                                      "allowed": "app://localhost", "size": size}, path)


class FakePortal(BusServer):
    """The desktop portal's settings interface on the test's bus, answering "color-scheme"
    with `scheme`; with `read_one` False it is an old portal that only has "Read"."""

    NAME, PATH = PORTAL_NAME, PORTAL_PATH

    def __init__(self, bus_address, scheme, read_one=True):
        self.scheme = scheme
        methods = ('<method name="Read"><arg type="s" direction="in"/>'
                   '<arg type="s" direction="in"/><arg type="v" direction="out"/></method>')
        if read_one:
            methods += methods.replace('"Read"', '"ReadOne"')
        self.XML = (f'<node><interface name="{SETTINGS}">{methods}'
                    '<signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/>'
                    '</signal></interface></node>')
        super().__init__(bus_address)

    def _method_call(self, connection, sender, path, interface, method, parameters, invocation):
        with self._lock:
            self.calls.append(method)
        if parameters.unpack() != ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "not found")
            return
        value = GLib.Variant("u", self.scheme)
        # "Read" wraps the value in one more variant than "ReadOne".
        reply = GLib.Variant("v", value) if method == "Read" else value
        invocation.return_value(GLib.Variant("(v)", (reply,)))

    def change(self, scheme):
        self.scheme = scheme
        self.connection.emit_signal(None, PORTAL_PATH, SETTINGS, "SettingChanged", GLib.Variant(
            "(ssv)", ("org.freedesktop.appearance", "color-scheme", GLib.Variant("u", scheme))))


class DesktopColourScheme(WithoutService):
    def portal(self, scheme, read_one=True):
        portal = FakePortal(self.bus.address, scheme, read_one)
        self.addCleanup(portal.close)
        return portal

    def test_dark_preference_applies_the_dark_scheme_and_changes_are_followed(self):
        portal = self.portal(PREFER_DARK)
        app = self.start_on_local_page()
        wait_until(lambda: app.eval(STYLES)["dark"], 10, what="the dark scheme")
        styles = assert_styles(self, app, DARK)
        self.assertIn("rgba(37, 100, 126, 0.45)", styles["background"])
        self.assertIn("rgb(14, 18, 26)", styles["background"])
        self.assertIn("rgba(255, 255, 255, 0.22)", styles["plateDivider"])
        self.assertIn("rgba(255, 255, 255, 0.3)", styles["headerDivider"])
        self.assertEqual(portal.recorded()[0], "ReadOne")

        portal.change(PREFER_LIGHT)
        wait_until(lambda: not app.eval(STYLES)["dark"], 10, what="the light scheme")
        styles = assert_styles(self, app, LIGHT)
        self.assertIn("rgba(37, 99, 235, 0.06)", styles["background"])
        self.assertIn("rgba(31, 42, 68, 0.3)", styles["headerDivider"])

        portal.change(PREFER_DARK)
        wait_until(lambda: app.eval(STYLES)["dark"], 10, what="the dark scheme again")

    def test_an_older_portal_is_read_with_read(self):
        portal = self.portal(PREFER_DARK, read_one=False)
        app = self.start_on_local_page()
        wait_until(lambda: app.eval(STYLES)["dark"], 10, what="the dark scheme")
        assert_styles(self, app, DARK)
        self.assertEqual(portal.recorded(), ["Read"])


def declared_ground():
    """The splash page's ground colours as its style declares them: (light, dark)."""
    with open(os.path.join(WEB_SHELL, "index.html"), encoding="utf-8") as f:
        page = f.read()
    return tuple(re.search(name + r":\s*(#[0-9A-Fa-f]{6})", page).group(1).lower()
                 for name in ("--paper", "--paper-dark"))


class SplashGround(AppTestCase):
    """The window's first frame shows the splash page's ground, in the desktop's scheme, where
    the page has not painted yet; the service's pages get WebKit's and GTK's own colours."""

    hand_over_hold_ms = None

    def first_frame(self, app):
        [frame] = app.wait_for_event(event="first-frame", timeout=STARTUP_TIMEOUT)
        return frame

    def test_dark_desktop_sees_the_dark_ground_until_the_service_page(self):
        portal = FakePortal(self.bus.address, PREFER_DARK)
        self.addCleanup(portal.close)
        app = self.launch()
        frame = self.first_frame(app)
        dark = declared_ground()[1]
        self.assertEqual((frame["window"], frame["view"]), (dark, dark))

        wait_until(lambda: app.uri() == ORIGIN + "/", 20, what="the service page")
        app.wait_for_event(event="ground", window=None)
        grounds = [e for e in app.events() if e["event"] == "ground"]
        self.assertEqual(grounds[-1], {"event": "ground", "view": "#ffffff", "window": None})

    def test_light_ground_without_a_portal(self):
        app = self.launch()
        frame = self.first_frame(app)
        light = declared_ground()[0]
        self.assertEqual((frame["window"], frame["view"]), (light, light))


if __name__ == "__main__":
    unittest.main()
