"""Updates over real TLS through a real proxy: tinyproxy, started by each test, between the program
and HTTPS servers whose certificates come from a throw-away CA that the program trusts through
SSL_CERT_FILE. The proxy is set both ways a user can set one: by the desktop (the environment's
https_proxy and http_proxy, read by GLib's proxy resolver, with GSettings kept in memory so no
GNOME setting interferes) for the background update, and by a page's check ("proxy") for the page
commands. The built-in update endpoint is plain HTTP on the origin server; it redirects the check
to the HTTPS server, so the manifest and the package both arrive over TLS."""

import json
import os
import re
import signal
import socket
import ssl
import subprocess
import tempfile
import threading
import unittest

from harness import BINARY, ORIGIN, STARTUP_TIMEOUT, WAIT_TIMEOUT, OriginServer, wait_until
from test_update import UpdateTestCase
from update_release import ENDPOINT, publish, secret_key_of_test_build

SECRET_KEY = None
WRONG_HOST = "mail.example.net"
REFUSED_BY_PROXY = "Could not connect to proxy server 127.0.0.1: Connection refused"


def setUpModule():
    global SECRET_KEY
    SECRET_KEY = secret_key_of_test_build(BINARY)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def accepts_connections(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def https_server(context):
    """An HTTPS server on a free port of 127.0.0.1 that answers from its routes or 404."""
    return OriginServer(0, tls=context, otherwise=(404, {}, b""))


class ThrowAwayCa:
    """A CA made with openssl for one test, and server certificates it signs."""

    def __init__(self, directory):
        self.directory = directory
        self.certificate = self._path("ca.pem")
        self._openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                      "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                      "-subj", "/CN=Larkpost end-to-end CA",
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def _path(self, name):
        return os.path.join(self.directory, name)

    def _openssl(self, *args):
        subprocess.run(["openssl", *args], check=True, cwd=self.directory, capture_output=True,
                       timeout=WAIT_TIMEOUT)

    def server_context(self, host):
        """A TLS server context with a certificate of this CA for `host` only."""
        self._openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                      "-keyout", f"{host}.key", "-out", f"{host}.csr", "-subj", f"/CN={host}")
        with open(self._path(f"{host}.ext"), "w") as extensions:
            extensions.write(f"basicConstraints=CA:FALSE\nsubjectAltName=DNS:{host}\n"
                             "extendedKeyUsage=serverAuth\n")
        self._openssl("x509", "-req", "-in", f"{host}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                      "-CAcreateserial", "-out", f"{host}.pem", "-days", "2",
                      "-extfile", f"{host}.ext")
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self._path(f"{host}.pem"), self._path(f"{host}.key"))
        return context


class TinyProxy:
    """tinyproxy on a free loopback port, logging each request line it is sent."""

    def __init__(self, directory):
        self.port = free_port()
        self.url = f"http://127.0.0.1:{self.port}"
        self.log = os.path.join(directory, "tinyproxy.log")
        config = os.path.join(directory, "tinyproxy.conf")
        with open(config, "w") as file:
            file.write(f'Port {self.port}\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 60\n'
                       f'MaxClients 20\nLogLevel Connect\nLogFile "{self.log}"\n')
        self.process = subprocess.Popen(["tinyproxy", "-d", "-c", config],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: accepts_connections(self.port), 10, what="tinyproxy")

    def requests(self):
        """Each request line the proxy was sent, such as "CONNECT localhost:4431 HTTP/1.1"."""
        with open(self.log) as log:
            return re.findall(r"Request \(file descriptor \d+\): (.*)", log.read())

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=WAIT_TIMEOUT)


