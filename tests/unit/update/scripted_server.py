#!/usr/bin/env python3
"""Scripted HTTP, HTTPS and proxy servers for the update tests.

Listens on 127.0.0.1 at ephemeral ports and prints one JSON line with them:
  {"http": PORT, "https": PORT, "proxy": PORT}
(`https` only with --tls-dir, whose throw-away CA ends up in TLS_DIR/ca.pem.)

Then reads commands from stdin, one JSON object a line, and answers each with one JSON line:
  {"cmd": "route", "path": "/p", "responses": [RESPONSE, ...]}  serve these in turn, the last
                                                                 one again for later requests
  {"cmd": "log"}    -> {"requests": [{"listener", "method", "target", "headers"}, ...]}
  {"cmd": "reset"}  forget routes and the request log
A RESPONSE is an object with:
  status (default 200), headers ([[name, value], ...] or {name: value}), body (text) or
  body_file (path), chunked (send the body with chunked transfer coding), no_length (no
  Content-Length; the end of the body is the end of the connection), content_length (send this
  exact Content-Length text, also beside chunked coding), truncate (announce the whole body but
  close after this many bytes), delay (seconds to wait before answering), endless (after the
  head, send the body over and over until the client goes away), stall (after the head and
  body, send nothing more until the client goes away).
Paths without a route answer 404. The proxy tunnels CONNECT and forwards absolute-form requests,
logging each request line under the listener name "proxy".
Ends when stdin closes.
"""

import argparse
import http.server
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

lock = threading.Lock()
routes = {}
request_log = []


def log_request(listener, method, target, headers):
    with lock:
        request_log.append(
            {"listener": listener, "method": method, "target": target, "headers": headers})


def next_response(path):
    with lock:
        queue = routes.get(path)
        if not queue:
            return {"status": 404, "body": "not found"}
        return queue.pop(0) if len(queue) > 1 else queue[0]


class ScriptedHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    listener = "http"

    def log_message(self, *args):
        pass

    def do_GET(self):
        headers = [[name, value] for name, value in self.headers.items()]
        log_request(self.listener, "GET", self.path, headers)
        response = next_response(urllib.parse.urlsplit(self.path).path)
        time.sleep(response.get("delay", 0))
        if "body_file" in response:
            with open(response["body_file"], "rb") as f:
                size = os.fstat(f.fileno()).st_size
                self.send_head(response, size)
                self.wfile.flush()
                if size:
                    self.connection.sendfile(f)
            return
        body = response.get("body", "").encode()
        self.send_head(response, len(body))
        if response.get("endless"):
            block = body or b"e" * 65536
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                self.close_connection = True
        elif response.get("stall"):
            self.wfile.write(body)
            self.wfile.flush()
            # Until the client hangs up: recv gives b"" then.
            while self.connection.recv(65536):
                pass
            self.close_connection = True
        elif response.get("chunked"):
            step = max(1, len(body) // 3)
            for i in range(0, len(body), step):
                piece = body[i:i + step]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif "truncate" in response:
            self.wfile.write(body[:response["truncate"]])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
        else:
            self.wfile.write(body)

    def send_head(self, response, size):
        self.send_response(response.get("status", 200))
        headers = response.get("headers", [])
        for name, value in headers.items() if isinstance(headers, dict) else headers:
            self.send_header(name, value)
        if response.get("chunked"):
            self.send_header("Transfer-Encoding", "chunked")
            if "content_length" in response:
                self.send_header("Content-Length", response["content_length"])
        elif response.get("no_length") or response.get("endless"):
            self.close_connection = True
            self.send_header("Connection", "close")
        elif "content_length" in response:
            self.send_header("Content-Length", response["content_length"])
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()


class TlsHandler(ScriptedHandler):
    listener = "https"


class ProxyHandler(socketserver.BaseRequestHandler):
    def handle(self):
        head = b""
        while b"\r\n\r\n" not in head:
            data = self.request.recv(65536)
            if not data:
                return
            head += data
        request_line = head.split(b"\r\n", 1)[0].decode()
        method, target, version = request_line.split(" ")
        log_request("proxy", method, target, [])
        if method == "CONNECT":
            host, port = target.rsplit(":", 1)
            upstream = socket.create_connection((host, int(port)))
            self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            rest = head.split(b"\r\n\r\n", 1)[1]
        else:
            url = urllib.parse.urlsplit(target)
            upstream = socket.create_connection((url.hostname, url.port or 80))
            origin_form = url.path + ("?" + url.query if url.query else "")
            rest = head.replace(target.encode(), origin_form.encode(), 1)
        with upstream:
            if rest:
                upstream.sendall(rest)
            pipe(self.request, upstream)


def pipe(a, b):
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [])
        for s in readable:
            data = s.recv(65536)
            if not data:
                return
            (b if s is a else a).sendall(data)


class ThreadingTcpServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gives up mid-request is part of the tests


class QuietHttpServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def make_tls_context(tls_dir):
    """A throw-away CA and a server certificate for the host name "localhost" only."""
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, cwd=tls_dir, capture_output=True)

    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Larkpost Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(tls_dir, "server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost\n"
                "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(tls_dir, "server.pem"),
                            os.path.join(tls_dir, "server.key"))
    return context


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls-dir")
    args = parser.parse_args()

    ports = {"http": serve(QuietHttpServer(("127.0.0.1", 0), ScriptedHandler))}
    if args.tls_dir:
        tls = QuietHttpServer(("127.0.0.1", 0), TlsHandler)
        tls.socket = make_tls_context(args.tls_dir).wrap_socket(
            tls.socket, server_side=True, do_handshake_on_connect=False)
        ports["https"] = serve(tls)
    ports["proxy"] = serve(ThreadingTcpServer(("127.0.0.1", 0), ProxyHandler))
    print(json.dumps(ports), flush=True)

    for line in sys.stdin:
        command = json.loads(line)
        answer = {"ok": True}
        with lock:
            if command["cmd"] == "route":
                routes[command["path"]] = list(command["responses"])
            elif command["cmd"] == "reset":
                routes.clear()
                request_log.clear()
            elif command["cmd"] == "log":
                answer = {"requests": list(request_log)}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
