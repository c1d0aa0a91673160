"""What a day of mail in the main window relies on: the sign-in (cookies) outlives a restart, a
lost web process brings the page back (and stops on the retry panel when it keeps being lost),
and spell checking runs in the user's languages."""

import json
import os
import re
import shutil
import signal
import stat
import tempfile
import time
import unittest

from harness import (ORIGIN, QUIET_WINDOW, SERVICE_ANSWER, SPLASH, SPLASH_FAIL_MS,
                     SPLASH_HOLD_MS, UNSUPPORTED_LOCALE, WAIT_TIMEOUT, AppTestCase, quiet_window,
                     try_eval, wait_until, web_processes)

SERVICE = ORIGIN + "/"
DATA_DIR = os.path.join("data", "com.brisklane.larkpost")


def on_service_page(app, timeout=WAIT_TIMEOUT):
    """Waits until the main window shows a loaded document of the service page."""
    wait_until(lambda: try_eval(app, """
        return location.href === %s && document.readyState === "complete" &&
            document.getElementById("service") !== null;""" % json.dumps(SERVICE)),
               timeout, interval=0.05, what="the service page")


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
                                   SERVICE_ANSWER[2])
        self.origin.routes["/session"] = (200, {"Content-Type": "text/plain",
                                                "Set-Cookie": "session=gone; Path=/"}, b"ok")

    def run_once(self):
        app = self.start(home=self.home)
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

    def test_a_store_that_cannot_be_created_is_named_once_and_the_run_keeps_its_cookies(self):
        # A folder where the store's file should be: the store cannot be opened.
        store = os.path.join(self.home, DATA_DIR, "cookies.sqlite")
        os.makedirs(store)
        app = self.run_once()
        # The one line this run is expected to print.
        line = f"cookies are kept for this run only: cannot create {store}: Is a directory"
        app.expect_stderr(re.escape(line))
        app.eval('await fetch("/session");')
        self.assertEqual(self.cookie_names(self.origin.seen("/session")[0].headers["Cookie"]),
                         ["header"])
        self.assertEqual(app.close(app.wait_for_window()), 0)
        self.assertEqual(app.stderr, line + "\n")
        self.assertEqual(os.listdir(store), [])


class LostWebProcess(AppTestCase):
    def open_service_page(self, **kwargs):
        app = self.start(**kwargs)
        on_service_page(app)
        return app

    def kill_and_recover(self, app):
        """Kills the web process and waits until the service page is back in a new document."""
        try_eval(app, "window.beforeTheKill = true")
        asked = len(self.origin.seen("/"))
        kill_web_processes(app)
        wait_until(lambda: len(self.origin.seen("/")) > asked,
                   what="the service page to be asked for again")
        on_service_page(app)
        self.assertIsNone(app.eval("return window.beforeTheKill ?? null"))

    def test_the_page_comes_back_and_the_hooks_answer(self):
        app = self.open_service_page()
        self.kill_and_recover(app)
        self.assertEqual(app.uri(), SERVICE)
        self.assertEqual(app.eval("return 6 * 7"), 42)

    def test_a_fourth_loss_within_a_minute_stops_on_the_retry_panel(self):
        # The real hold, which the kept splash page must outlast without handing over.
        app = self.open_service_page(hold_ms=None)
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
                           what="the retry panel")
        # Shown at once, not by the page's own check after SPLASH_FAIL_MS.
        self.assertLess(shown["now"], SPLASH_FAIL_MS)
        # The page does not hand over on its own: it stays until the user retries.
        wait_until(lambda: app.eval(panel)["now"] > SPLASH_HOLD_MS + QUIET_WINDOW * 1000,
                   what="the hold to pass")
        self.assertEqual(app.eval(panel)["href"], SPLASH)
        self.assertEqual(app.uri(), SPLASH)
        self.assertEqual(len(self.origin.seen("/")), asked)

        app.eval('setTimeout(() => document.getElementById("retry").click(), 0)')
        wait_until(lambda: len(self.origin.seen("/")) > asked, what="GET / after Retry")
        on_service_page(app)


class SpellChecking(AppTestCase):
    def setUp(self):
        super().setUp()
        self.origin.routes["/"] = SERVICE_ANSWER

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
        # The table from the locale to the languages is the unit tests' (spell_languages_test);
        # here the user's dictionary and two languages reach the web view's context.
        app = self.start(env={"LANGUAGE": "de_AT:en_US", "LANG": "de_AT.UTF-8"},
                         expected_stderr=UNSUPPORTED_LOCALE,
                         home=self.home_with_dictionary("de_AT"))
        on_service_page(app)
        # Reading and selecting text leave the dictionaries unloaded.
        app.eval("getSelection().selectAllChildren(document.getElementById('service'))")
        quiet_window()
        self.assertEqual(app.spell_checking(), {"enabled": False, "languages": []})
        # The caret in a text field starts the spell checker.
        app.eval("document.body.appendChild(document.createElement('textarea')).focus()")
        state = wait_until(lambda: (lambda s: s if s["languages"] else None)(
            app.spell_checking()), what="the spell-checking languages")
        self.assertEqual(state, {"enabled": True, "languages": ["de_AT", "en_US"]})


if __name__ == "__main__":
    unittest.main()
