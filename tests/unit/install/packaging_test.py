"""The packaging scripts on a small stand-in program: the packages they build install into a
scratch root with the marker letters of their format and the fields packagers and package tools
read, and a program whose marker is not the build's "DEB" marker never becomes a package."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUILD_PACKAGES = os.path.join(SOURCE, "packaging", "build-packages")
CHECK_PACKAGES = os.path.join(SOURCE, "packaging", "check-packages")
sys.path.insert(0, os.path.join(SOURCE, "packaging"))

from larkpost_packaging import deb, rpm, scratch_install, tree  # noqa: E402

# Prints the letters of its marker the way the real program reads them: through a stored
# reference, at run time.
PROGRAM = r"""
#include <stdio.h>
%(markers)s
const char* volatile marker_reference = %(first)s;
int main(void) { puts(marker_reference ? marker_reference + 24 : "none"); return 0; }
"""


def changelog_version() -> str:
    with open(tree.CHANGELOG_SOURCE) as file:
        return re.match(r"\S+ \(([^)]+)\)", file.readline()).group(1)


VERSION = changelog_version()


def make_build_dir(parent: str, markers: list[bytes], version: str = VERSION) -> str:
    """A build directory as build-packages reads it: the program, the project version in the
    CMake cache, and the icon tree (the product image itself at every size)."""
    build = os.path.join(parent, "build")
    os.makedirs(build)
    for size in tree.ICON_SIZES:
        icon = tree.build_icon(build, size)
        os.makedirs(os.path.dirname(icon))
        shutil.copyfile(os.path.join(SOURCE, "icons", "icon.png"), icon)
    declarations = "\n".join(
        f'__attribute__((used)) static const char marker{i}[] = "{text.decode()}";'
        for i, text in enumerate(markers))
    source = os.path.join(parent, "program.c")
    with open(source, "w") as file:
        file.write(PROGRAM % {"markers": declarations, "first": "marker0" if markers else "0"})
    subprocess.run(["cc", "-O2", "-g", source, "-o", os.path.join(build, tree.PACKAGE_NAME)],
                   check=True)
    library_source = os.path.join(parent, "library.c")
    with open(library_source, "w") as file:
        file.write("int larkpost_stand_in(void) { return 0; }\n")
    subprocess.run(["cc", "-shared", "-fPIC", library_source, "-o",
                    os.path.join(build, tree.LIBRARY_NAME)], check=True)
    step_source = os.path.join(parent, "step.c")
    with open(step_source, "w") as file:
        file.write("int main(void) { return 2; }\n")
    subprocess.run(["cc", "-O2", step_source, "-o", os.path.join(build, tree.STEP_NAME)],
                   check=True)
    with open(os.path.join(build, "CMakeCache.txt"), "w") as file:
        file.write(f"CMAKE_PROJECT_VERSION:STATIC={version}\n")
    return build


def run(*command: str) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, text=True)


class PackagingTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name
        self.out = os.path.join(self.scratch, "out")

    def test_each_package_installs_with_the_marker_of_its_format(self):
        build = make_build_dir(self.scratch, [b"__LARKPOST_PACKAGE_KIND_DEB"])

        built = run(BUILD_PACKAGES, "--build-dir", build, "--out", self.out)

        self.assertEqual(built.returncode, 0, built.stderr)
        packages = {os.path.splitext(path)[1]: path for path in built.stdout.split()}
        self.assertEqual(os.path.basename(packages[".deb"]), f"larkpost-desktop_{VERSION}_amd64.deb")
        self.assertEqual(os.path.basename(packages[".rpm"]),
                         f"larkpost-desktop-{VERSION}-1.x86_64.rpm")
        checked = run(CHECK_PACKAGES, packages[".deb"], packages[".rpm"])
        self.assertEqual(checked.returncode, 0, checked.stderr)
        for extension, letters in ((".deb", "DEB"), (".rpm", "RPM")):
            with self.subTest(extension), tempfile.TemporaryDirectory() as root:
                scratch_install.install(packages[extension], root)
                program = os.path.join(root, tree.BINARY)
                self.assertEqual(run(program).stdout, letters + "\n")
                self.assertTrue(os.path.isfile(os.path.join(root, tree.LIBRARY)))
                self.assertTrue(os.access(os.path.join(root, tree.STEP), os.X_OK))
                self.assertTrue(os.path.isfile(os.path.join(root, tree.POLICY)))
        # The libraries opened at run time are dependencies beside the linked ones: without an
        # AppIndicator library the program does not start, and without the archive reader and
        # libsodium no update can be installed.
        fields = run("dpkg-deb", "--field", packages[".deb"]).stdout
        self.assertRegex(fields, r"\nDepends: libc6[^\n]*, "
                                 r"libayatana-appindicator3-1 \| libappindicator3-1, "
                                 r"libarchive13, libsodium23, bubblewrap, xdg-dbus-proxy\n")
        self.assertNotIn("appindicator", re.sub(r"\nDepends: [^\n]*", "", fields))
        self.assertNotIn("curl", fields)
        self.assertIn("\nRecommends: hunspell-en-us\n", fields)
        self.assertIn("\nSection: mail\n", fields)
        self.assertRegex(fields, r"\nMaintainer: [^\n<]+ <[^@\s]+@[^>\s]+>\n")
        self.assertRegex(fields, r"\nDescription: [^\n]+\n [^\n]+")
        requires = run("rpm", "-qp", "--requires", packages[".rpm"]).stdout.splitlines()
        self.assertFalse([r for r in requires if "curl" in r], requires)
        self.assertIn("(libayatana-appindicator3.so.1()(64bit) or libappindicator3.so.1()(64bit))",
                      requires)
        for library in ("libarchive.so.13()(64bit)", "libsodium.so.23()(64bit)", "bubblewrap"):
            self.assertIn(library, requires)
        self.assertIn("xdg-dbus-proxy", requires)

    def test_a_version_the_changelog_does_not_open_with_is_not_packaged(self):
        build = make_build_dir(self.scratch, [b"__LARKPOST_PACKAGE_KIND_DEB"], version="9.9.9")

        built = run(BUILD_PACKAGES, "--build-dir", build, "--out", self.out)

        self.assertEqual(built.returncode, 1, built.stdout)
        self.assertIn("has no entry for version 9.9.9", built.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.out, deb.file_name("9.9.9"))))

    def test_a_program_without_the_build_marker_is_not_packaged(self):
        cases = {
            "no marker": [],
            "two markers": [b"__LARKPOST_PACKAGE_KIND_DEB", b"__LARKPOST_PACKAGE_KIND_DEB"],
            "letters already changed": [b"__LARKPOST_PACKAGE_KIND_APP"],
            "text longer than 27 characters": [b"__LARKPOST_PACKAGE_KIND_DEBX"],
        }
        for name, markers in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as parent:
                build = make_build_dir(parent, markers)
                out = os.path.join(parent, "out")

                built = run(BUILD_PACKAGES, "--build-dir", build, "--out", out)

                self.assertEqual(built.returncode, 1, built.stdout)
                self.assertIn("package-kind marker", built.stderr)
                self.assertEqual(os.listdir(out), [])

    def test_check_refuses_a_package_whose_program_has_another_formats_marker(self):
        build = make_build_dir(self.scratch, [b"__LARKPOST_PACKAGE_KIND_DEB"])
        root = os.path.join(self.scratch, "root")
        os.makedirs(self.out)
        tree.stage(build, root, "RPM")
        package = deb.build(root, VERSION, self.out)

        checked = run(CHECK_PACKAGES, package)

        self.assertEqual(checked.returncode, 1)
        self.assertIn("package-kind marker says 'RPM', expected 'DEB'", checked.stderr)

    def test_a_missing_build_is_reported(self):
        built = run(BUILD_PACKAGES, "--build-dir", os.path.join(self.scratch, "none"),
                    "--out", self.out)

        self.assertEqual(built.returncode, 1)
        self.assertIn("build the program first", built.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.out, rpm.file_name(VERSION))))


# Records each call's arguments, one call a line, beside itself.
STAND_IN_PARSER = """#!/bin/sh
echo "$*" >> "$(dirname "$0")/calls"
"""


class AppArmorProfile(unittest.TestCase):
    """The .deb's maintainer scripts in a scratch root, with a stand-in apparmor_parser."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        build = make_build_dir(cls.scratch.name, [b"__LARKPOST_PACKAGE_KIND_DEB"])
        built = run(BUILD_PACKAGES, "--build-dir", build, "--out",
                    os.path.join(cls.scratch.name, "out"), "--format", "deb")
        assert built.returncode == 0, built.stderr
        cls.package = built.stdout.strip()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def make_root(self, apparmor_abi_4: bool) -> str:
        root = tempfile.mkdtemp(dir=self.scratch.name)
        parser = os.path.join(root, "usr", "sbin", "apparmor_parser")
        os.makedirs(os.path.dirname(parser))
        with open(parser, "w") as file:
            file.write(STAND_IN_PARSER)
        os.chmod(parser, 0o755)
        abi = os.path.join(root, "etc", "apparmor.d", "abi")
        os.makedirs(abi)
        if apparmor_abi_4:
            open(os.path.join(abi, "4.0"), "w").close()
        return root

    def parser_calls(self, root: str) -> list[str]:
        try:
            with open(os.path.join(root, "usr", "sbin", "calls")) as file:
                return file.read().splitlines()
        except FileNotFoundError:
            return []

    def test_installed_and_loaded_where_apparmor_knows_userns_and_taken_back_on_removal(self):
        for purge in (False, True):
            with self.subTest(purge=purge):
                root = self.make_root(apparmor_abi_4=True)
                profile = os.path.join(root, "etc", "apparmor.d", tree.PACKAGE_NAME)
                cache = os.path.join(root, "var", "cache", "apparmor", "0a1b2c3d.0")
                os.makedirs(cache)
                open(os.path.join(cache, tree.PACKAGE_NAME), "w").close()

                scratch_install.install(self.package, root)

                with open(profile) as installed, open(deb.APPARMOR_PROFILE_SOURCE) as source:
                    text = installed.read()
                    self.assertEqual(text, source.read())
                self.assertIn("abi <abi/4.0>,", text)
                self.assertRegex(text, r"\nprofile larkpost-desktop /usr/bin/larkpost-desktop "
                                       r"flags=\(unconfined\) \{\n\s+userns,\n")
                self.assertIn("include if exists <local/larkpost-desktop>", text)
                self.assertEqual(stat.S_IMODE(os.stat(profile).st_mode), 0o644)
                self.assertEqual(self.parser_calls(root), [f"-r -T -W {profile}"])

                scratch_install.remove_deb(tree.PACKAGE_NAME, root, purge=purge)

                self.assertFalse(os.path.exists(profile))
                self.assertEqual(self.parser_calls(root)[1:], [f"-R {profile}"])
                self.assertEqual(os.path.exists(os.path.join(cache, tree.PACKAGE_NAME)), not purge)

    def test_left_out_where_apparmor_does_not_know_the_rule(self):
        root = self.make_root(apparmor_abi_4=False)

        scratch_install.install(self.package, root)

        self.assertEqual(os.listdir(os.path.join(root, "etc", "apparmor.d")), ["abi"])
        self.assertEqual(self.parser_calls(root), [])
        self.assertTrue(os.path.isfile(os.path.join(root, deb.APPARMOR_PROFILE)))
        scratch_install.remove_deb(tree.PACKAGE_NAME, root, purge=True)
        self.assertEqual(self.parser_calls(root), [])


if __name__ == "__main__":
    unittest.main()
