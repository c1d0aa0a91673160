"""Stand-ins for the programs that install an update (pkexec, zenity, kdialog, sudo), put first on
the program's PATH so that no real prompt or package tool ever runs, and a reader that collects
the program's output while it runs."""

import os
import shlex
import threading

from harness import wait_until

# Each stand-in appends one line to the log, in one write: its name and arguments, separated by
# tabs.
RECORD = """line=$(basename "$0")
for argument; do line="$line$(printf '\\t')$argument"; done
printf '%s\\n' "$line" >> {log}
"""

# pkexec keeps a copy of the package it was handed (its last argument) before it records its run
# and, when asked to, then waits until the test releases it, so that the test can look at the
# window while the installation is under way.
PKEXEC_COPY = """for last; do :; done
cp -- "$last" {handed_over}
"""
PKEXEC_WAIT = """if [ -n "{hold}" ]; then
  n=0
  while [ ! -e {release} ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done
fi
exit {status}
"""


class InstallPrograms:
    """A directory of stand-ins. pkexec exits with `pkexec_status`; the password dialogs exit with
    status 1 (cancelled) and print nothing; sudo exits with status 1."""

    def __init__(self, directory, pkexec_status=0, hold_pkexec=False):
        self.directory = directory
        self.log = os.path.join(directory, "calls")
        self.handed_over = os.path.join(directory, "handed-over.deb")
        self._release = os.path.join(directory, "release")
        self.bin = os.path.join(directory, "bin")
        os.mkdir(self.bin)
        record = RECORD.format(log=shlex.quote(self.log))
        pkexec_copy = PKEXEC_COPY.format(handed_over=shlex.quote(self.handed_over))
        pkexec_wait = PKEXEC_WAIT.format(hold="yes" if hold_pkexec else "",
                                         release=shlex.quote(self._release), status=pkexec_status)
        for name, before, after in [("pkexec", pkexec_copy, pkexec_wait),
                                    ("zenity", "", "exit 1\n"), ("kdialog", "", "exit 1\n"),
                                    ("sudo", "", "exit 1\n")]:
            path = os.path.join(self.bin, name)
            with open(path, "w") as script:
                script.write("#!/bin/sh\n" + before + record + after)
            os.chmod(path, 0o755)

    def path(self):
        """PATH for the program: the stand-ins first, then the usual directories."""
        return self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")

    def calls(self):
        """Each run so far as [name, argument, ...]."""
        try:
            with open(self.log) as log:
                return [line.rstrip("\n").split("\t") for line in log]
        except FileNotFoundError:
            return []

    def release_pkexec(self):
        open(self._release, "w").close()


class Output:
    """Collects the standard output and standard error of a running App as they arrive, so that a
    test can wait for a line while the program goes on running."""

    def __init__(self, app):
        self.app = app
        self._chunks = {"stdout": [], "stderr": []}
        self._lock = threading.Lock()
        self._readers = [threading.Thread(target=self._read, args=(name,), daemon=True)
                         for name in self._chunks]
        for reader in self._readers:
            reader.start()

    def _read(self, name):
        stream = getattr(self.app.process, name)
        try:
            while chunk := stream.read1(4096):
                with self._lock:
                    self._chunks[name].append(chunk)
        except ValueError:
            pass  # App.kill closed the stream after a test failed early

    def text(self, name):
        with self._lock:
            return b"".join(self._chunks[name]).decode(errors="replace")

    def wait_for_line(self, name, timeout=60):
        return wait_until(lambda: self.text(name).endswith("\n"), timeout,
                          what=f"a line on {name}")

    def finish(self, timeout=20):
        """Waits for the program to end and for its streams to close; returns its exit status."""
        status = self.app.process.wait(timeout=timeout)
        for reader in self._readers:
            reader.join(timeout)
        return status
