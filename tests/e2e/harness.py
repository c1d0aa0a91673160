"""End-to-end harness: runs the real test build of Larkpost Desktop on the display that
scripts/with-desktop provides, with a session bus of its own for each test and a recording HTTP
server standing in for the service origin, and helpers to look at windows and call the test hooks.

Every CTest entry (one per test class, see CMakeLists.txt) runs in a with-desktop of its own, and
each test process has a port of its own, so entries run side by side. What a test file uses:

- `AppTestCase`: a private session bus (`self.bus`) and the stand-in service (`self.origin`, an
  `OriginServer` at `ORIGIN`) per test; with `serve_origin = False` nothing listens at `ORIGIN`.
  `self.launch(*args, env=...)` starts the program; `self.start(...)` starts it and waits for its
  test hooks and for `page` (a JavaScript expression) to be true in the main window.
- Every run's output is checked when it ends, whichever way it ends (`App.wait`, `App.kill`, or
  the end of the test, which ends whatever still runs): it must have printed nothing on standard
  output, and nothing on standard error once `program_stderr` has taken out the sandbox helpers'
  lines, except lines that the test names when it starts the run (`expected_stderr`, regular
  expressions each matching a whole line). A run that printed anything else fails its test.
- `App.wait_for_event(event=..., **fields)` waits for an entry of the program's event log (the
  test hooks' Events: loads, answered page calls, the end of the update task) instead of a
  sleep. Where a test proves that something does not happen, it looks once after `quiet_window()`.
- The time limits: `STARTUP_TIMEOUT`, `WAIT_TIMEOUT`, `QUIET_WINDOW`. The program's splash page
  hands over at once (`hand_over_hold_ms = 0`); a test of the hold sets it to None for the real
  1800 ms.
"""

import ctypes
import fcntl
import http.server
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from gi.repository import Gio, GLib

BINARY = os.environ["LARKPOST_BINARY"]
USER_AGENT = "LarkpostDesktop/0.1.0 (Perch 2)"
# The splash page's own times: it hands over after its hold, and shows the retry panel when the
# service has not answered by its failure time.
SPLASH_HOLD_MS = 1800
SPLASH_FAIL_MS = 6000

# Start-up is slow on a loaded machine; waiting longer costs nothing when it is fast.
STARTUP_TIMEOUT = 60
# The same for anything else a test waits for: a page, a D-Bus call, a program started.
WAIT_TIMEOUT = 30
# How long a test that proves something does not happen (a Notify call, a launcher start, a
# download) looks for it, once whatever could have caused it is known to be over.
QUIET_WINDOW = 0.5


def _reserve_port():
    """A port of 127.0.0.1 for this process alone, held by a socket that is bound but never
    listens: with nothing else listening, connections to it are refused (the service is
    unreachable), and the origin servers of this process bind it beside the reservation
    (SO_REUSEPORT). Port 0 picks it from the ephemeral range, well away from fixed ports, and
    the kernel never hands an ephemeral port that is bound to anything else."""
    reservation = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    reservation.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    reservation.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    reservation.bind(("127.0.0.1", 0))
    return reservation


_PORT_RESERVATION = _reserve_port()
ORIGIN_PORT = _PORT_RESERVATION.getsockname()[1]
# The stand-in service's origin, which the test build takes from LARKPOST_TEST_SERVICE_ORIGIN.
ORIGIN = f"http://127.0.0.1:{ORIGIN_PORT}"

SPLASH = "app://localhost/index.html"
# The main window's page with its bridge: the splash page, or the stand-in service's page.
_BRIDGE = "typeof window.__LARKPOST_BRIDGE__?.invoke === 'function'"
LOCAL_PAGE = f"location.href === {json.dumps(SPLASH)} && {_BRIDGE}"
SERVICE_PAGE = (f"location.origin === {json.dumps(ORIGIN)} && "
                f"document.getElementById('service') !== null && {_BRIDGE}")


