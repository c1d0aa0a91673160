"""Installs a package into an empty scratch root with the system's own package tool, as a proof
that the package tool accepts it and puts every file where it belongs."""

import os
import shutil
import subprocess

from .failure import PackagingError

HOST_DPKG_STATUS = "/var/lib/dpkg/status"
DPKG_ADMIN = os.path.join("var", "lib", "dpkg")


def _run(command: list[str], package: str) -> None:
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        errors = [line for line in result.stderr.splitlines()
                  if "files list file for package" not in line]
        raise PackagingError(f"{package} does not install: " + "\n".join(errors))


def _dpkg(root: str) -> list[str]:
    """dpkg acting on `root`. The maintainer scripts run outside it, with DPKG_ROOT naming it, as
    the scratch root has no shell of its own to run them in."""
    command = ["dpkg", f"--instdir={root}", f"--admindir={os.path.join(root, DPKG_ADMIN)}",
               "--log=/dev/null", "--force-script-chrootless"]
    if os.geteuid() != 0:
        command.append("--force-not-root")
    return command


def install_deb(package: str, root: str) -> None:
    """dpkg installs into `root` with a database that starts as a copy of this machine's, so the
    package's dependencies are checked against what is really installed here."""
    admin = os.path.join(root, DPKG_ADMIN)
    for name in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, name), exist_ok=True)
    shutil.copyfile(HOST_DPKG_STATUS, os.path.join(admin, "status"))
    open(os.path.join(admin, "available"), "w").close()
    _run(_dpkg(root) + ["-i", package], package)


def remove_deb(name: str, root: str, purge: bool = False) -> None:
    """Removes (or purges) the package `name` that install_deb installed into `root`."""
    _run(_dpkg(root) + ["--purge" if purge else "--remove", name], name)


def install_rpm(package: str, root: str) -> None:
    """rpm installs into `root` with a database of its own there. That database knows none of the
    Debian-installed libraries, so dependencies are not checked."""
    _run(["rpm", f"--root={root}", "--dbpath=/var/lib/rpm", "--nodeps", "-U", package], package)


def install(package: str, root: str) -> None:
    """Installs a .deb or an .rpm package, chosen by the file name's extension."""
    (install_deb if package.endswith(".deb") else install_rpm)(package, root)
