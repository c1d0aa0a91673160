"""What a day of mail in the main window relies on: the sign-in (cookies) outlives a restart, a
lost web process brings the page back (and stops on the retry panel when it keeps being lost),
and spell checking runs in the user's languages."""

import json
import os
import shutil
import signal
import stat
import tempfile
import time
import unittest

from harness import ORIGIN, AppTestCase, try_eval, wait_until

SPLASH = "app://localhost/index.html"
SERVICE = ORIGIN + "/"
HOLD_MS = 1800
FAIL_MS = 6000
STARTUP_TIMEOUT = 60
# Generous: a new web process and its page on a loaded machine. How fast recovery is belongs to
# measurement, not to these checks.
RECOVERY_TIMEOUT = 30
# How long a state that must not change is given to change anyway.
SETTLE_S = 1.0
DATA_DIR = os.path.join("data", "com.brisklane.larkpost")
SERVICE_PAGE = b"<!doctype html><title>Larkpost service</title><p id=service>service</p>"


def on_service_page(app, timeout=30):
    """Waits until the main window shows a loaded document of the service page."""
    wait_until(lambda: try_eval(app, """
        return location.href === %s && document.readyState === "complete" &&
            document.getElementById("service") !== null;""" % json.dumps(SERVICE)),
               timeout, interval=0.05, what="the service page")


def web_processes(pid):
    """The pids of the WebKitWebProcess processes below `pid` (the sandbox may sit between)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                line = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: the fields start after the last ')'.
        name = line[line.index("(") + 1:line.rindex(")")]
        parents[int(entry)] = (int(line[line.rindex(")") + 2:].split()[1]), name)
    found, below = [], {pid}
    while True:
        more = {p for p, (parent, _) in parents.items() if parent in below and p not in below}
        if not more:
            break
        below |= more
    for p in below - {pid}:
        # The kernel keeps 15 characters of the name.
        if parents[p][1].startswith("WebKitWebProces"):
            found.append(p)
    return found


def kill_web_processes(app):
    """Ends the program's web processes the way the out-of-memory killer would."""
    victims = wait_until(lambda: web_processes(app.process.pid), 10, what="a web process")
    for victim in victims:
        os.kill(victim, signal.SIGKILL)
    wait_until(lambda: not set(victims) & set(web_processes(app.process.pid)), 10,
               what="the web processes to end")


class Cookies(AppTestCase):
    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="larkpost-e2e-cookies-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.origin.routes["/"] = (200, {"Content-Type": "text/html",
                                         "Set-Cookie": "header=kept; Max-Age=86400; Path=/"},
                                   SERVICE_PAGE)
        self.origin.routes["/session"] = (200, {"Content-Type": "text/plain",
                                                "Set-Cookie": "session=gone; Path=/"}, b"ok")

    def run_once(self):
        app = self.launch(home=self.home)
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        on_service_page(app)
        return app

    def cookie_names(self, header):
        return sorted(part.split("=")[0].strip() for part in header.split(";") if part.strip())

    def test_persistent_cookies_outlive_a_restart_and_session_cookies_do_not(self):
        first = self.run_once()
        first.eval("""
            document.cookie = "script=kept; max-age=86400; path=/";
            await fetch("/session");""")
        # The network process holds all three: the request after the script's cookie carried it.
        self.assertEqual(self.cookie_names(self.origin.seen("/session")[0].headers["Cookie"]),
                         ["header", "script"])
        self.assertEqual(self.cookie_names(first.eval("return document.cookie")),
                         ["header", "script", "session"])
        self.assertEqual(first.close(first.wait_for_window()), 0)

        data = os.path.join(self.home, DATA_DIR)
        store = os.path.join(data, "cookies.sqlite")
        self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(os.stat(store).st_mode), 0o600)
        self.assertGreater(os.path.getsize(store), 0)
        self.origin.requests.clear()

        second = self.run_once()
        self.assertEqual(self.cookie_names(self.origin.seen("/")[0].headers.get("Cookie", "")),
                         ["header", "script"])
        self.assertEqual(self.cookie_names(second.eval("return document.cookie")),
                         ["header", "script"])
        self.assertEqual(stat.S_IMODE(os.stat(store).st_mode), 0o600)


