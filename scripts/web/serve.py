#!/usr/bin/env python3
"""Static file server for the web build on this machine.

    serve.py DIR PORT

Serves DIR on 127.0.0.1:PORT (PORT 0 picks a free one) with the headers a
threaded WebAssembly page needs to be cross-origin isolated, exact MIME types,
no caching without revalidation, and gzip for the clients that accept it.
Nothing outside DIR is ever served: ".." segments are refused and a path
whose real location (after symlinks) leaves DIR is refused too.
Python's standard library only.
"""

import errno
import gzip
import http.server
import os
import posixpath
import shutil
import sys
import threading
import urllib.parse

MIME_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".htm": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".webp": "image/webp",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
    ".map": "application/json",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
    ".mp3": "audio/mpeg",
    ".ttf": "font/ttf",
    ".woff2": "font/woff2",
}

# Already compressed formats gain nothing from gzip.
NOT_COMPRESSED = {".png", ".jpg", ".jpeg", ".webp", ".ogg", ".mp3", ".woff2", ".gz"}


def accepts_gzip(header):
    """True when an Accept-Encoding value allows gzip (a q=0 refuses it)."""
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        if coding not in ("gzip", "x-gzip", "*"):
            continue
        q = 1.0
        for param in fields[1:]:
            name, _, value = param.partition("=")
            if name.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if q > 0:
            return True
    return False


def etag_matches(header, etag):
    """True when an If-None-Match value names etag (or is "*")."""
    for tag in (header or "").split(","):
        tag = tag.strip()
        if tag.startswith("W/"):
            tag = tag[2:]
        if tag == "*" or tag == etag:
            return True
    return False


def inside(root, path):
    """True when the real path lies in the real folder root."""
    return path == root or path.startswith(root + os.sep)


class GzipCache:
    """Compressed bytes of each file, kept while the file is unchanged."""

    def __init__(self):
        self._lock = threading.Lock()
        self._entries = {}

    def get(self, path, stat):
        key = (stat.st_mtime_ns, stat.st_size, stat.st_ino)
        with self._lock:
            entry = self._entries.get(path)
        if entry and entry[0] == key:
            return entry[1]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self._lock:
            self._entries[path] = (key, body)
        return body


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "FretlineServe/1"
    protocol_version = "HTTP/1.1"

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        sys.stderr.write("serve-web: %s %s\n" % (self.address_string(), fmt % args))

    def do_HEAD(self):
        self._serve(head=True)

    def do_GET(self):
        self._serve(head=False)

    def _resolve(self):
        """The real path of the requested file, or (status, None) when refused."""
        raw = urllib.parse.urlsplit(self.path).path
        if not raw.startswith("/"):
            return 400, None
        decoded = urllib.parse.unquote(raw, errors="strict")
        if "\x00" in decoded or "\\" in decoded:
            return 400, None
        segments = decoded.split("/")
        if any(s == ".." for s in segments):
            return 403, None
        parts = [s for s in segments if s not in ("", ".")]
        root = self.server.root
        target = os.path.realpath(os.path.join(root, *parts))
        if not inside(root, target):
            return 403, None
        if os.path.isdir(target):
            if not raw.endswith("/"):
                return 301, raw + "/"
            target = os.path.realpath(os.path.join(target, "index.html"))
            if not inside(root, target):
                return 403, None
        if not os.path.isfile(target):
            return 404, None
        return 200, target

    def _serve(self, head):
        try:
            status, target = self._resolve()
        except UnicodeDecodeError:
            status, target = 400, None
        if status == 301:
            self.send_response(301)
            self.send_header("Location", urllib.parse.quote(target))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if status != 200:
            self.send_error(status)
            return
        ext = posixpath.splitext(target)[1].lower()
        ctype = MIME_TYPES.get(ext, "application/octet-stream")
        compressible = ext not in NOT_COMPRESSED
        gzipped = compressible and accepts_gzip(self.headers.get("Accept-Encoding"))
        try:
            stat = os.stat(target)
            # no-cache: the browser revalidates every time, and an unchanged
            # file costs only a 304
            etag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, "-gz" if gzipped else "")
            if etag_matches(self.headers.get("If-None-Match"), etag):
                self.send_response(304)
                self.send_header("ETag", etag)
                if compressible:
                    self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return
            if gzipped:
                body = self.server.gzip_cache.get(target, stat)
                self.send_response(200)
                self.send_header("Content-Type", ctype)
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Vary", "Accept-Encoding")
                self.send_header("ETag", etag)
                self.end_headers()
                if not head:
                    self.wfile.write(body)
                return
            with open(target, "rb") as f:
                size = os.fstat(f.fileno()).st_size
                self.send_response(200)
                self.send_header("Content-Type", ctype)
                self.send_header("Content-Length", str(size))
                if compressible:
                    self.send_header("Vary", "Accept-Encoding")
                self.send_header("ETag", etag)
                self.end_headers()
                if not head:
                    shutil.copyfileobj(f, self.wfile)
        except OSError as e:
            self.log_message("cannot read %s: %s", target, e.strerror)
            self.send_error(500)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: serve.py DIR PORT\n")
        return 2
    directory, port_text = argv[1], argv[2]
    if not os.path.isdir(directory):
        sys.stderr.write("serve-web: no such directory: %s (build the web page first)\n" % directory)
        return 2
    try:
        port = int(port_text)
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        sys.stderr.write("serve-web: not a port number: %s\n" % port_text)
        return 2
    try:
        server = Server(("127.0.0.1", port), Handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            sys.stderr.write("serve-web: port %d is already in use on 127.0.0.1\n" % port)
        else:
            sys.stderr.write("serve-web: cannot listen on 127.0.0.1:%d: %s\n" % (port, e.strerror))
        return 1
    server.root = os.path.realpath(directory)
    server.gzip_cache = GzipCache()
    print("serving %s on http://127.0.0.1:%d/" % (directory, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
