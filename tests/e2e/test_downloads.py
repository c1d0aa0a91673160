"""Downloads in the real web view. Each one asks where to save it (the test hooks answer the save
dialog as a person would), is written under the chosen name only once it is complete, leaves
nothing when cancelled or cut off, and is announced by one desktop notification; a document that
is not a web page is saved the same way instead of replacing the service page."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import unittest

from harness import (BINARY as BINARY_PATH, ORIGIN, STARTUP_TIMEOUT, WAIT_TIMEOUT, AppTestCase,
                     find_windows, quiet_window, wait_until)
from services_fakes import NotificationServer

SERVICE = ORIGIN + "/"

PDF = (b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
       b"2 0 obj<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n")
PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMI"
                       "QAAAABJRU5ErkJggg==")
LETTER = "<!doctype html><title>Letter</title><p>Grüße, Zoë".encode()
BINARY = bytes(range(256)) * 64

# Page scripts that start a download from the service page: a link with a download attribute
# clicked, or the top frame sent to an address.
CLICK_DOWNLOAD_LINK = """
const a = document.createElement("a");
a.href = {path}; a.download = {name};
document.body.append(a); a.click(); a.remove();
"""
GO_TO = "location.href = {path};"


def script(template, **values):
    return template.format(**{key: json.dumps(value) for key, value in values.items()})


class DownloadTestCase(AppTestCase):
    """The program with a Downloads folder of its own, a recording notification server, and a
    separate folder the tests choose to save into; started on the service page."""

    def setUp(self):
        super().setUp()
        self.notifications = NotificationServer(self.bus.address)
        self.addCleanup(self.notifications.close)
        self.scratch = tempfile.mkdtemp(prefix="larkpost-e2e-downloads-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.downloads_folder = os.path.join(self.scratch, "Downloads")
        self.chosen = os.path.join(self.scratch, "chosen")
        config = os.path.join(self.scratch, "config")
        for folder in (self.downloads_folder, self.chosen, config):
            os.mkdir(folder)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as dirs:
            dirs.write(f'XDG_DOWNLOAD_DIR="{self.downloads_folder}"\n')
        self.config = config

    def open_service_page(self):
        self.app = self.start(env={"XDG_CONFIG_HOME": self.config})
        wait_until(lambda: self.app.uri() == SERVICE, STARTUP_TIMEOUT, what="the service page")
        self.assert_service_page()
        return self.app

    def assert_service_page(self):
        self.assertEqual(self.app.uri(), SERVICE)
        self.assertEqual(self.app.eval("return document.getElementById('service')?.textContent"),
                         "service")

    def wait_for_state(self, number, states):
        """Waits until download `number` (from 1) is in one of `states` and answers its record."""
        def reached():
            records = self.app.downloads()
            if len(records) >= number and records[number - 1]["state"] in states:
                return records[number - 1]
            return None
        return wait_until(reached, WAIT_TIMEOUT, what=f"download {number} to be {states}")

    def chosen_files(self):
        return sorted(os.listdir(self.chosen))

    def start_stalled_download(self):
        """Starts the program and saves a download into the chosen folder whose transfer sends
        its first bytes and stalls. Returns, once data is being written, the event that makes the
        server close the connection short of the Content-Length it announced."""
        release = threading.Event()
        self.addCleanup(release.set)

        def stall(stream):
            stream.write(BINARY[:4096])
            stream.flush()
            release.wait(WAIT_TIMEOUT)

        self.origin.routes["/files/archive"] = (
            200, {"Content-Type": "application/octet-stream", "Content-Length": str(len(BINARY)),
                  "Content-Disposition": 'attachment; filename="archive.bin"'}, stall)
        app = self.open_service_page()
        app.answer_save_dialog(os.path.join(self.chosen, "archive.bin"))
        app.eval(script(GO_TO, path="/files/archive"))
        self.wait_for_state(1, {"saving"})
        self.assertTrue(self.chosen_files())
        return release


class Downloads(DownloadTestCase):
    def test_each_download_asks_saves_the_chosen_file_and_notifies_once(self):
        self.origin.routes.update({
            "/files/letter.html": (200, {"Content-Type": "text/html"}, LETTER),
            "/files/statement": (200, {"Content-Type": "text/html",
                                       "Content-Disposition": 'attachment; filename="statement.html"'},
                                 LETTER),
            "/files/report.pdf": (200, {"Content-Type": "application/pdf"}, PDF),
            "/files/pixel.png": (200, {"Content-Type": "image/png"}, PNG),
            "/files/notes.txt": (200, {"Content-Type": "text/plain; charset=utf-8"}, LETTER),
            "/files/blob": (200, {"Content-Type": "application/octet-stream"}, BINARY),
        })
        app = self.open_service_page()
        cases = [
            # (what starts it, name proposed, name chosen, bytes)
            (script(CLICK_DOWNLOAD_LINK, path="/files/letter.html", name="letter.html"),
             "letter.html", "Brief an Zoë.html", LETTER),
            (script(GO_TO, path="/files/statement"), "statement.html", "statement.html", LETTER),
            (script(GO_TO, path="/files/report.pdf"), "report.pdf", "report.pdf", PDF),
            (script(GO_TO, path="/files/pixel.png"), "pixel.png", "pixel.png", PNG),
            (script(GO_TO, path="/files/notes.txt"), "notes.txt", "notes.txt", LETTER),
            (script(GO_TO, path="/files/blob"), "blob", "blob.bin", BINARY),
        ]
        for number, (start, proposed, chosen, data) in enumerate(cases, start=1):
            with self.subTest(proposed=proposed):
                app.answer_save_dialog(os.path.join(self.chosen, chosen))
                app.eval(start)
                record = self.wait_for_state(number, {"complete", "failed", "cancelled"})
                self.assertEqual(record, {"folder": self.downloads_folder, "name": proposed,
                                          "state": "complete"})
                with open(os.path.join(self.chosen, chosen), "rb") as saved:
                    self.assertEqual(saved.read(), data)
                calls = wait_until(lambda: self.notifications.recorded()[number - 1:],
                                   WAIT_TIMEOUT, what="the notification")
                self.assertEqual([(c.summary, c.body) for c in calls],
                                 [("Download complete", chosen)])
                self.assert_service_page()
        # Nor a second notification for the last one.
        quiet_window()
        self.assertEqual(len(self.notifications.recorded()), len(cases))
        # Nothing but the chosen names: no partial files are left beside them.
        self.assertEqual(self.chosen_files(), sorted(c[2] for c in cases))
        self.assertEqual(os.listdir(self.downloads_folder), [])

    def test_cancel_writes_nothing_and_replacing_a_file_happens_only_when_complete(self):
        self.origin.routes["/files/report.pdf"] = (200, {"Content-Type": "application/pdf"}, PDF)
        existing = os.path.join(self.chosen, "report.pdf")
        with open(existing, "wb") as old:
            old.write(b"the copy saved last week")
        app = self.open_service_page()

        app.answer_save_dialog(None)
        app.eval(script(GO_TO, path="/files/report.pdf"))
        self.assertEqual(self.wait_for_state(1, {"cancelled", "failed", "complete"})["state"],
                         "cancelled")
        self.assertEqual(self.chosen_files(), ["report.pdf"])
        with open(existing, "rb") as kept:
            self.assertEqual(kept.read(), b"the copy saved last week")
        self.assert_service_page()

        # Saving over the existing file (a person confirms that in the dialog) replaces it.
        app.answer_save_dialog(existing)
        app.eval(script(GO_TO, path="/files/report.pdf"))
        self.assertEqual(self.wait_for_state(2, {"cancelled", "failed", "complete"})["state"],
                         "complete")
        with open(existing, "rb") as replaced:
            self.assertEqual(replaced.read(), PDF)
        # One notification, for the completed download only.
        wait_until(self.notifications.recorded, WAIT_TIMEOUT, what="the notification")
        quiet_window()
        self.assertEqual([c.body for c in self.notifications.recorded()], ["report.pdf"])
        self.assertEqual(self.chosen_files(), ["report.pdf"])

    def test_an_interrupted_transfer_leaves_no_file_under_either_name(self):
        release = self.start_stalled_download()
        # Data is flowing into hidden files in the chosen folder when the server gives up.
        self.assertEqual([name for name in self.chosen_files() if not name.startswith(".")], [])
        release.set()

        self.wait_for_state(1, {"failed"})
        quiet_window()
        self.assertEqual(self.chosen_files(), [])
        self.assert_service_page()
        self.assertEqual(self.notifications.recorded(), [])

    def test_closing_the_window_during_a_transfer_leaves_no_file(self):
        self.start_stalled_download()
        self.assertEqual(self.app.close(self.app.wait_for_window()), 0)
        self.assertEqual(self.chosen_files(), [])

    def test_hostile_suggested_names_are_proposed_safely(self):
        # The engine takes the last path component of a suggested name itself and replaces some
        # characters; what it hands on still needs making safe.
        cases = [
            # (Content-Disposition, name proposed)
            ('attachment; filename="../../.bashrc"', "bashrc"),
            ("attachment; filename*=UTF-8''%2E%2E%2F%2E%2E%2F.bashrc", "bashrc"),
            ('attachment; filename="..\\\\..\\\\evil.desktop"', "evil.desktop"),
            ('attachment; filename="a\\\\b.txt"', "a_b.txt"),
            ("attachment; filename*=UTF-8''%01", "_"),
            ('attachment; filename=""', "download"),
        ]
        for number, (disposition, _) in enumerate(cases, start=1):
            self.origin.routes[f"/files/hostile{number}"] = (
                200, {"Content-Type": "application/octet-stream",
                      "Content-Disposition": disposition}, BINARY)
        app = self.open_service_page()
        for number, (disposition, proposed) in enumerate(cases, start=1):
            with self.subTest(disposition=disposition):
                app.answer_save_dialog(None)
                app.eval(script(GO_TO, path=f"/files/hostile{number}"))
                record = self.wait_for_state(number, {"cancelled", "failed", "complete"})
                self.assertEqual(record, {"folder": self.downloads_folder, "name": proposed,
                                          "state": "cancelled"})
        self.assertEqual(os.listdir(self.downloads_folder), [])
        self.assertEqual(self.chosen_files(), [])


class SaveDialog(DownloadTestCase):
    """The desktop's own save dialog, answered with the keyboard as a person would."""

    def dialog(self):
        found = find_windows(self.app.process.pid, "Save File", viewable=True)
        return found[0] if found else None

    def answer_with_key(self, key):
        dialog = wait_until(self.dialog, WAIT_TIMEOUT, what="the save dialog")
        transient = subprocess.run(["xprop", "-id", str(dialog), "WM_TRANSIENT_FOR"],
                                   capture_output=True, text=True, timeout=WAIT_TIMEOUT).stdout
        self.assertEqual(int(re.search(r"0x[0-9a-f]+", transient).group(0), 16),
                         self.app.wait_for_window())
        subprocess.run(["xdotool", "windowfocus", "--sync", str(dialog), "key", key], check=True,
                       timeout=WAIT_TIMEOUT)
        wait_until(lambda: self.dialog() is None, WAIT_TIMEOUT, what="the dialog to close")

    def test_opens_over_the_window_in_the_downloads_folder_proposing_the_name(self):
        self.origin.routes["/files/report.pdf"] = (200, {"Content-Type": "application/pdf"}, PDF)
        app = self.open_service_page()

        app.eval(script(GO_TO, path="/files/report.pdf"))
        self.answer_with_key("Escape")
        self.assertEqual(self.wait_for_state(1, {"cancelled", "failed", "complete"})["state"],
                         "cancelled")

        # Accepting what it proposes saves the proposed name in the Downloads folder.
        app.eval(script(GO_TO, path="/files/report.pdf"))
        self.answer_with_key("Return")
        self.assertEqual(self.wait_for_state(2, {"cancelled", "failed", "complete"})["state"],
                         "complete")
        self.assertEqual(os.listdir(self.downloads_folder), ["report.pdf"])
        with open(os.path.join(self.downloads_folder, "report.pdf"), "rb") as saved:
            self.assertEqual(saved.read(), PDF)
        self.assert_service_page()


