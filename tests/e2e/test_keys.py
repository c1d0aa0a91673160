"""The main window's keys, pressed for real through X: reload, back and forward, find in page,
print, quit and close; keys outside the window's key map reach the page untouched."""

import re
import subprocess
import unittest

from harness import (ORIGIN, SPLASH, STARTUP_TIMEOUT, WAIT_TIMEOUT, AppTestCase, Pointer,
                     find_windows, geometry, quiet_window, try_eval, wait_until)
from test_instance import NAME, CallMonitor, name_has_owner, name_owner
from test_splash import WithoutService, splash_loaded

# Every key press the page sees, as "Ctrl+Alt+key", in `window.keys`; presses of the modifier keys
# themselves are left out.
KEY_LOG = (b"<script>window.keys = []; addEventListener('keydown', e => {"
           b"if (!['Control', 'Shift', 'Alt'].includes(e.key)) keys.push("
           b"(e.ctrlKey ? 'Ctrl+' : '') + (e.altKey ? 'Alt+' : '') + e.key); });</script>")
FIRST = (b"<!doctype html><title>first</title><body>"
         b"<p id=text>Larkpost keeps a lark, a LARK and one more lark.</p>"
         b"<a id=next href='/second'>second</a>" + KEY_LOG)
SECOND = b"<!doctype html><title>second</title><body><p id=second>second</p>" + KEY_LOG
# Busy for 1.5 s on each "a", so that the keys after it wait for the page; `window.pressed` has
# every key press the page saw, modifier keys too.
SLOW = (b"<!doctype html><title>slow</title><body><p>slow</p>" + KEY_LOG +
        b"<script>window.pressed = []; addEventListener('keydown', e => { pressed.push(e.key);"
        b"if (e.key === 'a') { const end = Date.now() + 1500; while (Date.now() < end); } });"
        b"</script>")


# GTK's print dialog looks for network printers through Avahi on the system bus, which the test
# desktop lacks, and says so each time it opens.
NO_SYSTEM_BUS = (r"\*\* \(larkpost-desktop:\d+\): WARNING \*\*: [\d:.]+: Couldn't connect to D-Bus "
                 r"system bus, Could not connect: No such file or directory")


def press(*keys):
    """Presses each xdotool key combination ("ctrl+r") in turn on the focused window."""
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True, timeout=30)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True, timeout=30)


class KeysTestCase(AppTestCase):
    # What the runs of a test class may print on standard error (see harness.App).
    expected_stderr = ()

    def start_on(self, path, first=FIRST):
        """Launches the program with `first` as the service's page at "/", waits for the page at
        `path` with its key log and gives the window the keyboard focus."""
        self.origin.routes["/"] = (200, {"Content-Type": "text/html"}, first)
        self.origin.routes["/second"] = (200, {"Content-Type": "text/html"}, SECOND)
        app = self.launch(expected_stderr=self.expected_stderr)
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        self.window = app.wait_for_window()
        self.wait_for_page(app, path, STARTUP_TIMEOUT)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window)], check=True,
                       timeout=30)
        return app

    def wait_for_page(self, app, path, timeout=WAIT_TIMEOUT, replacing=None):
        """Waits for a complete document at `path` with its key log; with `replacing`, one other
        than the document whose `window.marker` it is."""
        unmarked = f" && window.marker !== '{replacing}'" if replacing else ""
        wait_until(lambda: try_eval(app, "return document.readyState === 'complete' && "
                                         f"Array.isArray(window.keys){unmarked} && location.href")
                   == ORIGIN + path, timeout,
                   what=lambda: f"the page {path}, last {app.uri()} after requests for "
                                f"{[r.path for r in self.origin.requests]}")

    def page_keys(self, app):
        return app.eval("return window.keys")

    def assert_page_gets(self, app, key, logged):
        """Presses `key` while the page's key log is empty, waits for the page to log it as
        `logged` and empties the log again."""
        press(key)
        wait_until(lambda: self.page_keys(app) == [logged], WAIT_TIMEOUT,
                   what=f"the page to receive {logged}, last {self.page_keys(app)}")
        app.eval("window.keys.length = 0")

    def print_dialogs(self, app):
        """The program's mapped print dialogs."""
        return find_windows(app.process.pid, "Print", viewable=True)

    def assert_stays(self, app, path, marker):
        """The document marked with `marker` is still the one at `path`."""
        quiet_window()
        self.assertEqual(app.uri(), ORIGIN + path)
        self.assertEqual(app.eval("return window.marker ?? null"), marker)


