"""The package-kind marker in the program file.

The program reads a 27-byte text from its own read-only data at run time: a fixed 24-byte prefix
and three capital letters naming how the copy was packaged. A build always says "DEB"; the RPM
package gets a copy whose letters are overwritten in place. Every package is checked after the
fact, so a binary whose marker is missing, doubled or already changed never ships.
"""

from .failure import PackagingError

PREFIX = b"__LARKPOST_PACKAGE_KIND_"
BUILD_LETTERS = "DEB"
LETTERS_BY_FORMAT = {"deb": "DEB", "rpm": "RPM"}


def _marker_offset(data: bytes, where: str) -> int:
    count = data.count(PREFIX)
    if count != 1:
        raise PackagingError(
            f"{where}: expected exactly one package-kind marker, found {count}")
    offset = data.index(PREFIX)
    end = offset + len(PREFIX) + 3
    if end >= len(data) or data[end] != 0:
        raise PackagingError(f"{where}: the package-kind marker is not a 27-character text")
    return offset + len(PREFIX)


def marker_letters(data: bytes, where: str) -> str:
    """The three letters of the one marker in `data`, raising when there is not exactly one."""
    offset = _marker_offset(data, where)
    return data[offset:offset + 3].decode("ascii", errors="replace")


def expect_letters(data: bytes, letters: str, where: str) -> None:
    found = marker_letters(data, where)
    if found != letters:
        raise PackagingError(
            f"{where}: package-kind marker says {found!r}, expected {letters!r}")


def write_letters(path: str, letters: str) -> None:
    """Overwrites the letters of the build's "DEB" marker in the file at `path`, then reads the
    file back to prove the change landed."""
    if len(letters) != 3 or not letters.isascii() or not letters.isupper():
        raise PackagingError(f"{letters!r} is not three capital letters")
    with open(path, "rb") as file:
        data = file.read()
    expect_letters(data, BUILD_LETTERS, path)
    with open(path, "r+b") as file:
        file.seek(_marker_offset(data, path))
        file.write(letters.encode("ascii"))
    with open(path, "rb") as file:
        expect_letters(file.read(), letters, path)
