"""tools/publish-release with a key made for the test: the manifest it writes is in platform form
with signatures that minisign accepts, and bad input leaves no manifest behind."""

import base64
import datetime
import json
import os
import subprocess
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
PUBLISH_RELEASE = os.path.join(SOURCE, "tools", "publish-release")
DEB = "larkpost-desktop_0.2.0_amd64.deb"
RPM = "larkpost-desktop-0.2.0-1.x86_64.rpm"
BASE_URL = "http://127.0.0.1:18471/desktop/"


class PublishReleaseTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        self.public_key = os.path.join(self.scratch, "release.pub")
        self.secret_key = os.path.join(self.scratch, "release.key")
        subprocess.run(["minisign", "-G", "-W", "-p", self.public_key, "-s", self.secret_key],
                       check=True, capture_output=True)
        self.built = os.path.join(self.scratch, "built")
        os.makedirs(self.built)
        self.packages = {}
        for name in (DEB, RPM):
            self.packages[name] = os.path.join(self.built, name)
            with open(self.packages[name], "wb") as file:
                file.write(b"package bytes of " + name.encode())
        self.out = os.path.join(self.scratch, "out")

    def publish(self, *extra: str, packages=(DEB, RPM), key=None):
        command = [PUBLISH_RELEASE, "--version", "0.2.0", "--secret-key", key or self.secret_key,
                   "--base-url", BASE_URL, "--out", self.out, *extra]
        command += [self.packages.get(name, name) for name in packages]
        return subprocess.run(command, capture_output=True, text=True, stdin=subprocess.DEVNULL)

    def test_manifest_offers_each_package_under_its_platform_key(self):
        result = self.publish("--notes", "Faster start")

        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.out, "latest.json")) as file:
            manifest = json.load(file)
        self.assertEqual(list(manifest), ["version", "notes", "pub_date", "platforms"])
        self.assertEqual(manifest["version"], "0.2.0")
        self.assertEqual(manifest["notes"], "Faster start")
        published = datetime.datetime.fromisoformat(manifest["pub_date"])
        self.assertEqual(published.utcoffset(), datetime.timedelta(0))
        self.assertRegex(manifest["pub_date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(sorted(manifest["platforms"]), ["linux-x86_64-deb", "linux-x86_64-rpm"])
        for key, name in (("linux-x86_64-deb", DEB), ("linux-x86_64-rpm", RPM)):
            with self.subTest(key):
                entry = manifest["platforms"][key]
                self.assertEqual(entry["url"], BASE_URL + name)
                package = os.path.join(self.out, name)
                with open(package + ".sig", "rb") as file:
                    signature = file.read()
                self.assertEqual(base64.b64decode(entry["signature"], validate=True), signature)
                # The program reads the release and the file a signature is for from here.
                self.assertEqual(signature.decode().splitlines()[2],
                                 f"trusted comment: larkpost-desktop 0.2.0 {name}")
                verified = subprocess.run(["minisign", "-V", "-p", self.public_key, "-m", package,
                                           "-x", package + ".sig"], capture_output=True)
                self.assertEqual(verified.returncode, 0, verified.stderr)

    def test_given_notes_file_and_publication_date_are_kept_as_they_are(self):
        notes = os.path.join(self.scratch, "notes.txt")
        with open(notes, "w", encoding="utf-8") as file:
            file.write("Zurück\n- \"quoted\"\n")

        result = self.publish("--notes-file", notes, "--pub-date", "2024-05-01T09:30:00+02:00",
                              packages=(DEB,))

        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.out, "latest.json"), encoding="utf-8") as file:
            manifest = json.load(file)
        self.assertEqual(manifest["notes"], "Zurück\n- \"quoted\"\n")
        self.assertEqual(manifest["pub_date"], "2024-05-01T09:30:00+02:00")
        self.assertEqual(list(manifest["platforms"]), ["linux-x86_64-deb"])

    def test_bad_input_writes_no_manifest(self):
        inside_repository = os.path.join(self.scratch, "key-link")
        os.symlink(os.path.join(SOURCE, "packaging", "larkpost-desktop.desktop"),
                   inside_repository)
        other_deb = os.path.join(self.scratch, "other", DEB)
        os.makedirs(os.path.dirname(other_deb))
        os.link(self.packages[DEB], other_deb)
        cases = {
            "package of another version": ({"packages": ("larkpost-desktop_0.1.0_amd64.deb",)},
                                           "is not the package of version 0.2.0"),
            "two packages for one platform": ({"packages": (DEB, other_deb)},
                                              "two packages for linux-x86_64-deb"),
            "not a package": ({"packages": ("notes.txt",)}, "neither a .deb nor an .rpm"),
            "secret key in the repository": ({"key": inside_repository},
                                             "outside the repository"),
            "missing secret key": ({"key": os.path.join(self.scratch, "none")}, "does not exist"),
            "impossible date": ({"extra": ("--pub-date", "2024-02-30T00:00:00Z")}, "--pub-date"),
            "date without offset": ({"extra": ("--pub-date", "2024-02-01T00:00:00")},
                                    "not an RFC 3339 date-time"),
            "key that does not sign": ({"key": self.public_key}, "minisign could not sign"),
            "version that is not semantic": ({"extra": ("--version", "0.2")},
                                             "not a Semantic Versioning version"),
        }
        for name, (arguments, message) in cases.items():
            with self.subTest(name):
                extra = ("--notes", "n") + arguments.get("extra", ())
                result = self.publish(*extra, packages=arguments.get("packages", (DEB, RPM)),
                                      key=arguments.get("key"))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.out, "latest.json")))


if __name__ == "__main__":
    unittest.main()
