"""The files every package installs, laid out under a staging root as they land on disk."""

import gzip
import os
import shutil
import subprocess

from . import marker
from .failure import PackagingError

PACKAGE_NAME = "larkpost-desktop"
SUMMARY = "Larkpost — dedicated desktop app"
# The extended description, one paragraph of plain text.
DESCRIPTION = (
    "Larkpost Desktop shows the Larkpost webmail service in a window of its own, with a "
    "status-area icon and desktop notifications. Only one instance runs per login: a later "
    "launch hands its command line to the running window, so larkpost:// links open the matching "
    "page of the service there. The program keeps itself up to date with signed release packages.")
MAINTAINER = "Brisklane Private Limited <desktop@larkpost.app>"

BINARY = "usr/bin/larkpost-desktop"
# The program library, which the program opens from its private library directory.
LIBRARY_NAME = "liblarkpost-desktop-shell.so"
LIBRARY = "usr/lib/larkpost-desktop/" + LIBRARY_NAME
# The privileged install step, which pkexec runs as root with the policy's action and message.
STEP_NAME = "install-update"
STEP = "usr/lib/larkpost-desktop/" + STEP_NAME
POLICY_NAME = "com.brisklane.larkpost.install-update.policy"
POLICY = "usr/share/polkit-1/actions/" + POLICY_NAME
DESKTOP_ENTRY = "usr/share/applications/larkpost-desktop.desktop"
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
ICONS = tuple(f"usr/share/icons/hicolor/{size}x{size}/apps/larkpost-desktop.png"
              for size in ICON_SIZES)
MANUAL_PAGE = "usr/share/man/man1/larkpost-desktop.1.gz"
DOC_DIR = f"usr/share/doc/{PACKAGE_NAME}"
COPYRIGHT = f"{DOC_DIR}/copyright"
CHANGELOG = f"{DOC_DIR}/changelog.gz"

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGING = os.path.join(SOURCE_ROOT, "packaging")
DESKTOP_ENTRY_SOURCE = os.path.join(PACKAGING, "larkpost-desktop.desktop")
POLICY_SOURCE = os.path.join(PACKAGING, POLICY_NAME)
MANUAL_PAGE_SOURCE = os.path.join(PACKAGING, "doc", "larkpost-desktop.1")
COPYRIGHT_SOURCE = os.path.join(PACKAGING, "doc", "copyright")
CHANGELOG_SOURCE = os.path.join(PACKAGING, "doc", "changelog")
# Where the build puts the icon theme tree it scales from the product image.
BUILD_ICON_TREE = os.path.join("icons", "hicolor")


def _target(root: str, relative: str) -> str:
    target = os.path.join(root, relative)
    os.makedirs(os.path.dirname(target), mode=0o755, exist_ok=True)
    return target


def place(source: str, root: str, relative: str, mode: int) -> str:
    """Copies `source` to `relative` under `root` with `mode`, making its directories."""
    target = _target(root, relative)
    shutil.copyfile(source, target)
    os.chmod(target, mode)
    return target


def _place_compressed(source: str, root: str, relative: str) -> None:
    """Debian wants manual pages and changelogs compressed at the highest level and without a
    time stamp, so that the same input always gives the same package."""
    target = _target(root, relative)
    with open(source, "rb") as plain, open(target, "wb") as out:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=out, mtime=0) as packed:
            shutil.copyfileobj(plain, packed)
    os.chmod(target, 0o644)


def build_icon(build_dir: str, size: int) -> str:
    return os.path.join(build_dir, BUILD_ICON_TREE, f"{size}x{size}", "apps",
                        f"{PACKAGE_NAME}.png")


def stage(build_dir: str, root: str, letters: str) -> None:
    """Fills `root` with the stripped program of `build_dir` carrying the marker `letters`, its
    stripped program library and privileged install step with its polkit action, its icons,
    the desktop entry, the manual page and the documentation. Debug information is left out so
    that the only copy of the marker text is the one the program reads."""
    binary = os.path.join(build_dir, PACKAGE_NAME)
    library = os.path.join(build_dir, LIBRARY_NAME)
    target = place(binary, root, BINARY, 0o755)
    subprocess.run(["strip", "--strip-unneeded", target], check=True)
    subprocess.run(["strip", "--strip-unneeded", place(library, root, LIBRARY, 0o644)],
                   check=True)
    subprocess.run(["strip", "--strip-unneeded",
                    place(os.path.join(build_dir, STEP_NAME), root, STEP, 0o755)], check=True)
    place(POLICY_SOURCE, root, POLICY, 0o644)
    if letters == marker.BUILD_LETTERS:
        with open(target, "rb") as file:
            marker.expect_letters(file.read(), letters, binary)
    else:
        marker.write_letters(target, letters)
    for size, relative in zip(ICON_SIZES, ICONS):
        icon = build_icon(build_dir, size)
        if not os.path.isfile(icon):
            raise PackagingError(f"{icon} does not exist; build the program first")
        place(icon, root, relative, 0o644)
    place(DESKTOP_ENTRY_SOURCE, root, DESKTOP_ENTRY, 0o644)
    place(COPYRIGHT_SOURCE, root, COPYRIGHT, 0o644)
    _place_compressed(MANUAL_PAGE_SOURCE, root, MANUAL_PAGE)
    _place_compressed(CHANGELOG_SOURCE, root, CHANGELOG)
    for directory, _, _ in os.walk(root):
        os.chmod(directory, 0o755)


def staged_files(root: str) -> list[str]:
    """The files under `root` as paths relative to it, sorted, leaving out the package tool's
    own control directory."""
    found = []
    for directory, subdirectories, files in os.walk(root):
        subdirectories[:] = [d for d in subdirectories
                             if not (directory == root and d == "DEBIAN")]
        found.extend(os.path.relpath(os.path.join(directory, name), root) for name in files)
    return sorted(found)


def installed_size_kib(root: str) -> int:
    total = sum(os.path.getsize(os.path.join(root, relative)) for relative in staged_files(root))
    return (total + 1023) // 1024