class Unwritable(DownloadTestCase):
    """A download that cannot be written tells the user, over the window, which file and why."""

    def failure_dialog(self):
        found = find_windows(self.app.process.pid, "Download Failed", viewable=True)
        return found[0] if found else None

    def close_failure_dialog(self):
        dialog = wait_until(self.failure_dialog, WAIT_TIMEOUT, what="the failure dialog")
        transient = subprocess.run(["xprop", "-id", str(dialog), "WM_TRANSIENT_FOR"],
                                   capture_output=True, text=True).stdout
        self.assertEqual(int(re.search(r"0x[0-9a-f]+", transient).group(0), 16),
                         self.app.wait_for_window())
        subprocess.run(["xdotool", "windowfocus", "--sync", str(dialog), "key", "Return"],
                       check=True)
        wait_until(lambda: self.failure_dialog() is None, WAIT_TIMEOUT,
                   what="the failure dialog to close")

    def test_a_folder_or_a_name_that_refuses_the_file_is_named_and_nothing_is_left(self):
        self.origin.routes["/files/report.pdf"] = (200, {"Content-Type": "application/pdf"}, PDF)
        # sysfs takes no new file, whoever asks (these tests may run as root).
        refusing_folder = "/sys"
        # A folder stands where the file would go: the data is written, then cannot take its name.
        taken = os.path.join(self.chosen, "report.pdf")
        os.mkdir(taken)
        cases = [
            (os.path.join(refusing_folder, "report.pdf"),
             f"Cannot write to {refusing_folder}: Permission denied"),
            (taken, f"Cannot save as {taken}: Is a directory"),
        ]
        app = self.open_service_page()
        for number, (chosen, failure) in enumerate(cases, start=1):
            with self.subTest(chosen=chosen):
                app.answer_save_dialog(chosen)
                app.eval(script(GO_TO, path="/files/report.pdf"))
                record = self.wait_for_state(number, {"cancelled", "failed", "complete"})
                self.assertEqual(record, {"folder": self.downloads_folder, "name": "report.pdf",
                                          "state": "failed", "failure": failure})
                self.close_failure_dialog()
                self.assert_service_page()
        # No partial file beside the folder that took the name, nothing in it.
        self.assertEqual(self.chosen_files(), ["report.pdf"])
        self.assertEqual(os.listdir(taken), [])
        self.assertEqual(self.notifications.recorded(), [])
        # The dialog said it all: nothing on standard error.
        self.assertEqual(app.close(app.wait_for_window()), 0)
        self.assertEqual(app.stderr, "")

    def test_a_disk_that_refuses_the_data_on_the_way_is_named_and_nothing_is_left(self):
        # The program runs with a 1 MiB limit on the files it writes, as a full disk would stop a
        # larger download part of the way; the write fails (EFBIG) instead of ending the process.
        limited = os.path.join(self.scratch, "limited-larkpost")
        with open(limited, "w") as wrapper:
            wrapper.write(f"#!/bin/sh\nulimit -f 2048\ntrap '' XFSZ\nexec {BINARY_PATH} \"$@\"\n")
        os.chmod(limited, 0o755)
        large = BINARY * 256
        self.origin.routes["/files/archive"] = (
            200, {"Content-Type": "application/octet-stream",
                  "Content-Disposition": 'attachment; filename="archive.bin"'}, large)
        self.app = app = self.start(binary=limited, env={"XDG_CONFIG_HOME": self.config})
        wait_until(lambda: app.uri() == SERVICE, STARTUP_TIMEOUT, what="the service page")
        app.answer_save_dialog(os.path.join(self.chosen, "archive.bin"))
        app.eval(script(GO_TO, path="/files/archive"))
        record = self.wait_for_state(1, {"cancelled", "failed", "complete"})
        self.assertEqual(record["state"], "failed")
        self.assertTrue(record.get("failure", "").endswith(": File too large"), record)
        self.close_failure_dialog()
        self.assertEqual(self.chosen_files(), [])
        self.assertEqual(self.notifications.recorded(), [])
        self.assertEqual(app.close(app.wait_for_window()), 0)
        self.assertEqual(app.stderr, "")


