"""The Debian package: dpkg-deb over the staged tree, with the shared-library dependencies that
dpkg-shlibdeps reads off the program and its program library."""

import hashlib
import os
import shutil
import subprocess
import tempfile
import textwrap

from . import tree
from .failure import PackagingError

# Opened at run time, so no linker dependency names them: the status-area library, without which
# the program does not start; the archive reader and libsodium, which unpack and verify updates;
# and the programs WebKit runs web content's sandbox with.
RUN_TIME_DEPENDS = ("libayatana-appindicator3-1 | libappindicator3-1, libarchive13, libsodium23, "
                    "bubblewrap, xdg-dbus-proxy")
SECTION = "mail"
# The spell checker falls back to the en_US dictionary.
RECOMMENDS = "hunspell-en-us"


# The AppArmor profile the maintainer scripts install where the system's AppArmor knows its rule.
APPARMOR_PROFILE = f"usr/share/{tree.PACKAGE_NAME}/apparmor/{tree.PACKAGE_NAME}"
APPARMOR_PROFILE_SOURCE = os.path.join(tree.PACKAGING, "apparmor", tree.PACKAGE_NAME)
MAINTAINER_SCRIPTS = ("postinst", "postrm")
MAINTAINER_SCRIPTS_SOURCE = os.path.join(tree.PACKAGING, "deb")


def file_name(version: str) -> str:
    return f"{tree.PACKAGE_NAME}_{version}_amd64.deb"


def _library_dependencies(*objects: str) -> str:
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "debian"))
        with open(os.path.join(work, "debian", "control"), "w") as control:
            control.write(f"Source: {tree.PACKAGE_NAME}\n\n"
                          f"Package: {tree.PACKAGE_NAME}\nArchitecture: amd64\n")
        result = subprocess.run(["dpkg-shlibdeps", "-O", *map(os.path.abspath, objects)], cwd=work,
                                capture_output=True, text=True)
    if result.returncode != 0:
        raise PackagingError("dpkg-shlibdeps failed: " + result.stderr.strip())
    for line in result.stdout.splitlines():
        if line.startswith("shlibs:Depends="):
            return line.removeprefix("shlibs:Depends=")
    raise PackagingError("dpkg-shlibdeps named no dependencies")


def _extended_description() -> str:
    return "".join(f" {line}\n" for line in textwrap.wrap(tree.DESCRIPTION, width=79))


def _md5sums(root: str) -> str:
    lines = []
    for relative in tree.staged_files(root):
        with open(os.path.join(root, relative), "rb") as file:
            lines.append(f"{hashlib.md5(file.read()).hexdigest()}  {relative}\n")
    return "".join(lines)


def build(root: str, version: str, out_dir: str) -> str:
    """Adds the AppArmor profile and the maintainer scripts to the staged `root`, writes the
    package into `out_dir` and returns its path."""
    tree.place(APPARMOR_PROFILE_SOURCE, root, APPARMOR_PROFILE, 0o644)
    for directory, _, _ in os.walk(root):
        os.chmod(directory, 0o755)
    program_files = (os.path.join(root, tree.BINARY), os.path.join(root, tree.LIBRARY),
                     os.path.join(root, tree.STEP))
    control_dir = os.path.join(root, "DEBIAN")
    os.makedirs(control_dir, mode=0o755, exist_ok=True)
    for script in MAINTAINER_SCRIPTS:
        shutil.copyfile(os.path.join(MAINTAINER_SCRIPTS_SOURCE, script),
                        os.path.join(control_dir, script))
        os.chmod(os.path.join(control_dir, script), 0o755)
    with open(os.path.join(control_dir, "control"), "w") as control:
        control.write(
            f"Package: {tree.PACKAGE_NAME}\n"
            f"Version: {version}\n"
            "Architecture: amd64\n"
            f"Maintainer: {tree.MAINTAINER}\n"
            f"Installed-Size: {tree.installed_size_kib(root)}\n"
            f"Depends: {_library_dependencies(*program_files)}, "
            f"{RUN_TIME_DEPENDS}\n"
            f"Recommends: {RECOMMENDS}\n"
            f"Section: {SECTION}\n"
            "Priority: optional\n"
            f"Description: {tree.SUMMARY}\n"
            f"{_extended_description()}")
    with open(os.path.join(control_dir, "md5sums"), "w") as sums:
        sums.write(_md5sums(root))
    package = os.path.join(out_dir, file_name(version))
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", root, package],
                   check=True, stdout=subprocess.DEVNULL)
    return package
