"""Stand-ins for the programs that install an update, so that no real prompt or package tool ever
runs: zenity and kdialog first on the program's PATH, and pkexec, sudo and dpkg in a system root of
their own (LARKPOST_TEST_SYSTEM_ROOT, where the test build looks for every program it names by
absolute path), beside the build's own privileged install step."""

import os
import shlex

# Each stand-in appends one line to the log, in one write: its name and arguments, separated by
# tabs.
RECORD = """line=$(basename "$0")
for argument; do line="$line$(printf '\\t')$argument"; done
printf '%s\\n' "$line" >> {log}
"""

# pkexec and dpkg keep a copy of the package they were handed (their last argument) before they
# record their run. pkexec then, when asked to, waits until the test releases it, so that the test
# can look at the window, or at the package file, while the password prompt would be open; and
# then runs the command it was given (the privileged step), as the real one does once the user has
# authenticated, or exits with the status it was given.
COPY = """for last; do :; done
cp -- "$last" {copy}
"""
PKEXEC_WAIT = """if [ -n "{hold}" ]; then
  n=0
  while [ ! -e {release} ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
fi
if [ {status} -eq 0 ]; then exec "$@"; fi
exit {status}
"""
BUILD_DIRECTORY = os.path.dirname(os.path.abspath(os.environ.get("LARKPOST_BINARY", "")))


class InstallPrograms:
    """A directory of stand-ins. pkexec runs the privileged step, or exits with `pkexec_status`
    when that is not 0; the password dialogs exit with status 1 (cancelled) and print nothing;
    sudo exits with status 1; dpkg exits with status 0."""

    STEP = "/usr/lib/larkpost-desktop/install-update"

    def __init__(self, directory, pkexec_status=0, hold_pkexec=False):
        self.directory = directory
        self.log = os.path.join(directory, "calls")
        self.handed_over = os.path.join(directory, "handed-over.deb")
        self.installed = os.path.join(directory, "installed.deb")
        self._release = os.path.join(directory, "release")
        self.bin = os.path.join(directory, "bin")
        self.root = os.path.join(directory, "root")
        # Where the step makes its work directory.
        self.root_tmp = os.path.join(self.root, "var", "tmp")
        for made in (self.bin, os.path.join(self.root, "usr", "bin"),
                     os.path.dirname(self.root + self.STEP), self.root_tmp):
            os.makedirs(made)
        os.symlink(os.path.join(BUILD_DIRECTORY, "install-update"), self.root + self.STEP)
        record = RECORD.format(log=shlex.quote(self.log))
        pkexec_copy = COPY.format(copy=shlex.quote(self.handed_over))
        pkexec_wait = PKEXEC_WAIT.format(hold="yes" if hold_pkexec else "",
                                         release=shlex.quote(self._release), status=pkexec_status)
        dpkg_copy = COPY.format(copy=shlex.quote(self.installed))
        for path, before, after in [("root/usr/bin/pkexec", pkexec_copy, pkexec_wait),
                                    ("bin/zenity", "", "exit 1\n"), ("bin/kdialog", "", "exit 1\n"),
                                    ("root/usr/bin/sudo", "", "exit 1\n"),
                                    ("root/usr/bin/dpkg", dpkg_copy, "exit 0\n")]:
            path = os.path.join(directory, path)
            with open(path, "w") as script:
                script.write("#!/bin/sh\n" + before + record + after)
            os.chmod(path, 0o755)

    def environment(self):
        """What the program needs to use the stand-ins: PATH with the dialogs first, then the
        usual directories, and the system root."""
        return {"PATH": self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                "LARKPOST_TEST_SYSTEM_ROOT": self.root}

    def calls(self):
        """Each run so far as [name, argument, ...]."""
        try:
            with open(self.log) as log:
                return [line.rstrip("\n").split("\t") for line in log]
        except FileNotFoundError:
            return []

    def release_pkexec(self):
        open(self._release, "w").close()