class DocumentsInFrames(DownloadTestCase):
    def test_only_the_top_frame_saves_documents_and_web_pages_still_navigate(self):
        self.origin.routes.update({
            "/files/report.pdf": (200, {"Content-Type": "application/pdf"}, PDF),
            "/files/pixel.png": (200, {"Content-Type": "image/png"}, PNG),
            "/next": (200, {"Content-Type": "application/xhtml+xml"},
                      b'<html xmlns="http://www.w3.org/1999/xhtml"><body><p id="next">next</p>'
                      b"</body></html>"),
        })
        app = self.open_service_page()
        app.eval("""
            for (const src of ["/files/report.pdf", "/files/pixel.png"]) {
              const frame = document.createElement("iframe");
              frame.src = src;
              document.body.append(frame);
            }""")
        wait_until(lambda: app.eval(
            "return [...document.querySelectorAll('iframe')]"
            ".map((frame) => frame.contentDocument?.contentType)") == ["application/pdf", "image/png"],
            WAIT_TIMEOUT, what="both frames to show their documents")
        self.assertEqual(app.downloads(), [])
        self.assert_service_page()

        app.eval(script(GO_TO, path="/next"))
        wait_until(lambda: app.uri() == ORIGIN + "/next", WAIT_TIMEOUT, what="the next page")
        wait_until(lambda: app.eval("return document.getElementById('next')?.textContent"),
                   WAIT_TIMEOUT, what="the next page's document")
        self.assertEqual(app.downloads(), [])



class ErrorAnswers(DownloadTestCase):
    def test_an_error_answer_is_never_saved_whatever_its_type(self):
        # A proxy's empty 502 has no type the web view can show; a 404 page may say it is a PDF.
        self.origin.routes.update({
            "/bad-gateway": (502, {}, b""),
            "/missing.pdf": (404, {"Content-Type": "application/pdf"}, PDF),
        })
        app = self.open_service_page()
        for path in ("/bad-gateway", "/missing.pdf"):
            app.eval(script(GO_TO, path=path))
            wait_until(lambda: self.origin.seen(path), WAIT_TIMEOUT, what=f"GET {path}")
        quiet_window()
        self.assertEqual(app.downloads(), [])
        self.assertEqual(find_windows(app.process.pid, "Save File", viewable=True), [])
        self.assertEqual(app.close(app.wait_for_window()), 0)


if __name__ == "__main__":
    unittest.main()