# WebKit's sandbox helpers report on standard error when the program ends while a web process
# is still starting, which a window closed within moments of showing can do: bwrap, still setting
# up the process's sandbox, finds a socket of WebKit's run-time folder removed; the D-Bus proxy
# (xdg-dbus-proxy) through which the process reaches the accessibility bus has a reply of the bus
# that it cannot hand on, as the closing window ends the process. Those lines are the helpers'
# own and nothing of the program's is lost; whatever else is written on standard error counts.
_SANDBOX_TEARDOWN = re.compile(
    r"\n?\*\* \(process:\d+\): WARNING \*\*: [\d:.]+: Error writing credentials to socket: "
    r"Error sending message: Broken pipe\n"
    r"|bwrap: Can't open source [^\n]*/webkitgtk/[^\n]*: No such file or directory\n")


def program_stderr(text):
    """What the program and its web processes wrote on standard error, without the sandbox
    helpers' reports of a web process that was still starting when the program ended."""
    return _SANDBOX_TEARDOWN.sub("", text)


# What GTK prints, in the program and in each web process, when LANG names a locale that the
# machine has not generated: the tests that set one expect it.
UNSUPPORTED_LOCALE = (r"\(\S+:\d+\): Gtk-WARNING \*\*: [\d:.]+: Locale not supported by C library\.",
                      r"\tUsing the fallback 'C' locale\.")


def _unexpected_lines(text, expected):
    """The lines of `text` that match none of the regular expressions `expected` whole. Blank
    lines count for nothing: GLib writes one before each of its messages."""
    return [line for line in text.splitlines()
            if line and not any(pattern.fullmatch(line) for pattern in expected)]


def _first_line(stream, what):
    """The first line a helper program writes on `stream`, waited for until WAIT_TIMEOUT."""
    if not select.select([stream], [], [], WAIT_TIMEOUT)[0]:
        raise AssertionError(f"timed out after {WAIT_TIMEOUT}s waiting for {what}")
    return stream.readline().strip()


def quiet_window():
    """Waits out QUIET_WINDOW, before a test looks once for what must not have happened."""
    time.sleep(QUIET_WINDOW)


def try_eval(app, script):
    """`app.eval(script)`, or None while the page is between documents or processes."""
    try:
        return app.eval(script)
    except GLib.Error:
        return None


def web_processes(pid):
    """The pids of the WebKitWebProcess processes below `pid` (the sandbox may sit between)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                line = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: the fields start after the last ')'.
        name = line[line.index("(") + 1:line.rindex(")")]
        parents[int(entry)] = (int(line[line.rindex(")") + 2:].split()[1]), name)
    below = {pid}
    while True:
        more = {p for p, (parent, _) in parents.items() if parent in below and p not in below}
        if not more:
            break
        below |= more
    # The kernel keeps 15 characters of the name.
    return [p for p in below - {pid} if parents[p][1].startswith("WebKitWebProces")]


def wait_until(predicate, timeout=WAIT_TIMEOUT, interval=0.05, what="condition"):
    """Polls `predicate` until it gives a true value, which it returns. `what` names the awaited
    condition in the failure, or is a function that names it then, with the state at the end."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    if callable(what):
        what = what()
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


class Request:
    """`connection` is the client's port of the connection the request came on."""

    def __init__(self, method, path, headers, at, connection):
        self.method, self.path, self.headers, self.at = method, path, headers, at
        self.connection = connection


SERVICE_ANSWER = (200, {"Content-Type": "text/html"},
                b"<!doctype html><title>Larkpost service</title><p id=service>service</p>")