class Navigation(KeysTestCase):
    def test_reload_keys_ask_the_service_again_and_the_forced_one_skips_the_cache(self):
        app = self.start_on("/")
        for key, cache_control in [("ctrl+r", None), ("F5", None), ("ctrl+shift+r", "no-cache")]:
            with self.subTest(key=key):
                before = len(self.origin.seen("/"))
                app.eval("window.marker = 'before'")
                press(key)
                served = wait_until(lambda: self.origin.seen("/")[before:], WAIT_TIMEOUT,
                                    what=f"GET / again after {key}")
                self.assertEqual(served[0].headers.get("Cache-Control"), cache_control)
                # The document that asked for the reload stays complete until the new one
                # replaces it; the next key must reach the new one, not race its load.
                self.wait_for_page(app, "/", replacing="before")

    def test_back_and_forward_move_through_history_and_do_nothing_without_it(self):
        app = self.start_on("/")
        # The splash page replaced itself, so the service page starts the history.
        app.eval("window.marker = 'first'")
        self.assert_page_gets(app, "alt+Left", "Alt+ArrowLeft")
        self.assert_stays(app, "/", "first")

        app.eval("setTimeout(() => document.getElementById('next').click(), 0)")
        self.wait_for_page(app, "/second")
        app.eval("window.marker = 'second'")
        self.assert_page_gets(app, "alt+Right", "Alt+ArrowRight")
        self.assert_stays(app, "/second", "second")

        x, y, width, height = geometry(self.window)
        # Not `xdotool mousemove --sync`, which waits out a timeout of its own when the pointer
        # is at the window's centre already, as it is on a fresh display.
        pointer = Pointer()
        self.addCleanup(pointer.close)
        pointer.move(x + width // 2, y + height // 2)
        # A key the page saw would show in the log of the document it was pressed on, which the
        # back-forward cache brings back.
        for back, forward in [("alt+Left", "alt+Right"), ("mouse 8", "mouse 9")]:
            with self.subTest(back=back, forward=forward):
                for key, path in [(back, "/"), (forward, "/second")]:
                    self.assertEqual(app.eval("return window.keys.splice(0)"), [])
                    if key.startswith("mouse"):
                        subprocess.run(["xdotool", "click", key.split()[1]], check=True,
                                       timeout=30)
                    else:
                        press(key)
                    wait_until(lambda: app.uri() == ORIGIN + path, WAIT_TIMEOUT,
                               what=f"{path} after {key}")
                    self.wait_for_page(app, path)
        self.assertEqual(self.page_keys(app), [])

    def test_zoom_keys_do_nothing_and_reach_the_page(self):
        app = self.start_on("/")
        for key, logged in [("ctrl+plus", "Ctrl++"), ("ctrl+equal", "Ctrl+="),
                            ("ctrl+minus", "Ctrl+-"), ("ctrl+0", "Ctrl+0"),
                            ("ctrl+KP_Add", "Ctrl++"), ("ctrl+KP_Subtract", "Ctrl+-")]:
            with self.subTest(key=key):
                self.assert_page_gets(app, key, logged)
        quiet_window()
        self.assertEqual(app.eval("return [innerWidth, devicePixelRatio]"), [1280, 1])


class SplashPage(WithoutService):
    # Handing over at once, a splash page would leave before its own load completes (the
    # hand-over cancels it), and the reloaded document would never be complete.
    hand_over_hold_ms = None

    def test_reload_reloads_the_splash_page(self):
        app = self.launch()
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        window = app.wait_for_window()
        first = splash_loaded(app)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=True, timeout=30)
        press("ctrl+r")
        state = "return [performance.timeOrigin, location.href, document.readyState]"
        reloaded = wait_until(lambda: (lambda s: s if s and s[0] > first and s[2] == "complete"
                                       else None)(try_eval(app, state)),
                              WAIT_TIMEOUT, interval=0.02,
                              what=lambda: f"the reloaded splash page after {first}, last "
                                           f"{try_eval(app, state)}, events {app.events()}")
        self.assertEqual(reloaded[1], SPLASH)


