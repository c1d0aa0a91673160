"""The background update after every start, with the real program: the origin server offers
releases published by tools/publish-release, and stand-ins on PATH take the place of pkexec, the
password dialogs and sudo."""

import json
import os
import re
import shutil
import signal
import tempfile
import unittest

from harness import (BINARY, ORIGIN, STARTUP_TIMEOUT, WAIT_TIMEOUT, AppTestCase, quiet_window,
                     wait_until)
from update_programs import InstallPrograms
from update_release import ENDPOINT, make_key_pair, publish, secret_key_of_test_build

SECRET_KEY = None


def setUpModule():
    global SECRET_KEY
    SECRET_KEY = secret_key_of_test_build(BINARY)


class UpdateTestCase(AppTestCase):
    def start(self, expected_stderr=(), **stand_ins):
        """Launches the program with fresh install stand-ins first on PATH and an empty temporary
        directory (self.tmpdir) of its own; returns the app, its stand-ins and its main window."""
        scratch = tempfile.mkdtemp(prefix="larkpost-e2e-update-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        self.tmpdir = os.path.join(scratch, "tmp")
        os.mkdir(self.tmpdir)
        programs = InstallPrograms(scratch, **stand_ins)
        app = self.launch(env={**programs.environment(), "TMPDIR": self.tmpdir},
                          expected_stderr=expected_stderr)
        wait_until(lambda: app.process.poll() is not None or app.mapped_windows(), STARTUP_TIMEOUT,
                   what="the main window")
        if app.process.poll() is not None:
            self.fail(f"the program ended at start-up ({app.process.returncode}): " +
                      app.output("stderr"))
        return app, programs, app.mapped_windows()[0]

    def stop(self, app):
        """Ends the program, which must still be running, and returns (stdout, stderr). It is
        ended with SIGTERM rather than by closing its window: what the update task printed is
        what matters here, and closing is the start-up tests' concern. The signal goes to the
        program alone, as WebKit aborts when a web process it is still starting is killed; what
        it leaves running (a pkexec the test holds) is killed with its session once it has
        ended."""
        self.assertIsNone(app.process.poll(), "the program ended on its own")
        os.kill(app.process.pid, signal.SIGTERM)
        app.process.wait(timeout=WAIT_TIMEOUT)
        try:
            os.killpg(app.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        app.wait(timeout=WAIT_TIMEOUT)
        return app.stdout, app.stderr


class NewerRelease(UpdateTestCase):
    def test_package_is_handed_to_pkexec_while_the_window_goes_on_unaffected(self):
        release = publish("0.2.0", SECRET_KEY)
        release.serve(self.origin)
        app, programs, window = self.start(hold_pkexec=True)

        wait_until(programs.calls, 60, what="pkexec")
        [[name, step, kind, version, file_name, signature, package_file]] = programs.calls()
        self.assertEqual((name, step, kind, version, file_name),
                         ("pkexec", programs.root + programs.STEP, "deb", "0.2.0",
                          "larkpost-desktop_0.2.0_amd64.deb"))
        self.assertEqual(signature, json.loads(release.manifest)["platforms"]
                         ["linux-x86_64-deb"]["signature"])
        self.assertRegex(package_file, "^" + re.escape(self.tmpdir) +
                         r"/larkpost-update-[^/]+/package\.deb$")
        with open(programs.handed_over, "rb") as handed_over:
            self.assertEqual(handed_over.read(), release.package)

        # While pkexec holds the installation, the window is up and goes on to the service.
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        wait_until(lambda: app.uri() == ORIGIN + "/", 30, what="the hand-over to the service")
        self.assertEqual(app.mapped_windows(), [window])

        # The step installs its own copy, in a directory of its own, with dpkg by absolute path.
        programs.release_pkexec()
        app.wait_for_event(event="update", outcome="installed")
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual([call[0] for call in programs.calls()], ["pkexec", "dpkg"])
        [_, option, install, copy] = programs.calls()[1]
        self.assertEqual((option, install), ("--refuse-downgrade", "-i"))
        self.assertRegex(copy, "^" + re.escape(programs.root_tmp) +
                         r"/larkpost-update-[^/]+/package\.deb$")
        with open(programs.installed, "rb") as installed:
            self.assertEqual(installed.read(), release.package)
        self.assertEqual(os.listdir(programs.root_tmp), [])
        self.assertEqual(app.uri(), ORIGIN + "/")
        self.assertEqual(app.mapped_windows(), [window])
        self.assertEqual(len(self.origin.seen(ENDPOINT)), 1)
        self.assertEqual(len(self.origin.seen(release.package_path)), 1)
        self.assertEqual(self.stop(app), ("", ""))

    def test_a_package_swapped_in_during_the_prompt_is_not_installed(self):
        release = publish("0.2.0", SECRET_KEY)
        release.serve(self.origin)
        refused = "updater install failed: The signature verification failed"
        app, programs, window = self.start(expected_stderr=[re.escape(refused)], hold_pkexec=True)
        wait_until(programs.calls, 60, what="pkexec")
        package_file = programs.calls()[0][-1]

        # Another process of the user puts another genuine signed package, of an older release, in
        # place of the one that was checked, while the password prompt is open.
        older = publish("0.1.5", SECRET_KEY).package
        with open(package_file + ".new", "wb") as file:
            file.write(older)
        os.rename(package_file + ".new", package_file)
        programs.release_pkexec()

        app.wait_for_event(event="update", outcome="failed")
        self.assertEqual([call[0] for call in programs.calls()], ["pkexec"])
        self.assertFalse(os.path.exists(programs.installed))
        self.assertEqual(os.listdir(programs.root_tmp), [])
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual(app.mapped_windows(), [window])
        self.assertEqual(self.stop(app), ("", refused + "\n"))


class FailedUpdate(UpdateTestCase):
    def test_each_failure_prints_one_line_and_installs_nothing(self):
        keys = tempfile.mkdtemp(prefix="larkpost-e2e-other-key-")
        self.addCleanup(shutil.rmtree, keys)
        other_key = make_key_pair(keys)
        everything_refused = ["pkexec", "zenity", "kdialog", "sudo"]
        # Each refused release is refused before anyone is asked for a password.
        cases = [
            ("signed with another key", dict(secret_key=other_key), {}, [],
             "The signature was created with a different key than the one provided"),
            ("package missing", dict(package_status=404), {}, [],
             "`Download request failed with status: 404 Not Found`"),
            ("not a Debian package", dict(content=b"\xed\xab\xee\xdb" + bytes(200)), {}, [],
             "invalid updater binary format"),
            ("an old signed release offered as a newer one", dict(version="0.0.9", offered="99.0.0"),
             {}, [], "the signature is for version 0.0.9 but the update offers version 99.0.0"),
            ("the signed package offered under another file name",
             dict(package_path="/desktop/packages/larkpost-desktop_0.2.1_amd64.deb"), {}, [],
             "the signature is for larkpost-desktop_0.2.0_amd64.deb but the update's package is "
             "larkpost-desktop_0.2.1_amd64.deb"),
            ("a signed package whose control file says another version",
             dict(control=("larkpost-desktop", "0.1.5")), {}, [],
             "the package is version 0.1.5 but the update offers version 0.2.0"),
            ("a signed package of another program", dict(control=("other-program", "0.2.0")), {},
             [], "the package is other-program rather than larkpost-desktop"),
            ("every install step refused", {}, dict(pkexec_status=126), everything_refused,
             "Failed to install package"),
        ]
        for what, release_setting, stand_ins, programs_run, message in cases:
            with self.subTest(what):
                self.run_failing_case(release_setting, stand_ins, programs_run, message)

    def run_failing_case(self, release_setting, stand_ins, programs_run, message):
        self.origin.requests.clear()
        release = publish(release_setting.get("version", "0.2.0"),
                          release_setting.get("secret_key", SECRET_KEY),
                          release_setting.get("content"), release_setting.get("control"))
        release = release.offered_as(release_setting.get("offered"),
                                     release_setting.get("package_path"))
        release.serve(self.origin, release_setting.get("package_status", 200))

        line = "updater install failed: " + message
        app, programs, window = self.start(expected_stderr=[re.escape(line)], **stand_ins)
        try:
            app.wait_for_event(event="update", outcome="failed")
            self.assertEqual([call[0] for call in programs.calls()], programs_run)
            self.assertFalse(os.path.exists(programs.installed))
            self.assertEqual(os.listdir(self.tmpdir), [])
            self.assertEqual(app.mapped_windows(), [window])
            self.assertEqual(len(self.origin.seen(release.package_path)), 1)
            self.assertEqual(self.stop(app), ("", line + "\n"))
        finally:
            app.kill()


class NoNewerRelease(UpdateTestCase):
    def test_nothing_is_downloaded_or_printed(self):
        for version in ("0.1.0", "0.0.9"):
            with self.subTest(version=version):
                self.origin.requests.clear()
                release = publish(version, SECRET_KEY)
                release.serve(self.origin)
                app, programs, window = self.start()
                try:
                    app.wait_for_event(event="update", outcome="no update")
                    self.assertEqual(self.origin.seen(release.package_path), [])
                    self.assertEqual(programs.calls(), [])
                    self.assertEqual(self.stop(app), ("", ""))
                finally:
                    app.kill()


class UnreachableServer(UpdateTestCase):
    serve_origin = False

    def test_program_starts_normally_and_prints_nothing(self):
        app, programs, window = self.start()
        app.wait_for_event(event="update", outcome="check failed")
        self.assertEqual(app.mapped_windows(), [window])
        self.assertEqual(programs.calls(), [])
        self.assertEqual(self.stop(app), ("", ""))


class CheckFromTheApplicationsPage(UpdateTestCase):
    """A page of the application's own origin calls "check"; the service answers the hand-over
    with 204 No Content, so the splash page stays in the window."""

    # Members deliberately out of alphabetical order, at the top level and inside an entry.
    MANIFEST = (b'{"version": "0.2.0", "platforms": {"linux-x86_64": {"url": "' +
                (ORIGIN + "/desktop/packages/p.deb").encode() + b'", "signature": "c2ln"}}, '
                b'"pub_date": "2026-01-02T03:04:05Z", "notes": "Fixes", "zeta": 1, "alpha": 2}')

    # The background update finds the same release, whose signature is no minisign signature.
    REFUSED = "updater install failed: Invalid encoding in minisign data"

    def test_answer_lists_its_members_in_order_and_the_manifest_as_served(self):
        self.origin.routes["/"] = (204, {}, b"")
        self.origin.routes[ENDPOINT] = (200, {"Content-Type": "application/json"}, self.MANIFEST)
        app, programs, window = self.start(expected_stderr=[re.escape(self.REFUSED)])
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        wait_until(lambda: self.origin.seen("/"), 30, what="the hand-over attempt")
        self.assertEqual(app.uri(), "app://localhost/index.html")

        keys = app.eval("""
            const answer = await window.__LARKPOST_BRIDGE__.invoke("plugin:updater|check");
            return { answer: Object.keys(answer), rawJson: Object.keys(answer.rawJson),
                     entry: Object.keys(answer.rawJson.platforms["linux-x86_64"]) };""")
        self.assertEqual(keys, {
            "answer": ["rid", "currentVersion", "version", "date", "body", "rawJson"],
            "rawJson": ["version", "platforms", "pub_date", "notes", "zeta", "alpha"],
            "entry": ["url", "signature"],
        })
        app.wait_for_event(event="update", outcome="failed")
        self.assertEqual(programs.calls(), [])
        self.assertEqual(self.stop(app), ("", self.REFUSED + "\n"))


class LaterLaunch(UpdateTestCase):
    def test_launch_handed_to_the_running_instance_makes_no_check(self):
        publish("0.1.0", SECRET_KEY).serve(self.origin)
        first, _, _ = self.start()
        first.wait_for_event(event="update", outcome="no update")

        later = self.launch("larkpost://inbox")
        self.assertEqual(later.wait(timeout=30), 0)
        self.assertEqual((later.stdout, later.stderr), ("", ""))
        # The link shows that the later launch reached the first instance.
        wait_until(lambda: self.origin.seen("/inbox"), what="GET /inbox")
        quiet_window()
        self.assertEqual(len(self.origin.seen(ENDPOINT)), 1)
        self.assertEqual(self.stop(first), ("", ""))


if __name__ == "__main__":
    unittest.main()