class OriginServer:
    """Records every request; answers from `routes` (path -> (status, headers, body)) or, for a
    path without one, with `otherwise` (a small HTML page). A route's body may be a function that
    writes the body itself to the stream it is given, for transfers that stall or are cut off; the
    connection is closed after it, and the route's headers give the Content-Length. `accepted`
    maps each connection's client port to when it was accepted. With `tls`, an SSL context, it
    serves HTTPS (port 0: a free port, in `port`)."""

    def __init__(self, port=ORIGIN_PORT, tls=None, otherwise=SERVICE_ANSWER):
        self.requests = []
        self.accepted = {}
        self.routes = {}
        self._lock = threading.Lock()
        outer = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _answer(self):
                with outer._lock:
                    outer.requests.append(
                        Request(self.command, self.path, dict(self.headers.items()),
                                time.monotonic(), self.client_address[1]))
                    route = outer.routes.get(self.path.split("?")[0])
                status, headers, body = route if route else otherwise
                self.send_response(status)
                for name, value in headers.items():
                    self.send_header(name, value)
                if not callable(body):
                    self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if callable(body):
                    body(self.wfile)
                    self.close_connection = True
                else:
                    self.wfile.write(body)

            do_GET = do_POST = do_HEAD = _answer

        class Server(http.server.ThreadingHTTPServer):
            allow_reuse_address = True
            allow_reuse_port = True
            daemon_threads = True

            def get_request(self):
                connection, address = super().get_request()
                with outer._lock:
                    outer.accepted[address[1]] = time.monotonic()
                if tls:
                    # The handshake happens in the handler's thread, on its first read.
                    connection = tls.wrap_socket(connection, server_side=True,
                                                 do_handshake_on_connect=False)
                return connection, address

            def handle_error(self, request, client_address):
                if not tls:
                    super().handle_error(request, client_address)
                # else a client that refuses the certificate ends the handshake

        self.tls = tls
        self.server = Server(("127.0.0.1", port), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def seen(self, path):
        with self._lock:
            return [r for r in self.requests if r.path == path]

    def paths(self):
        """The path of each request so far, in order."""
        with self._lock:
            return [r.path for r in self.requests]

    def url(self, path):
        if self.tls:
            return f"https://localhost:{self.port}{path}"
        return f"http://127.0.0.1:{self.port}{path}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class PrivateBus:
    """A session bus of its own for one test."""

    def __init__(self):
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = _first_line(self.process.stdout, "the session bus's address")

    def connection(self):
        return Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT_TIMEOUT)
        self.process.stdout.close()


class _Output:
    """Reads a run's standard output and standard error as they arrive, so that a test can look
    at them while the program runs and a full pipe never stops the program."""

    def __init__(self, process):
        self._process = process
        self._chunks = {"stdout": [], "stderr": []}
        self._lock = threading.Lock()
        self._readers = [threading.Thread(target=self._read, args=(name,), daemon=True)
                         for name in self._chunks]
        for reader in self._readers:
            reader.start()

    def _read(self, name):
        stream = getattr(self._process, name)
        while chunk := stream.read1(4096):
            with self._lock:
                self._chunks[name].append(chunk)

    def text(self, name):
        with self._lock:
            return b"".join(self._chunks[name]).decode(errors="replace")

    def finish(self, timeout):
        """Waits until every process of the run has closed both streams (web processes hold them
        too), then closes them. False when some process still held one after `timeout`."""
        deadline = time.monotonic() + timeout
        for reader in self._readers:
            reader.join(max(0, deadline - time.monotonic()))
        finished = not any(reader.is_alive() for reader in self._readers)
        if finished:
            self._process.stdout.close()
            self._process.stderr.close()
        return finished


# Every run started and not yet ended, which AppTestCase ends after each test.
_RUNNING = []