class FindInPage(KeysTestCase):
    def wait_for_bar(self, app, **expected):
        return wait_until(lambda: (lambda bar: bar if all(bar[k] == v for k, v in expected.items())
                                   else None)(app.find_bar()),
                          WAIT_TIMEOUT, what=f"the find bar {expected}, last {app.find_bar()}")

    def test_finds_text_steps_through_it_and_gives_the_keys_back_to_the_page(self):
        app = self.start_on("/")
        app.eval("""const text = document.getElementById("text").firstChild;
                    getSelection().setBaseAndExtent(text, 9, text, 14);""")
        page = "return [document.documentElement.outerHTML, String(getSelection())]"
        before = app.eval(page)
        self.assertEqual(before[1], "keeps")
        self.assertEqual(app.find_bar(), {"open": False, "text": "", "status": ""})

        press("ctrl+f")
        self.wait_for_bar(app, open=True)
        type_text("lark")
        # "Larkpost", "lark", "LARK", "lark": the search ignores case.
        self.wait_for_bar(app, text="lark", status="1 of 4")
        for key, status in [("Return", "2 of 4"), ("F3", "3 of 4"), ("ctrl+g", "4 of 4"),
                            ("Return", "1 of 4"), ("shift+F3", "4 of 4"),
                            ("ctrl+shift+g", "3 of 4")]:
            with self.subTest(key=key):
                press(key)
                self.wait_for_bar(app, status=status)
        type_text("s")
        self.wait_for_bar(app, text="larks", status="No matches")
        press("BackSpace")
        self.wait_for_bar(app, text="lark", status="1 of 4")

        press("Escape")
        self.wait_for_bar(app, open=False)
        self.assertEqual(self.page_keys(app), [], "the page saw keys meant for the find bar")
        self.assertEqual(app.eval(page), before)
        # The page has the keyboard again, Escape included once the bar is closed.
        self.assert_page_gets(app, "x", "x")
        self.assert_page_gets(app, "Escape", "Escape")

        # Opening again searches for the same text; without text the bar says nothing.
        press("ctrl+f")
        self.wait_for_bar(app, open=True, text="lark", status="1 of 4")
        press(*["BackSpace"] * 4)
        self.wait_for_bar(app, text="", status="")
        type_text("one")
        self.wait_for_bar(app, text="one", status="1 of 1")
        # Another document is searched anew.
        app.eval("setTimeout(() => document.getElementById('next').click(), 0)")
        self.wait_for_page(app, "/second")
        self.wait_for_bar(app, open=True, text="one", status="No matches")
        press("BackSpace", "BackSpace")
        self.wait_for_bar(app, text="o", status="1 of 1")
        press("Escape")
        self.wait_for_bar(app, open=False)
        self.assertEqual(app.eval("return String(getSelection())"), "")


class Printing(KeysTestCase):
    expected_stderr = (NO_SYSTEM_BUS,)

    def test_print_key_opens_the_print_dialog_and_escape_only_closes_it(self):
        app = self.start_on("/")
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                press("ctrl+p")
                dialogs = wait_until(lambda: self.print_dialogs(app), WAIT_TIMEOUT,
                                     what="the print dialog")
                self.assertEqual(len(dialogs), 1)
                transient = subprocess.run(["xprop", "-id", str(dialogs[0]), "WM_TRANSIENT_FOR"],
                                           capture_output=True, text=True,
                                           timeout=WAIT_TIMEOUT).stdout
                self.assertEqual(int(re.search(r"0x[0-9a-f]+", transient).group(0), 16),
                                 self.window)
                # The window keeps the keyboard focus: the modal dialog takes its keys.
                press("Escape")
                wait_until(lambda: not self.print_dialogs(app), WAIT_TIMEOUT,
                           what="the print dialog to close")
                self.assertEqual(self.page_keys(app), [],
                                 "the page saw the print key or the dialog's Escape")
                self.assert_page_gets(app, "x", "x")
                self.assertIsNone(app.process.poll())
        self.assertEqual(app.mapped_windows(), [self.window])


