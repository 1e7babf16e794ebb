"""Answers the client's web requests from local data (never the internet): avatars, account
creation, the web sign-up of a bridge, a small table of fixed pages; map tiles and positions."""

import functools
import math
import os
import struct
import time
import urllib.parse
import zlib

from ciphers import md5
from wire import DataMap

REASONS = {200: "OK", 302: "Found", 400: "Bad Request", 403: "Forbidden", 404: "Not Found",
           500: "Internal Server Error"}


def http_reply(status, body=b"", content_type="text/plain", headers=()):
    lines = ["HTTP/1.0 %d %s" % (status, REASONS.get(status, "Status")), "Content-Type: " + content_type]
    lines += ["%s: %s" % pair for pair in headers]
    lines.append("Content-Length: %d" % len(body))
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


def answer_url(server, conn, url):
    """(HTTP status, complete HTTP reply) for a URL, routed by path; the host is ignored."""
    parts = urllib.parse.urlsplit(url.strip())
    query = {k: v[0] for k, v in urllib.parse.parse_qs(parts.query, keep_blank_values=True).items()}
    path = parts.path or "/"
    store = server.store
    if path in store.urls:
        page = store.urls[path]
        body = page.get("body", "").encode("utf-8")
        if page.get("body_file"):
            with open(os.path.join(store.base_dir, page["body_file"]), "rb") as f:
                body = f.read()
        status = int(page.get("status", 200))
        return status, http_reply(status, body, page.get("content_type", "text/plain"),
                                  list(page.get("headers", {}).items()))
    if path == "/showavatar.php":
        return _avatar(store, query)
    if path == "/ajax/createAccount.php":
        return _create_account(server, conn, query)
    if path == "/c/fq.php":
        return _web_sign_up(server, query)
    return 404, http_reply(404, b"not found")


def _avatar(store, query):
    try:
        ident = int(query.get("id", "0"))
    except ValueError:
        return 404, http_reply(404)
    owner = store.groups.get(ident) if query.get("type") == "g" else store.accounts.get(ident)
    picture = getattr(owner, "avatar", None)
    if picture is None:
        return 404, http_reply(404)
    kind = "image/png" if picture.startswith(b"\x89PNG") else "image/jpeg"
    return 200, http_reply(200, picture, kind)


def _create_account(server, conn, query):
    store = server.store
    if "request_captcha" in query:
        if not store.captcha:
            return 200, http_reply(200, b"NO_CAPTCHA")
        if store.captcha.get("image"):
            with open(os.path.join(store.base_dir, store.captcha["image"]), "rb") as f:
                return 200, http_reply(200, f.read(), "image/png")
        return 200, http_reply(200, captcha_image(store.captcha.get("answer", "")), "image/png")
    email = query.get("email", "")
    password = query.get("password", "")
    if store.captcha and query.get("captcha_response", "") != store.captcha.get("answer", ""):
        return 200, http_reply(200, b"INCORRECT_CAPTCHA")
    if not email or "@" not in email or not password:
        return 200, http_reply(200, b"INVALID_EMAIL")
    if server.create_account(email, password) is None:
        return 200, http_reply(200, b"EMAIL_IN_USE")
    return 200, http_reply(200, b"OK")


def _web_sign_up(server, query):
    key = query.get("client_key", "")
    for account in server.store.accounts.values():
        pending = account.user_data.get_path("extbridge.pending.f_req")
        if key and pending is not None and pending.decode("utf-8", "replace") == key:
            fields = DataMap({"Username": account.name.partition("@")[0] + "@web", "Password": "web"})
            return 200, http_reply(200, fields.encode(), "application/octet-stream", [("success", "1")])
    return 200, http_reply(200, b"", headers=[("success", "0")])


# Map tiles ------------------------------------------------------------------------------------