class App:
    """One run of the program, sent to the stand-in service at ORIGIN. `env` adds to its
    environment; a value of None removes the variable. What the run prints is checked when it
    ends (see the module's notes)."""

    def __init__(self, bus, args=(), env=None, cwd=None, binary=BINARY, home=None, hold_ms=0,
                 expected_stderr=()):
        """`home`, when given, is a HOME that outlives this run (its owner removes it); otherwise
        the run gets a fresh one of its own. `hold_ms` is how long the splash page holds before
        it hands over; None keeps the real 1800 ms. `expected_stderr` are regular expressions of
        the lines the run may print on standard error, each matching a whole line."""
        self.owns_home = home is None
        self.home = tempfile.mkdtemp(prefix="larkpost-e2e-home-") if home is None else home
        environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": os.environ["DISPLAY"],
            "HOME": self.home,
            "XDG_RUNTIME_DIR": os.environ.get("XDG_RUNTIME_DIR", self.home),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
            "LARKPOST_TEST_SERVICE_ORIGIN": ORIGIN,
            "LARKPOST_TEST_HOLD_MS": None if hold_ms is None else str(hold_ms),
        }
        if bus is not None:
            environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        environment.update(env or {})
        environment = {name: value for name, value in environment.items() if value is not None}
        self.bus = bus
        self.expected_stderr = [re.compile(pattern) for pattern in expected_stderr]
        self.started = time.monotonic()
        self.process = subprocess.Popen([binary, *args], env=environment, cwd=cwd,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        start_new_session=True)
        self._output = _Output(self.process)
        self._ended = False
        _RUNNING.append(self)

    def output(self, name):
        """What the run has written so far on "stdout" or "stderr", as it wrote it."""
        return self._output.text(name)

    def expect_stderr(self, *patterns):
        """Adds regular expressions of lines the run may print on standard error, for a test
        whose run was started before the test knew of them (in setUp)."""
        self.expected_stderr.extend(re.compile(pattern) for pattern in patterns)

    def wait(self, timeout=20):
        """Waits for the program to end on its own and returns its exit status; `stdout` and
        `stderr` (through `program_stderr`) then hold what it printed, which is checked."""
        self.process.wait(timeout=timeout)
        self._end()
        return self.process.returncode

    def close(self, window, timeout=15):
        """Closes `window` the way a window manager does and returns the exit status."""
        close_window(window)
        return self.wait(timeout=timeout)

    def kill(self):
        """Ends the program at once, when it is still running, and checks what it printed."""
        if self._ended:
            return
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self._end()

    def _end(self):
        if self._ended:
            return
        self._ended = True
        _RUNNING.remove(self)
        try:
            self.process.wait(timeout=WAIT_TIMEOUT)
            if not self._output.finish(WAIT_TIMEOUT):
                # What outlived the program holds its streams: its web processes, ended here.
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self._output.finish(WAIT_TIMEOUT)
        finally:
            if self.owns_home:
                shutil.rmtree(self.home, ignore_errors=True)
        self.stdout = self._output.text("stdout")
        self.stderr = program_stderr(self._output.text("stderr"))
        unexpected = _unexpected_lines(self.stderr, self.expected_stderr)
        if self.stdout or unexpected:
            raise AssertionError(
                f"the program {self.process.args} printed what the test did not expect:\n"
                f"standard output: {self.stdout!r}\nstandard error: {unexpected!r}")

    # --- windows -------------------------------------------------------------------------

    def windows(self):
        return find_windows(self.process.pid, "Larkpost")

    def wait_for_window(self, timeout=15):
        return wait_until(lambda: self.mapped_windows(), timeout, what="the main window")[0]

    def mapped_windows(self):
        return find_windows(self.process.pid, "Larkpost", viewable=True)

    # --- test hooks ----------------------------------------------------------------------

    def _hook(self, method, args, signature):
        connection = self.bus.connection()
        try:
            reply = connection.call_sync(
                "com.brisklane.larkpost.Test", "/com/brisklane/larkpost/Test",
                "com.brisklane.larkpost.Test", method,
                GLib.Variant(signature, args) if signature else None,
                # Longer than a page's own waits (WAIT_TIMEOUT), so that they end first.
                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, STARTUP_TIMEOUT * 1000, None)
            return reply.unpack()[0]
        finally:
            connection.close_sync(None)

    def wait_for_hooks(self, timeout=STARTUP_TIMEOUT):
        def ready():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended ({self.process.returncode}): " +
                                     self.output("stderr"))
            try:
                self._hook("Uri", None, None)
                return True
            except GLib.Error:
                return False
        wait_until(ready, timeout, what="the test hooks")

    def eval(self, script):
        """Runs `script` as the body of an async function in the main window's top-level frame
        and returns its awaited value."""
        return json.loads(self._hook("Eval", (script,), "(s)"))

    def uri(self):
        return self._hook("Uri", None, None)

    def events(self):
        """The program's event log so far, oldest first (see src/gui/test_hooks.h)."""
        return json.loads(self._hook("Events", None, None))

    def wait_for_event(self, count=1, timeout=WAIT_TIMEOUT, **fields):
        """Waits until the event log holds `count` events whose members include `fields` (e.g.
        event="call", cmd="plugin:shell|open", ok=False) and returns those events."""
        def matching():
            try:
                events = self.events()
            except GLib.Error:  # the hooks are not up yet
                return []
            return [e for e in events if fields.items() <= e.items()]
        return wait_until(lambda: (lambda found: found if len(found) >= count else None)(
            matching()), timeout, what=lambda: f"{count} event(s) {fields}; log {self.events()}")

    def wait_for_page(self, page, timeout=WAIT_TIMEOUT, what=None):
        """Waits until the JavaScript expression `page` is true in the main window, through
        documents and processes coming and going."""
        wait_until(lambda: try_eval(self, "return Boolean(" + page + ")"), timeout,
                   what=what or page)

    def permissions(self):
        """The permission table the program's page bridge was built with: {"allowed",
        "denied"}, each command name to its grants ({"local", "remote", "windows", "webviews",
        "scope"})."""
        return json.loads(self._hook("Permissions", None, None))

    def find_bar(self):
        """The main window's find bar: {"open", "text", "status"}."""
        return json.loads(self._hook("FindBar", None, None))

    def spell_checking(self):
        """{"enabled": bool, "languages": [...]} of the main web view's context."""
        return json.loads(self._hook("SpellChecking", None, None))

    def close_by_hook(self, timeout=15):
        """Closes the main window through the test hooks, the way a window manager's close button
        does on any display server, and returns the exit status."""
        self._hook("Close", None, None)
        return self.wait(timeout=timeout)

    def channel_send(self, callback, messages):
        """Sends each of `messages`, in order, over one channel to `callback` of the main window's
        page."""
        self._hook("ChannelSend", (callback, json.dumps(messages)), "(us)")

    def answer_save_dialog(self, path):
        """Answers the next download's save dialog with `path` as a person would; None cancels
        it."""
        self._hook("AnswerSaveDialog", (path or "",), "(s)")

    def downloads(self):
        """Every download so far, in order: the folder and name its save dialog proposed, and its
        state ("asking", "cancelled", "saving", "failed" or "complete")."""
        return json.loads(self._hook("Downloads", None, None))


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_X11 = ctypes.CDLL("libX11.so.6")
_X11.XOpenDisplay.restype = ctypes.c_void_p
_X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_X11.XDefaultRootWindow.restype = ctypes.c_ulong
_X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X11.XInternAtom.restype = ctypes.c_ulong
_X11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_X11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_X11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                    ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_void_p)]
_X11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(_XWindowAttributes)]
_X11.XFree.argtypes = [ctypes.c_void_p]
# Windows come and go while the tree is read; a request about one that has gone fails, and the
# window is left out instead of ending the test process.
_IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, event: 0)
_X11.XSetErrorHandler(_IGNORE_X_ERRORS)
_IS_VIEWABLE = 2


