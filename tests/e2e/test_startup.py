import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from harness import (BINARY, SPLASH_HOLD_MS, WAIT_TIMEOUT, AppTestCase, geometry, icon_sizes,
                     size_hints, wait_until)
from services_fakes import StatusNotifierWatcher

DESKTOP_ENTRY = os.path.join(os.path.dirname(__file__), "..", "..", "packaging",
                             "larkpost-desktop.desktop")

PROGRAM_LIBRARY = "liblarkpost-desktop-shell.so"


class StartUpTestCase(AppTestCase):
    """Closes the window, or ends, while the splash page holds, as a person does who closes it
    at once: with the real 1800 ms hold, the hand-over to the service never falls into the
    moments these tests close in."""

    hand_over_hold_ms = None


def read(path):
    with open(path, "rb") as f:
        return f.read()


def program_library(binary):
    return read(os.path.join(os.path.dirname(binary), PROGRAM_LIBRARY))


def program_files(binary):
    """The program file and its library, where the program's code is."""
    return read(binary) + program_library(binary)


class FirstLaunch(StartUpTestCase):
    def test_opens_one_centred_window_with_its_size_limits_and_ends_when_it_closes(self):
        app = self.launch()
        window = app.wait_for_window()
        self.assertEqual(len(app.mapped_windows()), 1)
        # 1280 x 800 in the middle of the 1920 x 1080 screen (no window manager, no frame).
        wait_until(lambda: geometry(window) == (320, 140, 1280, 800), 5,
                   what=f"a centred 1280x800 window, last {geometry(window)}")
        hints = size_hints(window)
        self.assertIn("program specified minimum size: 960 by 640", hints)
        self.assertNotIn("maximum size", hints)
        # The product icon, at the sizes desktops show window icons.
        self.assertEqual(icon_sizes(window), [(128, 128), (64, 64), (48, 48), (32, 32), (16, 16)])

        self.assertEqual(app.close(window), 0)
        self.assertEqual(app.stderr, "")


class ClosedWhileStarting(StartUpTestCase):
    def test_writes_nothing_at_whatever_moment_of_start_up_the_window_closes(self):
        # Just after the window shows, its sandboxed web process is still connecting to the
        # accessibility bus, through a D-Bus proxy that closing the page takes down.
        for delay in (0, 0.1, 0.2, 0.3, 0.4):
            with self.subTest(delay=delay):
                app = self.launch()
                window = app.wait_for_window()
                time.sleep(delay)
                self.assertEqual(app.close(window), 0)
                self.assertEqual(app.stderr, "")


class WindowClass(StartUpTestCase):
    def test_matches_the_desktop_entry_whatever_name_started_the_program(self):
        with open(DESKTOP_ENTRY) as entry:
            [wm_class] = [line.split("=", 1)[1] for line in entry.read().splitlines()
                          if line.startswith("StartupWMClass=")]
        links = tempfile.mkdtemp(prefix="larkpost-e2e-link-")
        self.addCleanup(shutil.rmtree, links)
        link = os.path.join(links, "Some-Other-Name")
        os.symlink(os.path.abspath(BINARY), link)

        app = self.launch(binary=link)
        window = app.wait_for_window()
        text = subprocess.run(["xprop", "-id", str(window), "WM_CLASS"], capture_output=True,
                              text=True, timeout=WAIT_TIMEOUT).stdout
        self.assertEqual(text.strip(), f'WM_CLASS(STRING) = "{wm_class}", "{wm_class}"')
        self.assertEqual(app.close(window), 0)


class MissingShellLibrary(StartUpTestCase):
    serve_origin = False

    def test_the_program_without_its_library_stops_with_status_101_and_says_why(self):
        alone = tempfile.mkdtemp(prefix="larkpost-e2e-alone-")
        self.addCleanup(shutil.rmtree, alone)
        program = shutil.copy(BINARY, alone)
        line = (f"cannot find the Larkpost window shell: no {PROGRAM_LIBRARY} in "
                f"{alone}/../lib/larkpost-desktop, {alone}")
        app = self.launch(binary=program, expected_stderr=[re.escape(line)])
        self.assertEqual(app.wait(timeout=15), 101)
        self.assertEqual(app.stderr, line + "\n")


class ProgramFiles(unittest.TestCase):
    def test_the_package_kind_marker_is_in_the_program_file_alone(self):
        # Packaging rewrites the marker in the program file; the library reads that copy.
        marker = b"__LARKPOST_PACKAGE_KIND_"
        for binary in (BINARY, os.environ["LARKPOST_RELEASE_BINARY"]):
            with self.subTest(binary):
                self.assertEqual(read(binary).count(marker), 1)
                self.assertNotIn(marker, program_library(binary))


