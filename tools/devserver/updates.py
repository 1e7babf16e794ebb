"""The update service: one HTTP POST with an XML body per connection, answered with the package
head or the package, then the connection closes."""

import os
import re
import socket
import struct
import threading
import zlib

from ciphers import md5_hex

FAULTS = ("", "404", "no-success", "bad-length", "bad-md5", "cut")


def build_package(cabinet):
    """Payload length, MD5 of the payload as lower-case hex, unpacked length, then the payload:
    the cabinet deflated as a zlib stream."""
    payload = zlib.compress(cabinet, 9)
    return struct.pack(">I", len(payload)) + md5_hex(payload).encode() + struct.pack(">I", len(cabinet)) + payload


def _field(xml, name):
    match = re.search(r"<%s>(.*?)</%s>" % (name, name), xml, re.S)
    return match.group(1) if match else None


class UpdateService:
    def __init__(self, store, port=0, host="127.0.0.1", fault=""):
        self.store = store
        self.fault = fault
        self.requests = []  # the XML bodies received, oldest first
        self._package = None
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((host, port))
        self._listener.listen(8)
        self.port = self._listener.getsockname()[1]

    def start(self):
        threading.Thread(target=self._accept_loop, name="devserver-updates", daemon=True).start()
        return self.port

    def stop(self):
        try:
            self._listener.close()
        except OSError:
            pass

    def package(self):
        if self._package is None:
            spec = self.store.update or {}
            if spec.get("file"):
                with open(os.path.join(self.store.base_dir, spec["file"]), "rb") as f:
                    cabinet = f.read()
            elif spec.get("text"):
                cabinet = spec["text"].encode("utf-8")
            else:
                return None
            self._package = build_package(cabinet)
        return self._package

    def _accept_loop(self):
        while True:
            try:
                sock, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(sock,), daemon=True).start()

    def _serve(self, sock):
        with sock:
            sock.settimeout(10)
            data = b""
            try:
                while b"\n\n" not in data.replace(b"\r\n", b"\n"):
                    chunk = sock.recv(4096)
                    if not chunk:
                        return
                    data += chunk
                normal = data.replace(b"\r\n", b"\n")
                head, _, body = normal.partition(b"\n\n")
                length = 0
                for line in head.split(b"\n")[1:]:
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value.strip() or 0)
                while len(body) < length:
                    chunk = sock.recv(4096)
                    if not chunk:
                        break
                    body += chunk
                sock.sendall(self.reply(body.decode("utf-8", "replace")))
            except (OSError, ValueError):
                return

    def reply(self, xml):
        self.requests.append(xml)
        if self.fault == "404":
            return b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"
        package = self.package()
        if package is None:
            return b"HTTP/1.0 200 OK\r\nContent-Length: 0\r\nUpdate-Script-Success: 1\r\n\r\n"
        headers = []
        if self.fault == "bad-md5":
            package = package[:4] + b"0" * 32 + package[36:]
        if _field(xml, "getfile") == "1":
            body = package
            got_md5, got_bytes = _field(xml, "alreadygotmd5"), _field(xml, "alreadygotbytes")
            if got_md5 and got_bytes and got_md5 == package[4:36].decode():
                offset = int(got_bytes)
                if 0 < offset < len(package):
                    body = package[offset:]
                    headers.append("Update-Script-Offset: %d" % offset)
        else:
            body = package[:36]
        declared = len(body) + (1 if self.fault == "bad-length" else 0)
        if self.fault == "cut":
            body = body[:len(body) // 2]
        if self.fault != "no-success":
            headers.append("Update-Script-Success: 1")
        head = "HTTP/1.0 200 OK\r\nContent-Length: %d\r\n%s\r\n" % (declared, "".join(h + "\r\n" for h in headers))
        return head.encode() + body
