#!/usr/bin/env python3
"""Loopback-only web server for the network tests.

Listens on 127.0.0.1 only: plain HTTP, HTTPS with a certificate from a throw-away CA made
here with the openssl tool (written to --tls-dir/ca.pem), and a SOCKS5 proxy that connects
every request to this server's own HTTP port. Prints "PORTS <http> <https> <socks>" once
ready (0 for a listener that is not running).

Paths:
  /files/<name>[?nolength=1|?drop=N|?hang=N|?gzip=1]
                                      a file of --root; without Content-Length (the end is the
                                      closed connection), cut off after N bytes, silent after
                                      N bytes until the client closes, or gzip-encoded
                                      (Content-Length of the packed body) when the client
                                      accepts gzip
  /page?id=<name>                     a file of --root named by the query
  /echo                               any method: the request line, headers and body as text
  /setcookies                         two Set-Cookie lines
  /redirect?to=<url>                  302 to <url>
An absolute request target (a proxied request) is answered like /echo.
"""
import argparse
import gzip
import http.server
import os
import pathlib
import shutil
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = pathlib.Path(".")

    def log_message(self, *args):
        pass

    def handle_any(self):
        target = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(target.query)
        if self.path.startswith("http://") or target.path == "/echo":
            return self.echo()
        if target.path == "/setcookies":
            return self.reply(200, b"cookies", [("Set-Cookie", "a=1; Path=/"), ("Set-Cookie", "b=2")])
        if target.path == "/redirect":
            return self.reply(302, b"moved", [("Location", query["to"][0])])
        if target.path == "/page" and "id" in query:
            return self.send_file(self.root / query["id"][0], {})
        if target.path.startswith("/files/"):
            return self.send_file(self.root / urllib.parse.unquote(target.path[len("/files/"):]), query)
        return self.reply(404, b"not found")

    do_GET = do_POST = do_HEAD = do_PUT = do_OPTIONS = do_DELETE = do_TRACE = do_CONNECT = handle_any

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length) if length else b""

    def echo(self):
        body = self.read_body()
        lines = [self.requestline] + [f"{name}: {value}" for name, value in self.headers.items()]
        text = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body
        self.reply(200, text, [("X-Method", self.command), ("X-Body-Length", str(len(body)))])

    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_file(self, path, query):
        if not path.is_file():
            return self.reply(404, b"missing")
        data = path.read_bytes()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if "gzip" in query and "gzip" in self.headers.get("Accept-Encoding", ""):
            data = gzip.compress(data)
            self.send_header("Content-Encoding", "gzip")
        if "nolength" in query:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if "hang" in query:  # N bytes, then silence until the client gives up
            self.wfile.write(data[: int(query["hang"][0])])
            self.wfile.flush()
            while self.connection.recv(1024):
                pass
            self.close_connection = True
            return
        if "drop" in query:
            self.wfile.write(data[: int(query["drop"][0])])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
            return
        self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients of the tests drop connections on purpose


def make_certificates(directory):
    d = pathlib.Path(directory)
    d.mkdir(parents=True, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda *args: subprocess.run(["openssl", *args], check=True, capture_output=True)
    run("req", "-x509", *ec, "-keyout", str(d / "ca.key"), "-out", str(d / "ca.pem"), "-days", "2",
        "-subj", "/CN=lz test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", str(d / "leaf.key"), "-out", str(d / "leaf.csr"), "-subj", "/CN=127.0.0.1")
    (d / "leaf.ext").write_text("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", str(d / "leaf.csr"), "-CA", str(d / "ca.pem"), "-CAkey", str(d / "ca.key"),
        "-CAcreateserial", "-out", str(d / "leaf.pem"), "-days", "2", "-extfile", str(d / "leaf.ext"))
    return d / "leaf.pem", d / "leaf.key"


class Socks5(socketserver.StreamRequestHandler):
    http_port = 0

    def handle(self):
        conn = self.connection
        greeting = conn.recv(2)
        conn.recv(greeting[1])
        conn.sendall(b"\x05\x00")
        header = self.rfile.read(4)
        kind = header[3]
        if kind == 1:
            self.rfile.read(4)
        elif kind == 3:
            self.rfile.read(self.rfile.read(1)[0])
        else:
            self.rfile.read(16)
        self.rfile.read(2)
        # Whatever was asked for, only this server's own plain HTTP port is ever reached.
        upstream = socket.create_connection(("127.0.0.1", self.http_port))
        conn.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + self.http_port.to_bytes(2, "big"))
        pump = threading.Thread(target=self.copy, args=(upstream, conn), daemon=True)
        pump.start()
        self.copy(conn, upstream)
        pump.join()

    @staticmethod
    def copy(source, sink):
        try:
            while chunk := source.recv(65536):
                sink.sendall(chunk)
        except OSError:
            pass
        finally:
            try:
                sink.shutdown(socket.SHUT_WR)
            except OSError:
                pass


class SocksServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--tls-dir")
    args = parser.parse_args()
    Handler.root = pathlib.Path(args.root)

    plain = Server(("127.0.0.1", 0), Handler)
    serve(plain)
    https_port = 0
    if args.tls_dir and shutil.which("openssl"):
        cert, key = make_certificates(args.tls_dir)
        secure = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        serve(secure)
        https_port = secure.server_address[1]
    Socks5.http_port = plain.server_address[1]
    socks = SocksServer(("127.0.0.1", 0), Socks5)
    serve(socks)

    print(f"PORTS {plain.server_address[1]} {https_port} {socks.server_address[1]}", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