def _property(display, window, atom):
    """The raw bytes of a window property and its format (8 or 32), or None."""
    kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if _X11.XGetWindowProperty(display, window, atom, 0, 1024, 0, 0, ctypes.byref(kind),
                               ctypes.byref(size), ctypes.byref(count), ctypes.byref(left),
                               ctypes.byref(data)) != 0 or not data.value:
        return None
    try:
        # Xlib hands 32-bit items back as longs.
        width = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}
        return ctypes.string_at(data.value, count.value * width[size.value]), size.value
    finally:
        _X11.XFree(data)


def find_windows(pid=None, name=None, viewable=False):
    """The windows of the display that name process `pid` in _NET_WM_PID and are titled exactly
    `name` (_NET_WM_NAME, else WM_NAME), when given, and with `viewable` only those mapped and
    viewable, in the order of the window tree (a window manager, where a test runs one, puts them
    inside its frames). The tree is read here, going on past windows that vanish meanwhile:
    `xdotool search` and `xwininfo -tree` give up and find nothing when any window of the display
    comes or goes during their walk, which other programs' windows do at any time."""
    display = _X11.XOpenDisplay(None)
    if not display:
        raise AssertionError(f"cannot open display {os.environ.get('DISPLAY')}")
    try:
        atoms = {text: _X11.XInternAtom(display, text.encode(), 0)
                 for text in ("_NET_WM_PID", "_NET_WM_NAME", "WM_NAME")}
        found = []
        pending = [_X11.XDefaultRootWindow(display)]
        while pending:
            window = pending.pop(0)
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if _X11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
                pending.extend(children[i] for i in range(count.value))
                if children:
                    _X11.XFree(children)
            if pid is not None:
                owner = _property(display, window, atoms["_NET_WM_PID"])
                if owner is None or owner[1] != 32 or \
                        ctypes.c_long.from_buffer_copy(owner[0][:ctypes.sizeof(ctypes.c_long)]).value != pid:
                    continue
            if name is not None:
                title = (_property(display, window, atoms["_NET_WM_NAME"]) or
                         _property(display, window, atoms["WM_NAME"]))
                if title is None or title[0].decode(errors="replace") != name:
                    continue
            if viewable:
                attributes = _XWindowAttributes()
                if not _X11.XGetWindowAttributes(display, window, ctypes.byref(attributes)) or \
                        attributes.map_state != _IS_VIEWABLE:
                    continue
            found.append(window)
        return found
    finally:
        _X11.XCloseDisplay(display)


