"""The RPM package: rpmbuild from Debian's rpm, packing the staged tree as it is. rpmbuild's own
post-install steps (stripping, debug packages, build-id links) are switched off because they would
rewrite the program file after its marker was set and checked."""

import os
import subprocess
import tempfile

from . import tree

RELEASE = "1"


def file_name(version: str) -> str:
    return f"{tree.PACKAGE_NAME}-{version}-{RELEASE}.x86_64.rpm"


def _spec(root: str, version: str) -> str:
    files = "\n".join("/" + relative for relative in tree.FILES)
    return f"""Name: {tree.PACKAGE_NAME}
Version: {version}
Release: {RELEASE}
Summary: {tree.DESCRIPTION}
License: Unknown
BuildArch: x86_64
# libcurl is opened at run time, so the ELF dependency scan cannot see it.
Requires: libcurl.so.4()(64bit)
# The spell checker falls back to the en_US dictionary.
Recommends: hunspell-en-US
%global debug_package %{{nil}}
%global __os_install_post %{{nil}}
%global _build_id_links none

%description
{tree.DESCRIPTION}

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
