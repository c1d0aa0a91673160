"""The RPM package: rpmbuild from Debian's rpm, packing the staged tree as it is. rpmbuild's own
post-install steps (stripping, debug packages, build-id links) are switched off because they would
rewrite the program file after its marker was set and checked."""

import os
import subprocess
import tempfile
import textwrap

from . import tree

RELEASE = "1"
# Opened at run time, so the ELF dependency scan cannot see them: the status-area library of
# either family, without which the program does not start.
RUN_TIME_REQUIRES = (
    "(libayatana-appindicator3.so.1()(64bit) or libappindicator3.so.1()(64bit))",
    # The archive reader and libsodium unpack and verify updates.
    "libarchive.so.13()(64bit)",
    "libsodium.so.23()(64bit)",
    # WebKit runs web content in its bubblewrap sandbox.
    "bubblewrap",
    "xdg-dbus-proxy",
)


def file_name(version: str) -> str:
    return f"{tree.PACKAGE_NAME}-{version}-{RELEASE}.x86_64.rpm"


def _file_line(relative: str) -> str:
    if relative == tree.COPYRIGHT:
        return "%license /" + relative
    if relative.startswith(tree.DOC_DIR + "/"):
        return "%doc /" + relative
    return "/" + relative


def _spec(root: str, version: str) -> str:
    files = "\n".join(_file_line(relative) for relative in tree.staged_files(root))
    requires = "\n".join(f"Requires: {requirement}" for requirement in RUN_TIME_REQUIRES)
    return f"""Name: {tree.PACKAGE_NAME}
Version: {version}
Release: {RELEASE}
Summary: {tree.SUMMARY}
License: LicenseRef-Proprietary
Vendor: Brisklane Private Limited
Packager: {tree.MAINTAINER}
BuildArch: x86_64
{requires}
# The spell checker falls back to the en_US dictionary.
Recommends: hunspell-en-US
%global debug_package %{{nil}}
%global __os_install_post %{{nil}}
%global _build_id_links none

%description
{textwrap.fill(tree.DESCRIPTION, width=79)}

%install
cp -a '{root}/.' %{{buildroot}}/

%files
{files}
"""


def build(root: str, version: str, out_dir: str) -> str:
    """Writes the package for the staged `root` into `out_dir` and returns its path."""
    with tempfile.TemporaryDirectory() as top:
        spec = os.path.join(top, "package.spec")
        with open(spec, "w") as file:
            file.write(_spec(os.path.abspath(root), version))
        subprocess.run(["rpmbuild", "-bb", "--nodeps", "--quiet",
                        "--define", f"_topdir {top}",
                        "--define", f"_rpmdir {os.path.abspath(out_dir)}",
                        "--define", "_build_name_fmt %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm",
                        spec], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(out_dir, file_name(version))