def geometry(window):
    """(x, y, width, height) of an X window, from xwininfo."""
    info = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                          timeout=WAIT_TIMEOUT).stdout
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def size_hints(window):
    """The WM_NORMAL_HINTS of an X window as xprop prints them."""
    return subprocess.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"],
                          capture_output=True, text=True, timeout=WAIT_TIMEOUT).stdout


def wm_state(window):
    """The atom names of an X window's _NET_WM_STATE, which the window manager keeps."""
    text = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"],
                          capture_output=True, text=True, timeout=WAIT_TIMEOUT).stdout
    return set(re.findall(r"_NET_WM_STATE_\w+", text))


class Pointer:
    """The display's pointer, driven through XTest the way a person's mouse drives it."""

    def __init__(self):
        from Xlib import display
        self.display = display.Display()

    def _fake(self, kind, **position):
        from Xlib.ext import xtest
        xtest.fake_input(self.display, kind, **position)
        self.display.sync()

    def move(self, x, y):
        from Xlib import X
        self._fake(X.MotionNotify, x=x, y=y)

    def press(self):
        from Xlib import X
        self._fake(X.ButtonPress, detail=1)

    def release(self):
        from Xlib import X
        self._fake(X.ButtonRelease, detail=1)

    def click(self, x, y, count=1):
        """`count` presses of the left button at (x, y), close enough together to make one
        double (or triple) click."""
        self.move(x, y)
        time.sleep(0.1)
        for _ in range(count):
            self.press()
            time.sleep(0.03)
            self.release()
            time.sleep(0.06)

    def close(self):
        self.display.close()


def claim_display_number():
    """A display number that no other display of scripts/with-desktop or of this harness uses,
    and the open lock file that holds it until closed. A display's socket file lives in the
    machine-wide /tmp/.X11-unix, and sandboxed web processes reach the display only through that
    file, so displays in different network namespaces must not share a number."""
    for number in range(20, 100):
        lock = open(f"/tmp/.larkpost-display-{number}.lock", "w")
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return number, lock
        except BlockingIOError:
            lock.close()
    raise AssertionError("no free display number")