class NetworkUpdateTestCase(UpdateTestCase):
    """Each test has a CA, a proxy and an HTTPS server for "localhost"; the origin's update
    endpoint redirects to the same path there. `environment` adds to the program's environment."""

    def setUp(self):
        super().setUp()
        scratch = tempfile.TemporaryDirectory(prefix="larkpost-e2e-network-")
        self.addCleanup(scratch.cleanup)
        self.ca = ThrowAwayCa(scratch.name)
        self.proxy = TinyProxy(scratch.name)
        self.addCleanup(self.proxy.stop)
        self.tls = https_server(self.ca.server_context("localhost"))
        self.addCleanup(self.tls.close)
        self.environment = {"SSL_CERT_FILE": self.ca.certificate}

    def launch(self, *args, env=None, **kwargs):
        return super().launch(*args, env={**self.environment, **(env or {})}, **kwargs)

    def publish_over_https(self, version, package_server=None):
        """Publishes a release of `version` on the HTTPS server, its package on `package_server`
        (the same server by default), and points the update endpoint there."""
        package_server = package_server or self.tls
        release = publish(version, SECRET_KEY)
        base = f"https://localhost:{package_server.port}"
        self.tls.routes[ENDPOINT] = (200, {"Content-Type": "application/json"},
                                     release.manifest.replace(ORIGIN.encode(), base.encode()))
        package_server.routes[release.package_path] = (200, {}, release.package)
        self.origin.routes[ENDPOINT] = (302, {"Location": self.tls.url(ENDPOINT)}, b"")
        return release

    # A page's check, with a proxy of its own or none.
    CHECK = """
        try {
          window.found = await window.__LARKPOST_BRIDGE__.invoke("plugin:updater|check",
                                                                { proxy: %s });
          return { version: window.found.version };
        } catch (error) {
          return { error };
        }"""

    def start_on_the_splash_page(self):
        """Starts the program and waits until the background check has found nothing and the
        splash page, whose hand-over the origin answers with 204, stays in the window."""
        self.origin.routes["/"] = (204, {}, b"")
        self.origin.routes[ENDPOINT] = (204, {}, b"")
        app, programs, window = self.start()
        app.wait_for_hooks(timeout=STARTUP_TIMEOUT)
        app.wait_for_event(event="update", outcome="no update")
        # The page has loaded, bridge and all, once it tries to hand over.
        wait_until(lambda: self.origin.seen("/"), 30, what="the hand-over attempt")
        return app, programs

    def check(self, app, proxy):
        return app.eval(self.CHECK % json.dumps(proxy))

    def proxied(self, *servers):
        """The request lines the proxy should have seen for a check and a download from `servers`:
        the origin's endpoint forwarded, and a tunnel to each HTTPS server."""
        return [f"GET {ORIGIN}{ENDPOINT} HTTP/1.1"] + [
            f"CONNECT localhost:{server.port} HTTP/1.1" for server in servers]


class ThroughTheDesktopsProxy(NetworkUpdateTestCase):
    """The background update after start-up, with the proxy in the environment."""

    def setUp(self):
        super().setUp()
        self.environment.update(https_proxy=self.proxy.url, http_proxy=self.proxy.url,
                                GSETTINGS_BACKEND="memory")

    def test_check_and_download_over_https_go_through_the_proxy(self):
        release = self.publish_over_https("0.2.0")
        app, programs, window = self.start()

        app.wait_for_event(event="update", outcome="installed", timeout=STARTUP_TIMEOUT)
        self.assertEqual([call[0] for call in programs.calls()], ["pkexec", "dpkg"])
        with open(programs.handed_over, "rb") as handed_over:
            self.assertEqual(handed_over.read(), release.package)
        self.assertEqual(self.tls.paths(), [ENDPOINT, release.package_path])
        # The web view's own requests go through the proxy too.
        requests = self.proxy.requests()
        [check, tunnel] = self.proxied(self.tls)
        self.assertEqual((requests.count(check), requests.count(tunnel)), (1, 2))
        self.assertEqual(self.stop(app), ("", ""))

    def test_a_certificate_for_another_host_fails_the_download_and_leaves_nothing(self):
        wrong = https_server(self.ca.server_context(WRONG_HOST))
        self.addCleanup(wrong.close)
        self.publish_over_https("0.2.0", package_server=wrong)
        line = ("updater install failed: Unacceptable TLS certificate (issued for another host "
                "name)")
        app, programs, window = self.start(expected_stderr=[re.escape(line)])

        app.wait_for_event(event="update", outcome="failed", timeout=STARTUP_TIMEOUT)
        self.assertEqual(self.tls.paths(), [ENDPOINT])
        self.assertEqual(wrong.paths(), [])
        self.assertIn(self.proxied(wrong)[-1], self.proxy.requests())
        self.assertEqual(programs.calls(), [])
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual(app.mapped_windows(), [window])
        self.assertEqual(self.stop(app), ("", line + "\n"))


