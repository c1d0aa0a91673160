"""The packaging scripts on a small stand-in program: the packages they build install into a
scratch root with the marker letters of their format, and a program whose marker is not the
build's "DEB" marker never becomes a package."""

import os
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


def make_build_dir(parent: str, markers: list[bytes], version: str = "0.1.0") -> str:
    build = os.path.join(parent, "build")
    os.makedirs(build)
    declarations = "\n".join(
        f'__attribute__((used)) static const char marker{i}[] = "{text.decode()}";'
        for i, text in enumerate(markers))
    source = os.path.join(parent, "program.c")
    with open(source, "w") as file:
        file.write(PROGRAM % {"markers": declarations, "first": "marker0" if markers else "0"})
    subprocess.run(["cc", "-O2", "-g", source, "-o", os.path.join(build, tree.PACKAGE_NAME)],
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
        build = make_build_dir(self.scratch, [b"__LARKPOST_PACKAGE_KIND_DEB"], version="1.2.3")

        built = run(BUILD_PACKAGES, "--build-dir", build, "--out", self.out)

        self.assertEqual(built.returncode, 0, built.stderr)
        packages = {os.path.splitext(path)[1]: path for path in built.stdout.split()}
        self.assertEqual(os.path.basename(packages[".deb"]), "larkpost-desktop_1.2.3_amd64.deb")
        self.assertEqual(os.path.basename(packages[".rpm"]), "larkpost-desktop-1.2.3-1.x86_64.rpm")
        checked = run(CHECK_PACKAGES, packages[".deb"], packages[".rpm"])
        self.assertEqual(checked.returncode, 0, checked.stderr)
        for extension, letters in ((".deb", "DEB"), (".rpm", "RPM")):
            with self.subTest(extension), tempfile.TemporaryDirectory() as root:
                scratch_install.install(packages[extension], root)
                program = os.path.join(root, tree.BINARY)
                self.assertEqual(run(program).stdout, letters + "\n")
        fields = run("dpkg-deb", "--field", packages[".deb"]).stdout
        self.assertIn("\nDepends: libc6", fields)
        self.assertRegex(fields, r"\nDepends: [^\n]*, libcurl4\n")
        self.assertIn(
            "\nRecommends: libayatana-appindicator3-1 | libappindicator3-1, hunspell-en-us\n",
            fields)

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
        tree.stage(os.path.join(build, tree.PACKAGE_NAME), root, "RPM")
        package = deb.build(root, "0.1.0", self.out)

        checked = run(CHECK_PACKAGES, package)

        self.assertEqual(checked.returncode, 1)
        self.assertIn("package-kind marker says 'RPM', expected 'DEB'", checked.stderr)

    def test_a_missing_build_is_reported(self):
        built = run(BUILD_PACKAGES, "--build-dir", os.path.join(self.scratch, "none"),
                    "--out", self.out)

        self.assertEqual(built.returncode, 1)
        self.assertIn("build the program first", built.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.out, rpm.file_name("0.1.0"))))


if __name__ == "__main__":
    unittest.main()