class SlowPage(KeysTestCase):
    expected_stderr = (NO_SYSTEM_BUS,)

    def test_a_key_the_page_is_slow_to_leave_does_not_cost_the_page_a_later_key(self):
        # The page leaves "a" only once the print dialog or the find bar has the keyboard; it is
        # not typed there, and the page still gets the next key after they close.
        app = self.start_on("/", first=SLOW)
        for opener, opened in [("ctrl+p", lambda: self.print_dialogs(app)),
                               ("ctrl+f", lambda: app.find_bar()["open"])]:
            with self.subTest(opener=opener):
                app.eval("window.pressed.length = 0")
                press("a", opener)
                wait_until(opened, WAIT_TIMEOUT, what=f"what {opener} opens")
                # The page has left "a" once it sees the next key.
                pressed = "return window.pressed"
                wait_until(lambda: app.eval(pressed) == ["a", "Control"], WAIT_TIMEOUT,
                           what=lambda: f"the page to leave a, last {app.eval(pressed)}")
                self.assertEqual(app.find_bar()["text"], "")
                press("Escape")
                wait_until(lambda: not opened(), WAIT_TIMEOUT, what=f"what {opener} opened to close")
                self.assertEqual(app.eval("return keys.splice(0)"), ["a"])
                self.assert_page_gets(app, "x", "x")


# X keycodes of the physical keys, whatever the layout makes of them.
KEYCODES = {"Control_L": 37, "R": 27, "F": 41, "Q": 24, "Escape": 9}


def press_keycodes(*names):
    """Presses the physical keys `names` together and lets them go, through XTest, the way a
    keyboard does: the layout decides what they give."""
    from Xlib import X, display
    from Xlib.ext import xtest
    connection = display.Display()
    try:
        for kind, order in ((X.KeyPress, names), (X.KeyRelease, reversed(names))):
            for name in order:
                xtest.fake_input(connection, kind, detail=KEYCODES[name])
                connection.sync()
    finally:
        connection.close()


class Layouts(KeysTestCase):
    """Ctrl combinations stay on the keys marked with their letters under a layout without Latin
    letters, alone ("ru") or with a Latin one in a later group ("ru,us")."""

    def set_layout(self, layout):
        subprocess.run(["setxkbmap", "-layout", layout], check=True, timeout=30)
        self.addCleanup(subprocess.run, ["setxkbmap", "-layout", "us"], check=True, timeout=30)

    def test_reload_find_and_quit_keys_under_each_layout(self):
        for layout in ("us", "ru", "ru,us"):
            with self.subTest(layout=layout):
                self.set_layout(layout)
                app = self.start_on("/")
                before = len(self.origin.seen("/"))
                app.eval("window.marker = 'before'")
                press_keycodes("Control_L", "R")
                wait_until(lambda: self.origin.seen("/")[before:], WAIT_TIMEOUT,
                           what=f"GET / again after Ctrl+R under {layout}")
                self.wait_for_page(app, "/", replacing="before")

                press_keycodes("Control_L", "F")
                wait_until(lambda: app.find_bar()["open"], WAIT_TIMEOUT,
                           what=f"the find bar after Ctrl+F under {layout}")
                press_keycodes("Escape")
                wait_until(lambda: not app.find_bar()["open"], WAIT_TIMEOUT,
                           what="the find bar to close")
                self.assertEqual(self.page_keys(app), [], "the page saw keys meant for the window")

                press_keycodes("Control_L", "Q")
                self.assertEqual(app.wait(timeout=WAIT_TIMEOUT), 0)
                self.assertEqual(app.stderr, "")


class Ending(KeysTestCase):
    def test_quit_and_close_keys_end_the_program_as_closing_it_does(self):
        monitor = CallMonitor(self.bus, "org.freedesktop.DBus")
        self.addCleanup(monitor.close)
        for key in ("ctrl+q", "ctrl+w"):
            with self.subTest(key=key):
                app = self.start_on("/")
                owner = name_owner(self.bus)
                press(key)
                self.assertEqual(app.wait(timeout=WAIT_TIMEOUT), 0)
                self.assertEqual(app.stderr, "")
                # The guard let its name go while the program ran: a message on the bus, which
                # frees a dead process's names anyway.
                wait_until(lambda: (owner, NAME) in monitor.released(), WAIT_TIMEOUT,
                           what=lambda: f"{owner} releasing {NAME}, got {monitor.released()}")
        # So the next launch is the owner rather than handing over.
        app = self.start_on("/")
        self.assertTrue(name_has_owner(self.bus))
        self.assertIsNone(app.process.poll())

if __name__ == "__main__":
    unittest.main()