class StatusAreaIcon(StartUpTestCase):
    def test_registers_with_the_panels_status_notifier_watcher(self):
        # KDE's panel and GNOME's AppIndicator extension show only the icons registered with them.
        panel = StatusNotifierWatcher(self.bus.address)
        self.addCleanup(panel.close)
        app = self.launch()
        window = app.wait_for_window()
        wait_until(panel.recorded, 10, what="the icon's registration")
        self.assertEqual(panel.recorded(), ["/org/ayatana/NotificationItem/main"])
        self.assertEqual(app.close(window), 0)
        self.assertEqual(app.stderr, "")


class RecordingProxy:
    """A proxy on a free loopback port that records the first line of each request it is sent,
    with the time it came, and hangs up without an answer (an answer with no body would make the
    web view save it as a download)."""

    def __init__(self):
        self.server = socket.create_server(("127.0.0.1", 0))
        self.url = f"http://127.0.0.1:{self.server.getsockname()[1]}"
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(WAIT_TIMEOUT)
                received = b""
                try:
                    while b"\r\n\r\n" not in received and len(received) < 65536:
                        chunk = connection.recv(4096)
                        if not chunk:
                            break
                        received += chunk
                    with self.lock:
                        self.lines.append((time.monotonic(), received.split(b"\r\n")[0].decode()))
                except OSError:
                    pass

    def recorded(self):
        with self.lock:
            return list(self.lines)

    def close(self):
        self.server.close()


class ReleaseOverrides(AppTestCase):
    """The release program run with the test build's overrides of the service origin and of the
    splash page's hold, as a user might find them in an environment: it keeps its own."""

    def test_the_release_program_keeps_its_origin_and_its_hold(self):
        proxy = RecordingProxy()
        self.addCleanup(proxy.close)
        # Every request goes to the proxy, so where and when the program goes shows there.
        app = self.launch(binary=os.environ["LARKPOST_RELEASE_BINARY"], hold_ms=0,
                          env={"https_proxy": proxy.url, "http_proxy": proxy.url,
                               "no_proxy": "", "GSETTINGS_BACKEND": "memory"})
        # The update check asks the built origin at once, and the splash page opens its connection
        # to it while it holds; it hands over after its 1800 ms, whatever LARKPOST_TEST_HOLD_MS
        # says.
        late = wait_until(lambda: [line for at, line in proxy.recorded()
                                   if at - app.started >= SPLASH_HOLD_MS / 1000], WAIT_TIMEOUT,
                          what="the hand-over through the proxy")
        early = [line for at, line in proxy.recorded()
                 if at - app.started < SPLASH_HOLD_MS / 1000]
        self.assertLessEqual(len(early), 2,
                             "more than the update check and the preconnection before the hold ended")
        for line in early + late:
            self.assertTrue(line.startswith("CONNECT mail.larkpost.app:443 "), line)
        self.assertEqual(self.origin.requests, [])
        self.assertEqual(app.close(app.wait_for_window()), 0)


class ReleaseBinary(unittest.TestCase):
    def test_carries_no_test_hooks(self):
        # The hooks and the overrides they read would be in the program file or in the program
        # library beside it (the namespace test's bubblewrap is chosen before the library loads).
        for probe in (b"com.brisklane.larkpost.Test", b"LARKPOST_TEST_SERVICE_ORIGIN",
                      b"LARKPOST_TEST_HOLD_MS", b"LARKPOST_TEST_BWRAP",
                      b"LARKPOST_TEST_SERVICE_CERTIFICATE"):
            with self.subTest(probe):
                self.assertIn(probe, program_files(os.environ["LARKPOST_BINARY"]),
                              "the probe must find the hooks where they are")
                self.assertNotIn(probe, program_files(os.environ["LARKPOST_RELEASE_BINARY"]))

    def test_privileged_install_step_finds_its_programs_only_where_the_system_has_them(self):
        # The test build may look for pkexec, sudo, dpkg and the step itself below a test
        # directory; the release build's program and step name the system's alone.
        probe = b"LARKPOST_TEST_SYSTEM_ROOT"
        for build, found in ((os.environ["LARKPOST_BINARY"], True),
                             (os.environ["LARKPOST_RELEASE_BINARY"], False)):
            step = os.path.join(os.path.dirname(build), "install-update")
            for contents in (program_library(build), read(step)):
                with self.subTest(build=build):
                    self.assertEqual(probe in contents, found)


if __name__ == "__main__":
    unittest.main()
