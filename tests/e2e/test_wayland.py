"""The program on a Wayland desktop: the test build under a headless Weston compositor, with no X
display to fall back on."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import ORIGIN, STARTUP_TIMEOUT, USER_AGENT, WAIT_TIMEOUT, AppTestCase, wait_until
from services_fakes import SettingsPortal, StatusNotifierWatcher

SOCKET = "larkpost-e2e-wayland"
# Headless Weston offers no seat (no keyboard, no pointer). GTK asks for the seat's keyboard while
# it starts, in the program and in WebKit's web process, and complains; a desktop always has one.
NO_SEAT = (r"\(\S+\): Gdk-CRITICAL \*\*: [\d:.]+: gdk_seat_get_keyboard: "
           r"assertion 'GDK_IS_SEAT \(seat\)' failed")


class HeadlessWeston:
    """Weston with its headless back end (no screen, no input devices), listening on `SOCKET` in
    a runtime directory of its own (`runtime_dir`)."""

    def __init__(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="larkpost-e2e-weston-")
        self.log_path = os.path.join(self.runtime_dir, "weston.log")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--no-config",
                 "--idle-time=0", "--width=1920", "--height=1080"],
                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                     "XDG_RUNTIME_DIR": self.runtime_dir},
                stdout=log, stderr=subprocess.STDOUT)
        try:
            wait_until(self._listening, 30, what="Weston's socket")
        except BaseException:
            self.close()
            raise

    def _listening(self):
        if self.process.poll() is not None:
            with open(self.log_path) as log:
                raise AssertionError(f"weston ended ({self.process.returncode}): {log.read()}")
        return os.path.exists(os.path.join(self.runtime_dir, SOCKET))

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=WAIT_TIMEOUT)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class WaylandSession(AppTestCase):
    def test_window_hands_over_to_the_service_and_closing_it_ends_the_program(self):
        compositor = HeadlessWeston()
        self.addCleanup(compositor.close)
        # A Wayland desktop's panel hosts status-area icons. Without a host the AppIndicator
        # library falls back to GtkStatusIcon, which has nothing to show on Wayland and complains
        # on standard error.
        panel = StatusNotifierWatcher(self.bus.address)
        self.addCleanup(panel.close)
        # GTK in WebKit's sandboxed web process reads its Wayland settings from the desktop
        # portal, which every Wayland desktop runs, and warns when there is none.
        portal = SettingsPortal(self.bus.address)
        self.addCleanup(portal.close)
        app = self.launch(env={
            "GDK_BACKEND": "wayland",
            "WAYLAND_DISPLAY": SOCKET,
            "XDG_RUNTIME_DIR": compositor.runtime_dir,
            "DISPLAY": None,
            # The X11 tests' workaround; WebKit's default compositing works under Weston.
            "WEBKIT_DISABLE_COMPOSITING_MODE": None,
        }, expected_stderr=[NO_SEAT])

        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        wait_until(lambda: app.uri() == ORIGIN + "/", 30, what="the hand-over to the service")
        [page] = self.origin.seen("/")
        self.assertEqual(page.headers["User-Agent"], USER_AGENT)
        # The web view is laid out in a shown window of the configured size.
        self.assertEqual(app.eval("return [innerWidth, innerHeight, document.visibilityState, "
                                  "navigator.userAgent]"), [1280, 800, "visible", USER_AGENT])

        self.assertEqual(app.close_by_hook(), 0)


if __name__ == "__main__":
    unittest.main()