def png(width, height, rows):
    """An 8-bit RGB PNG from rows of width*3 bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


@functools.lru_cache(maxsize=256)
def generated_tile(z, x, y):
    """A 256 x 256 tile: a tint that differs per tile, a grid every 32 pixels and a darker edge."""
    seed = md5(b"%d-%d-%d" % (z, x, y))
    base = (200 + seed[0] % 40, 210 + seed[1] % 40, 190 + seed[2] % 40)
    line = (120, 130, 140)
    edge = (60, 60, 80)
    rows = []
    for py in range(256):
        row = bytearray()
        for px in range(256):
            if px in (0, 255) or py in (0, 255):
                colour = edge
            elif px % 32 == 0 or py % 32 == 0:
                colour = line
            else:
                colour = base
            row += bytes(colour)
        rows.append(row)
    return png(256, 256, rows)


@functools.lru_cache(maxsize=1)
def captcha_image(answer):
    """A picture of the answer: one dark bar per character, its height from the character."""
    width, height = 8 + 10 * max(len(answer), 1), 24
    rows = [bytearray(b"\xf0\xf0\xf0" * width) for _ in range(height)]
    for i, ch in enumerate(answer):
        bar = 4 + ord(ch) % 16
        for py in range(height - 2 - bar, height - 2):
            rows[py][(4 + 10 * i) * 3:(4 + 10 * i + 6) * 3] = b"\x20\x20\x60" * 6
    return png(width, height, rows)


@functools.lru_cache(maxsize=1)
def attribution_image():
    rows = [bytearray(b"\xff\xff\xff" * 64) for _ in range(16)]
    for py in range(6, 10):
        rows[py][6:58 * 3] = b"\x30\x30\x30" * ((58 * 3 - 6) // 3)
    return png(64, 16, rows)


def tile(store, z, x, y):
    """The tile's image, or None when no such tile exists."""
    if (z, x, y) == (100, 100, 100):
        return attribution_image()
    if not 0 <= z <= 16 or not (0 <= x < 2 ** z and 0 <= y < 2 ** z):
        return None
    if store.tiles_dir:
        for ext in ("png", "jpg"):
            path = os.path.join(store.tiles_dir, "%d-%d-%d.%s" % (z, x, y, ext))
            if os.path.exists(path):
                with open(path, "rb") as f:
                    return f.read()
    return generated_tile(z, x, y)


# Positions ------------------------------------------------------------------------------------

def _place_for_beacon(store, beacon_id):
    if beacon_id in store.places:
        return store.places[beacon_id]
    # An unknown cell or access point lands at a stable spot near the demo city.
    seed = md5(beacon_id.encode())
    return {"lat": 51.5 + (seed[0] - 128) / 2560.0, "lon": -0.12 + (seed[1] - 128) / 2560.0,
            "accuracy": 500.0, "name": "Demo Town", "area": "Demo Town, Demo County", "country": "GB"}


def _place_around(store, lat, lon):
    """The named place of the table whose area (its accuracy around it) holds the position, the
    nearest when several do; None."""
    def metres(place):
        # Haversine on a sphere of the Earth's mean radius: close enough to name a place.
        p1, p2 = math.radians(lat), math.radians(place["lat"])
        dp, dl = p2 - p1, math.radians(place["lon"] - lon)
        a = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
        return 2 * 6371000.0 * math.asin(min(1.0, math.sqrt(a)))
    around = [(metres(p), p) for p in store.places.values()
              if p.get("name") and "lat" in p and "lon" in p]
    around = [(d, p) for d, p in around if d <= p.get("accuracy", 0.0)]
    return min(around, key=lambda pair: pair[0])[1] if around else None


def _name_fix(store, place):
    """A fix keeps its own coordinates and takes the name of the place it lies in, if any."""
    named = _place_around(store, place["lat"], place["lon"])
    if named:
        place.update({key: named[key] for key in ("name", "area", "country") if named.get(key)})


def locate(store, command, report):
    """The "loc" section the server derives from a location packet, encoded; None when the
    report says nothing usable."""
    loc = DataMap()
    place = None
    if command == "PLS LOC":
        if "lat" in report and "lng" in report:
            place = {"lat": float(report.text("lat")), "lon": float(report.text("lng")),
                     "accuracy": float(report.text("acc") or 0)}
        elif report.text("manual") == "1":
            place = {}  # a place named by hand, without coordinates
        if place is None:
            return None
        if report.text("manual") == "1":
            place["name"] = report.text("name")
            place["country"] = report.text("country")
            loc["src"] = "Manual"
        else:
            _name_fix(store, place)
    else:
        fixes = [report.nested(k) for k in report.keys() if k.lower().startswith("loc")]
        beacons = [report.nested(k) for k in report.keys() if k.lower().startswith("beacon")]
        if fixes and "lat" in fixes[0]:
            place = {"lat": float(fixes[0].text("lat")), "lon": float(fixes[0].text("lng")),
                     "accuracy": float(fixes[0].text("acc") or 0)}
            _name_fix(store, place)
        elif beacons:
            place = dict(_place_for_beacon(store, beacons[0].text("id")))
        else:
            return None
    if "lat" in place:
        loc["lat"] = "%f" % place["lat"]
        loc["lon"] = "%f" % place["lon"]
        loc["accuracy"] = "%f" % place.get("accuracy", 0.0)
    loc["time"] = str(int(time.time()))
    for key in ("name", "area", "country"):
        if place.get(key):
            loc[key] = place[key]
    if place.get("name"):
        loc["localname"] = place["name"]
    if "src" not in loc:
        loc["src"] = "positionIF"
    return loc.encode()