class ThroughTheChecksProxy(NetworkUpdateTestCase):
    """A page of the application's own origin checks with a proxy of its own and downloads what
    the check found. The origin answers the splash page's hand-over with 204 so the page stays,
    and the update endpoint with 204 until the background check has ended."""

    # Downloads what the last check found; the answer lists the kinds of download event.
    DOWNLOAD = """
        const b = window.__LARKPOST_BRIDGE__;
        const events = [];
        const id = b.transformCallback((event) => events.push(event.message.event));
        try {
          const bytes = await b.invoke("plugin:updater|download",
                                       { rid: window.found.rid, onEvent: "larkpost-channel:" + id });
          return { bytes: typeof bytes, events: [...new Set(events)] };
        } catch (error) {
          return { error, events };
        }"""

    def test_check_and_download_over_https_go_through_the_proxy(self):
        app, programs = self.start_on_the_splash_page()
        release = self.publish_over_https("0.2.0")

        self.assertEqual(self.check(app, self.proxy.url), {"version": "0.2.0"})
        self.assertEqual(app.eval(self.DOWNLOAD),
                         {"bytes": "number", "events": ["Started", "Progress", "Finished"]})
        self.assertEqual(self.tls.paths(), [ENDPOINT, release.package_path])
        self.assertEqual(self.proxy.requests(), self.proxied(self.tls, self.tls))
        self.assertEqual(programs.calls(), [])
        self.assertEqual(self.stop(app), ("", ""))

    def test_a_refused_proxy_fails_the_check_or_the_download_and_leaves_nothing(self):
        app, programs = self.start_on_the_splash_page()
        release = self.publish_over_https("0.2.0")

        refused = f"http://127.0.0.1:{free_port()}"
        self.assertEqual(self.check(app, refused), {"error": REFUSED_BY_PROXY})
        self.assertEqual(self.tls.paths(), [])

        # The download keeps the check's proxy, which has gone away since.
        self.assertEqual(self.check(app, self.proxy.url), {"version": "0.2.0"})
        self.proxy.stop()
        self.assertEqual(app.eval(self.DOWNLOAD), {"error": REFUSED_BY_PROXY, "events": []})
        self.assertEqual(self.tls.paths(), [ENDPOINT])
        self.assertNotIn(release.package_path, self.tls.paths())
        self.assertEqual(programs.calls(), [])
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual(self.stop(app), ("", ""))


class HostileNetwork(NetworkUpdateTestCase):
    """What a server or a network in between may send instead of a release, without the proxy."""

    def test_a_redirect_from_https_to_plain_http_fails_the_download_and_leaves_nothing(self):
        release = self.publish_over_https("0.2.0")
        plain = ORIGIN + release.package_path
        self.tls.routes[release.package_path] = (302, {"Location": plain}, b"")
        self.origin.routes[release.package_path] = (200, {}, release.package)
        line = f"updater install failed: Redirect from https to plain http refused: `{plain}`"
        app, programs, window = self.start(expected_stderr=[re.escape(line)])

        app.wait_for_event(event="update", outcome="failed", timeout=STARTUP_TIMEOUT)
        self.assertEqual(self.tls.paths(), [ENDPOINT, release.package_path])
        self.assertEqual(self.origin.seen(release.package_path), [])
        self.assertEqual(programs.calls(), [])
        self.assertEqual(os.listdir(self.tmpdir), [])
        self.assertEqual(app.mapped_windows(), [window])
        self.assertEqual(self.stop(app), ("", line + "\n"))

    MANIFESTS = [
        ("30 000 nested arrays", b"[" * 30000 + b"]" * 30000, "JSON nests deeper than 32 levels"),
        ("2 MiB", b'{"version": "0.2.0", "notes": "' + b"n" * (2 << 20) + b'"}',
         "The update manifest announces 2097185 bytes, more than 1 MiB"),
    ]

    def serve_manifest(self, manifest):
        self.tls.requests.clear()
        self.tls.routes[ENDPOINT] = (200, {"Content-Type": "application/json"}, manifest)
        self.origin.routes[ENDPOINT] = (302, {"Location": self.tls.url(ENDPOINT)}, b"")

    def test_a_manifest_too_deep_or_too_large_fails_the_check_silently(self):
        for what, manifest, _ in self.MANIFESTS:
            with self.subTest(what):
                self.serve_manifest(manifest)
                app, programs, window = self.start()
                try:
                    app.wait_for_event(event="update", outcome="check failed")
                    self.assertEqual(self.tls.paths(), [ENDPOINT])
                    self.assertEqual(app.mapped_windows(), [window])
                    self.assertEqual(self.stop(app), ("", ""))
                finally:
                    app.kill()

    def test_a_page_that_checks_gets_the_message(self):
        app, programs = self.start_on_the_splash_page()
        for what, manifest, message in self.MANIFESTS:
            with self.subTest(what):
                self.serve_manifest(manifest)
                self.assertEqual(self.check(app, None), {"error": message})
                self.assertEqual(self.tls.paths(), [ENDPOINT])
        self.assertEqual(self.stop(app), ("", ""))


if __name__ == "__main__":
    unittest.main()