class PrivateDisplay:
    """A virtual display of its own (Xvfb) with a window manager (openbox), for what only a window
    manager carries out, such as maximising or moving a window: the display of
    scripts/with-desktop has none. `name` is its DISPLAY value."""

    WIDTH, HEIGHT = 1920, 1080

    def __init__(self):
        self.home = tempfile.mkdtemp(prefix="larkpost-e2e-wm-")
        self.processes = []
        self.lock = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        number, self.lock = claim_display_number()
        read, write = os.pipe()
        # -noreset for the reason scripts/with-desktop gives: until the window manager holds its
        # connection, the server would reset after each probe and drop a client connecting then.
        server = subprocess.Popen(
            ["Xvfb", f":{number}", "-displayfd", str(write), "-screen", "0",
             f"{self.WIDTH}x{self.HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(server)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = _first_line(numbers, "Xvfb's display number")
        if not number:
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number
        manager = subprocess.Popen(
            ["openbox", "--sm-disable"],
            env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.name,
                 "HOME": self.home},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(manager)
        wait_until(self._managed, what="the window manager")

    def _managed(self):
        return "window id" in subprocess.run(
            ["xprop", "-display", self.name, "-root", "_NET_SUPPORTING_WM_CHECK"],
            capture_output=True, text=True, timeout=WAIT_TIMEOUT).stdout

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait(timeout=WAIT_TIMEOUT)
        if self.lock is not None:
            self.lock.close()
        shutil.rmtree(self.home, ignore_errors=True)


def icon_sizes(window):
    """The (width, height) of each image in the window's _NET_WM_ICON, in order."""
    from Xlib import Xatom, display
    d = display.Display()
    try:
        prop = d.create_resource_object("window", window).get_full_property(
            d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
    finally:
        d.close()
    values, sizes, at = (list(prop.value) if prop else []), [], 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        sizes.append((width, height))
        at += 2 + width * height
    return sizes


def close_window(window):
    """Asks the window to close the way a window manager does (WM_DELETE_WINDOW)."""
    from Xlib import X, display, protocol
    d = display.Display()
    target = d.create_resource_object("window", window)
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=target, client_type=d.intern_atom("WM_PROTOCOLS"),
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    target.send_event(event, event_mask=X.NoEventMask)
    # A round trip, not just a flush: a connection closed straight after a flush now and then
    # lost its last request, and the window never heard of the close.
    d.sync()
    d.close()


class AppTestCase(unittest.TestCase):
    """Gives each test a private session bus and the origin server, and cleans up after it."""

    serve_origin = True
    # The splash page's hold before it hands over, for every launch of the test: none, since
    # only the splash tests test the hold; they set None for the real 1800 ms.
    hand_over_hold_ms = 0

    def setUp(self):
        self.bus = PrivateBus()
        self.addCleanup(self.bus.close)
        if self.serve_origin:
            self.origin = OriginServer()
            self.addCleanup(self.origin.close)
        self.addCleanup(self._end_runs)

    def _end_runs(self):
        """Ends every run the test left running and checks what each printed; one that printed
        what the test did not expect fails the test."""
        faults = []
        for app in list(_RUNNING):
            try:
                app.kill()
            except Exception as fault:  # each run is ended, whatever the others did
                faults.append(str(fault))
        if faults:
            raise AssertionError("\n".join(faults))

    def launch(self, *args, **kwargs):
        kwargs.setdefault("hold_ms", self.hand_over_hold_ms)
        return App(self.bus, args, **kwargs)

    def start_on_local_page(self, *args, **kwargs):
        """Starts the program with the service unreachable (serve_origin = False), so the
        splash page stays and calls come from the application's own origin, and returns it once
        the hand-over has failed: calls in flight during the hand-over would be cut off."""
        app = self.start(*args, page=LOCAL_PAGE, what="the splash page with its bridge", **kwargs)
        app.wait_for_event(event="load", state="failed", uri=ORIGIN + "/")
        return app

    def start_on_service_page(self, *args, **kwargs):
        """Starts the program and returns it once the stand-in service's page and its bridge
        are up."""
        return self.start(*args, page=SERVICE_PAGE, what="the service page with its bridge",
                          **kwargs)

    def start(self, *args, page=None, what=None, **kwargs):
        """Launches the program and waits for its test hooks, then, when given, for the
        JavaScript expression `page` to be true in its main window."""
        app = self.launch(*args, **kwargs)
        app.wait_for_hooks(STARTUP_TIMEOUT)
        if page is not None:
            app.wait_for_page(page, STARTUP_TIMEOUT, what)
        return app