class LostWebProcess(AppTestCase):
    def start(self):
        app = self.launch()
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        on_service_page(app)
        return app

    def kill_and_recover(self, app):
        """Kills the web process and waits until the service page is back in a new document."""
        try_eval(app, "window.beforeTheKill = true")
        asked = len(self.origin.seen("/"))
        kill_web_processes(app)
        wait_until(lambda: len(self.origin.seen("/")) > asked, RECOVERY_TIMEOUT,
                   what="the service page to be asked for again")
        on_service_page(app, RECOVERY_TIMEOUT)
        self.assertIsNone(app.eval("return window.beforeTheKill ?? null"))

    def test_the_page_comes_back_and_the_hooks_answer(self):
        app = self.start()
        self.kill_and_recover(app)
        self.assertEqual(app.uri(), SERVICE)
        self.assertEqual(app.eval("return 6 * 7"), 42)

    def test_a_fourth_loss_within_a_minute_stops_on_the_retry_panel(self):
        app = self.start()
        started = time.monotonic()
        for _ in range(3):
            self.kill_and_recover(app)
        asked = len(self.origin.seen("/"))
        kill_web_processes(app)
        self.assertLess(time.monotonic() - started, 60, "the kills took longer than a minute")

        panel = """
            return {href: location.href, now: performance.now(),
                    display: getComputedStyle(document.getElementById("fallback")).display};"""
        shown = wait_until(lambda: (lambda s: s if s and s["href"] == SPLASH and
                                    s["display"] == "block" else None)(try_eval(app, panel)),
                           RECOVERY_TIMEOUT, what="the retry panel")
        # Shown at once, not by the page's own check after FAIL_MS.
        self.assertLess(shown["now"], FAIL_MS)
        # The page does not hand over on its own: it stays until the user retries.
        wait_until(lambda: app.eval(panel)["now"] > HOLD_MS + 1500, 10, what="the hold to pass")
        self.assertEqual(app.eval(panel)["href"], SPLASH)
        self.assertEqual(app.uri(), SPLASH)
        self.assertEqual(len(self.origin.seen("/")), asked)

        app.eval('setTimeout(() => document.getElementById("retry").click(), 0)')
        wait_until(lambda: len(self.origin.seen("/")) > asked, 20, what="GET / after Retry")
        on_service_page(app)


class SpellChecking(AppTestCase):
    def setUp(self):
        super().setUp()
        self.origin.routes["/"] = (200, {"Content-Type": "text/html"}, SERVICE_PAGE)

    def home_with_dictionary(self, language):
        """A HOME whose user has a Hunspell dictionary of their own for `language`."""
        home = tempfile.mkdtemp(prefix="larkpost-e2e-spell-")
        self.addCleanup(shutil.rmtree, home, True)
        directory = os.path.join(home, "config", "enchant", "hunspell")
        os.makedirs(directory)
        with open(os.path.join(directory, language + ".aff"), "w") as f:
            f.write("SET UTF-8\n")
        with open(os.path.join(directory, language + ".dic"), "w") as f:
            f.write("1\nWort\n")
        return home

    def test_checks_in_the_locale_languages_that_have_a_dictionary(self):
        for env, expected in [
                ({"LANG": "de_AT.UTF-8"}, ["de_AT"]),
                ({"LANGUAGE": "de_AT:en_US", "LANG": "de_AT.UTF-8"}, ["de_AT", "en_US"]),
                ({"LC_ALL": "xx_YY.UTF-8", "LC_MESSAGES": "de_AT@euro"}, ["de_AT"]),
                ({"LC_ALL": "C.UTF-8"}, ["en_US"]),
                ({}, ["en_US"])]:
            with self.subTest(env=env):
                app = self.launch(env=env, home=self.home_with_dictionary("de_AT"))
                app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
                on_service_page(app)
                # Reading and selecting text leave the dictionaries unloaded.
                app.eval("getSelection().selectAllChildren(document.getElementById('service'))")
                time.sleep(SETTLE_S)
                self.assertEqual(app.spell_checking(), {"enabled": False, "languages": []})
                # The caret in a text field starts the spell checker.
                app.eval("document.body.appendChild(document.createElement('textarea')).focus()")
                state = wait_until(lambda: (lambda s: s if s["languages"] else None)(
                    app.spell_checking()), 30, what="the spell-checking languages")
                self.assertEqual(state, {"enabled": True, "languages": expected})
                app.kill()


if __name__ == "__main__":
    unittest.main()
