"""The files every package installs, laid out under a staging root as they land on disk."""

import os
import shutil
import subprocess

from . import marker

PACKAGE_NAME = "larkpost-desktop"
DESCRIPTION = "Larkpost — dedicated desktop app"
BINARY = "usr/bin/larkpost-desktop"
DESKTOP_ENTRY = "usr/share/applications/larkpost-desktop.desktop"
ICON = "usr/share/icons/hicolor/512x512/apps/larkpost-desktop.png"
FILES = (BINARY, DESKTOP_ENTRY, ICON)

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESKTOP_ENTRY_SOURCE = os.path.join(SOURCE_ROOT, "packaging", "larkpost-desktop.desktop")
ICON_SOURCE = os.path.join(SOURCE_ROOT, "icons", "icon.png")


def _place(source: str, root: str, relative: str, mode: int) -> str:
    target = os.path.join(root, relative)
    os.makedirs(os.path.dirname(target), mode=0o755, exist_ok=True)
    shutil.copyfile(source, target)
    os.chmod(target, mode)
    return target


def stage(binary: str, root: str, letters: str) -> None:
    """Fills `root` with the stripped program carrying the marker `letters`, the desktop entry
    and the icon. Debug information is left out so that the only copy of the marker text is the
    one the program reads."""
    target = _place(binary, root, BINARY, 0o755)
    subprocess.run(["strip", "--strip-unneeded", target], check=True)
    if letters == marker.BUILD_LETTERS:
        with open(target, "rb") as file:
            marker.expect_letters(file.read(), letters, binary)
    else:
        marker.write_letters(target, letters)
    _place(DESKTOP_ENTRY_SOURCE, root, DESKTOP_ENTRY, 0o644)
    _place(ICON_SOURCE, root, ICON, 0o644)
    for directory, _, _ in os.walk(root):
        os.chmod(directory, 0o755)


def installed_size_kib(root: str) -> int:
    total = sum(os.path.getsize(os.path.join(root, relative)) for relative in FILES)
    return (total + 1023) // 1024
