"""Update releases for the end-to-end tests: a small real Debian package, signed and described by
tools/publish-release exactly as a publisher would, and served by the origin server."""

import json
import os
import shutil
import subprocess
import tempfile

from harness import ORIGIN, WAIT_TIMEOUT

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PUBLISH_RELEASE = os.path.join(REPOSITORY, "tools", "publish-release")
ENDPOINT = "/desktop/latest.json"
PACKAGES = "/desktop/packages"


def secret_key_of_test_build(binary):
    """The secret half of the test build's throw-away update key (scripts/test-update-key),
    after making sure that the program `binary` was built with its public half."""
    secret_key = os.environ.get("LARKPOST_UPDATE_SECRET_KEY", "")
    public_key = os.path.join(os.path.dirname(secret_key), "key.pub")
    if not (os.path.isfile(secret_key) and os.path.isfile(public_key)):
        raise AssertionError(f"LARKPOST_UPDATE_SECRET_KEY={secret_key!r} names no key pair made "
                             "by scripts/test-update-key")
    with open(public_key, "rb") as file:
        encoded = subprocess.run(["base64", "-w0"], stdin=file, capture_output=True,
                                 check=True, timeout=WAIT_TIMEOUT).stdout
    # The key is built into the program library beside the program.
    with open(os.path.join(os.path.dirname(binary), "liblarkpost-desktop-shell.so"), "rb") as file:
        if encoded not in file.read():
            raise AssertionError(f"{binary} does not carry the public key {public_key}: configure "
                                 "it with -DLARKPOST_UPDATE_PUBKEY=$(scripts/test-update-key DIR)")
    return secret_key


def make_key_pair(directory):
    """A new key pair without a password in `directory`; returns the secret key's path."""
    secret_key = os.path.join(directory, "other.sec")
    subprocess.run(["minisign", "-G", "-f", "-W", "-p", os.path.join(directory, "other.pub"),
                    "-s", secret_key], check=True, stdout=subprocess.DEVNULL, timeout=WAIT_TIMEOUT)
    return secret_key


def build_deb(version, directory, name="larkpost-desktop"):
    """A minimal but real package `name` (larkpost-desktop) of `version`, as dpkg-deb builds it,
    under the file name of a larkpost-desktop package of `version`."""
    root = os.path.join(directory, "root")
    os.makedirs(os.path.join(root, "DEBIAN"))
    os.makedirs(os.path.join(root, "usr", "share", "doc", "larkpost-desktop"))
    with open(os.path.join(root, "DEBIAN", "control"), "w") as control:
        control.write(f"Package: {name}\nVersion: {version}\nArchitecture: amd64\n"
                      "Maintainer: Larkpost\nDescription: update offered by an end-to-end test\n")
    with open(os.path.join(root, "usr", "share", "doc", "larkpost-desktop", "README"), "w") as doc:
        doc.write(f"Larkpost Desktop {version}\n")
    package = os.path.join(directory, f"larkpost-desktop_{version}_amd64.deb")
    subprocess.run(["dpkg-deb", "--root-owner-group", "--build", root, package], check=True,
                   stdout=subprocess.DEVNULL, timeout=WAIT_TIMEOUT)
    shutil.rmtree(root)
    return package


class Release:
    """What the origin serves for one published release: the manifest at the update endpoint and
    the package at the URL the manifest gives for it."""

    def __init__(self, manifest, package_path, package):
        self.manifest, self.package_path, self.package = manifest, package_path, package

    def offered_as(self, version=None, package_path=None):
        """This release with the manifest changed after it was signed, as whoever answers the
        update endpoint can change it: another version, or the package at another path."""
        manifest = json.loads(self.manifest)
        if version is not None:
            manifest["version"] = version
        if package_path is not None:
            for entry in manifest["platforms"].values():
                entry["url"] = ORIGIN + package_path
        return Release(json.dumps(manifest).encode(), package_path or self.package_path,
                       self.package)

    def serve(self, origin, package_status=200):
        origin.routes[ENDPOINT] = (200, {"Content-Type": "application/json"}, self.manifest)
        origin.routes[self.package_path] = (
            (package_status, {"Content-Type": "application/vnd.debian.binary-package"},
             self.package) if package_status == 200 else
            (package_status, {"Content-Type": "text/plain"}, b"no such package\n"))


def publish(version, secret_key, content=None, control=None):
    """Publishes a package of `version` with tools/publish-release, signed with `secret_key`: a
    real Debian package, one whose control file says (name, version) `control`, or a file of that
    name holding `content`."""
    with tempfile.TemporaryDirectory(prefix="larkpost-e2e-release-") as work:
        if control is not None:
            built = build_deb(control[1], work, name=control[0])
            package = os.path.join(work, f"larkpost-desktop_{version}_amd64.deb")
            if built != package:
                os.rename(built, package)
        elif content is None:
            package = build_deb(version, work)
        else:
            package = os.path.join(work, f"larkpost-desktop_{version}_amd64.deb")
            with open(package, "wb") as file:
                file.write(content)
        # publish-release keeps publishers' keys out of the repository, and the test build's
        # key lives in a build directory inside it, so the release is signed with a copy.
        key_copy = os.path.join(work, "release.key")
        shutil.copyfile(secret_key, key_copy)
        out = os.path.join(work, "published")
        subprocess.run([PUBLISH_RELEASE, "--version", version, "--notes", f"Version {version}",
                        "--secret-key", key_copy, "--base-url", ORIGIN + PACKAGES, "--out", out,
                        package], check=True, stdout=subprocess.DEVNULL, timeout=WAIT_TIMEOUT)
        name = os.path.basename(package)
        with open(os.path.join(out, "latest.json"), "rb") as file:
            manifest = file.read()
        with open(os.path.join(out, name), "rb") as file:
            return Release(manifest, f"{PACKAGES}/{name}", file.read())
