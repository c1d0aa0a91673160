"""Web content runs in WebKit's bubblewrap sandbox: the web process has a file-system view of its
own without the user's home, and where the sandbox cannot be set up the program says so in one
line and shows its pages unsandboxed."""

import json
import os
import re
import shutil
import tempfile
import unittest

from harness import (BINARY, STARTUP_TIMEOUT, AppTestCase, quiet_window, wait_until,
                     web_processes)

SECRET = "larkpost-e2e-secret-4f1c"
NOT_PERMITTED = ("web content runs without a sandbox: bubblewrap cannot set it up here "
                 "(Creating new namespace failed: Operation not permitted)")
# Fails as bubblewrap does where neither CAP_SYS_ADMIN nor user namespaces are to be had.
FAILING_BUBBLEWRAP = """#!/bin/sh
echo 'bwrap: Creating new namespace failed: Operation not permitted' >&2
exit 1
"""


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


class SandboxTestCase(AppTestCase):
    def start_with_secret(self, *args, env=None, **kwargs):
        """Runs the program with a file in its HOME and waits for the service origin's page."""
        home = tempfile.mkdtemp(prefix="larkpost-e2e-secret-home-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        self.secret = os.path.join(home, "secret.txt")
        with open(self.secret, "w") as file:
            file.write(SECRET)
        return self.start_on_service_page(*args, env={"HOME": home, **(env or {})}, **kwargs)

    def web_process(self, app):
        return wait_until(lambda: web_processes(app.process.pid), STARTUP_TIMEOUT,
                          what="the web process")[0]

    def assert_unsandboxed_with_one_line(self, app):
        """The page runs in a web process that shares the program's file-system view, its
        bridge answers, and the program says once why there is no sandbox."""
        web = self.web_process(app)
        self.assertEqual(mount_namespace(web), mount_namespace(app.process.pid))
        self.assertTrue(os.path.exists(f"/proc/{web}/root{self.secret}"))
        self.assertEqual(app.eval("return await window.__LARKPOST_BRIDGE__.invoke('greet')"
                                  ".catch((e) => e)"), "Command greet not found")
        self.assertEqual(app.close(app.wait_for_window()), 0)
        self.assertEqual(app.stderr.splitlines(), [NOT_PERMITTED])


class Sandboxed(SandboxTestCase):
    def test_the_web_process_sees_its_own_file_system_without_home(self):
        app = self.start_with_secret()
        web = self.web_process(app)
        self.assertNotEqual(mount_namespace(web), mount_namespace(app.process.pid))
        self.assertTrue(os.path.exists(f"/proc/{app.process.pid}/root{self.secret}"))
        self.assertFalse(os.path.exists(f"/proc/{web}/root{self.secret}"))

        # Nor does the page reach it, by fetching it or by going there.
        page = app.uri()
        url = "file://" + self.secret
        result = app.eval(f"""
            const url = {json.dumps(url)};
            let fetched;
            try {{ fetched = await (await fetch(url)).text(); }} catch (e) {{ fetched = "refused"; }}
            location.href = url;
            return fetched;""")
        self.assertEqual(result, "refused")
        quiet_window()
        self.assertEqual(app.uri(), page)
        self.assertNotIn(SECRET, app.eval("return document.documentElement.outerHTML"))

        self.assertEqual(app.close(app.wait_for_window()), 0)
        self.assertEqual(app.stderr, "")


class BubblewrapFails(SandboxTestCase):
    """The test build's start-up runs a stand-in for bubblewrap (LARKPOST_TEST_BWRAP) that fails
    as bubblewrap does in a container without namespaces."""

    def test_the_page_shows_unsandboxed_and_one_line_says_so(self):
        folder = tempfile.mkdtemp(prefix="larkpost-e2e-bwrap-")
        self.addCleanup(shutil.rmtree, folder)
        stand_in = os.path.join(folder, "bwrap")
        with open(stand_in, "w") as script:
            script.write(FAILING_BUBBLEWRAP)
        os.chmod(stand_in, 0o755)
        app = self.start_with_secret(env={"LARKPOST_TEST_BWRAP": stand_in},
                                     expected_stderr=[re.escape(NOT_PERMITTED)])
        self.assert_unsandboxed_with_one_line(app)


@unittest.skipUnless(os.geteuid() == 0, "only root can take CAP_SYS_ADMIN away from the program")
class SandboxUnavailable(SandboxTestCase):
    """As in a container that grants neither CAP_SYS_ADMIN nor user namespaces to bubblewrap."""

    def test_the_page_shows_unsandboxed_and_one_line_says_so(self):
        app = self.start_with_secret("--bounding-set=-sys_admin", BINARY, binary="/usr/bin/setpriv",
                                     expected_stderr=[re.escape(NOT_PERMITTED)])
        self.assert_unsandboxed_with_one_line(app)


if __name__ == "__main__":
    unittest.main()
