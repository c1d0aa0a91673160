"""Reads files back out of finished packages, to check what was really packed."""

import io
import subprocess
import tarfile

from .failure import PackagingError


def _member(archive: tarfile.TarFile, relative: str, package: str) -> bytes:
    for name in (relative, "./" + relative):
        try:
            member = archive.extractfile(name)
        except KeyError:
            continue
        if member is not None:
            return member.read()
    raise PackagingError(f"{package}: /{relative} is missing")


def read_file(package: str, relative: str) -> bytes:
    """The bytes of the file at `relative` (e.g. "usr/bin/x") inside a .deb or .rpm package."""
    if package.endswith(".deb"):
        tar_bytes = subprocess.run(["dpkg-deb", "--fsys-tarfile", package], capture_output=True,
                                   check=True).stdout
        mode = "r:"
    else:
        with open(package, "rb") as source:
            tar_bytes = subprocess.run(["rpm2archive", "-n", "-"], stdin=source, capture_output=True,
                                       check=True).stdout
        mode = "r:"
    with tarfile.open(fileobj=io.BytesIO(tar_bytes), mode=mode) as archive:
        return _member(archive, relative, package)
