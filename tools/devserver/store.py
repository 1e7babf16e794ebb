"""The server's world: accounts, contact lists, groups, stored messages, history, bridges and the
local web table, loaded from and saved to one JSON file."""

import base64
import json
import os
import tempfile
import threading
import time

from ciphers import md5_hex
from wire import DataMap

# Sections of the profile and who sees them when the owner stored no rights: contacts 0x2,
# group members 0x4, everyone 0x8.
DEFAULT_ACCESS = {"ext": 14, "loc": 6, "cal": 2, "qvlonline": 2, "qvloffline": 2}
SECTIONS = tuple(DEFAULT_ACCESS)

SERVER_MESSAGE_IDS_START = 1000000000000


def now_pair():
    t = time.time()
    return int(t), int((t - int(t)) * 1000000)


def format_time(pair):
    return "%d.%06d" % pair


def parse_time(text):
    """"<seconds>.<microseconds>" with the part after the point counted in microseconds."""
    if isinstance(text, (int, float)):
        return int(text), int(round((text - int(text)) * 1000000))
    seconds, _, micros = str(text).partition(".")
    try:
        return int(seconds or 0), int(micros or 0)
    except ValueError:
        return 0, 0


def _b64_or_text(data):
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return {"$b64": base64.b64encode(data).decode()}


def _bytes_from(value):
    if isinstance(value, dict):
        return base64.b64decode(value["$b64"])
    return (value or "").encode("utf-8")


class Account:
    def __init__(self, spec, base_dir=""):
        self.id = int(spec["id"])
        self.name = spec["name"]
        self.password = spec.get("password")
        self.password_md5 = (spec.get("password_md5") or md5_hex(self.password.encode("utf-8"))).lower()
        self.nickname = spec.get("nickname", self.name)
        self.status = spec.get("status", "")
        self.privileges = int(spec.get("privileges", 0))
        self.device_type = int(spec.get("device_type", 3))
        self.notify = int(spec.get("notify", 1))
        self.private_allowed = bool(spec.get("private_allowed", True))
        self.disabled = spec.get("disabled")  # a refusal reason, e.g. "Logon temporarily suspended"
        self.bot = spec.get("bot")  # "echo": answers every private message
        self.presence = int(spec.get("presence", 1 if self.bot else 0))
        # contact id -> member value on the list: 0 accepted, 1 awaiting the other side
        self.contacts = {int(k): int(v.get("state", 0) if isinstance(v, dict) else v)
                         for k, v in spec.get("contacts", {}).items()}
        self.blocked = {int(k): int(v) for k, v in spec.get("blocked", {}).items()}
        self.requests = {int(k): v for k, v in spec.get("requests", {}).items()}
        self.custom_nicknames = {}
        self.user_data = DataMap.from_json(spec.get("user_data", {}))
        self.user_acl = DataMap.from_json(spec.get("user_acl", {}))
        self.icon_id = int(spec.get("icon_id", 0))
        self.avatar = None
        self.avatar_type = spec.get("avatar_type", "image/png")
        if spec.get("avatar_file"):
            with open(os.path.join(base_dir, spec["avatar_file"]), "rb") as f:
                self.avatar = f.read()
            self.icon_id = self.icon_id or 1
        elif spec.get("avatar"):
            self.avatar = _bytes_from(spec["avatar"])
        self.last_online = spec.get("last_online")
        self.locations = []  # location packets received, newest last

    def to_json(self):
        out = {"id": self.id, "name": self.name, "password_md5": self.password_md5,
               "nickname": self.nickname, "status": self.status, "privileges": self.privileges,
               "device_type": self.device_type, "notify": self.notify,
               "private_allowed": self.private_allowed,
               "contacts": {str(k): {"state": v} for k, v in self.contacts.items()},
               "blocked": {str(k): v for k, v in self.blocked.items()},
               "requests": {str(k): v for k, v in self.requests.items()},
               "user_data": self.user_data.to_json(), "user_acl": self.user_acl.to_json(),
               "icon_id": self.icon_id, "avatar_type": self.avatar_type}
        if self.password is not None:
            out["password"] = self.password
        if self.bot:
            out["bot"] = self.bot
        if self.disabled:
            out["disabled"] = self.disabled
        if self.avatar is not None:
            out["avatar"] = {"$b64": base64.b64encode(self.avatar).decode()}
        if self.last_online:
            out["last_online"] = self.last_online
        return out

    def check_password(self, text):
        return bool(text) and md5_hex(text) == self.password_md5

    def digest(self):
        return bytes.fromhex(self.password_md5)

    def access_bits(self, section):
        acl = self.user_acl.nested(section)
        if "a" in acl:
            return acl.int("a")
        return DEFAULT_ACCESS.get(section, 2)


class Group:
    def __init__(self, spec, base_dir=""):
        self.id = int(spec["id"])
        self.name = spec["name"]
        self.desc = spec.get("desc", "")
        self.password = spec.get("password", "")
        self.limit = int(spec.get("limit", 0))
        # member id -> 0 ordinary, 1 administrator, 2 moderator, 4 banned, 8 silenced
        self.members = {int(k): int(v) for k, v in spec.get("members", {}).items()}
        self.icon_id = int(spec.get("icon_id", 0))
        self.avatar = _bytes_from(spec["avatar"]) if spec.get("avatar") else None
        if spec.get("avatar_file"):
            with open(os.path.join(base_dir, spec["avatar_file"]), "rb") as f:
                self.avatar = f.read()
            self.icon_id = self.icon_id or 1

    def to_json(self):
        out = {"id": self.id, "name": self.name, "desc": self.desc, "password": self.password,
               "limit": self.limit, "members": {str(k): v for k, v in self.members.items()},
               "icon_id": self.icon_id}
        if self.avatar is not None:
            out["avatar"] = {"$b64": base64.b64encode(self.avatar).decode()}
        return out

    def active_members(self):
        return [m for m, v in self.members.items() if not v & 4]


class Message:
    """A delivered or waiting message. group is None for a private one, whose peer is 'to'."""

    def __init__(self, spec):
        self.id = int(spec["id"])
        self.sender = int(spec["from"])
        self.to = int(spec["to"]) if spec.get("to") is not None else None
        self.group = int(spec["group"]) if spec.get("group") is not None else None
        self.content_type = spec.get("content_type", "text/plain")
        self.body = _bytes_from(spec.get("body", spec.get("text", "")))
        self.caption = spec.get("caption", "")
        self.time = parse_time(spec.get("time", time.time()))
        self.bridge = int(spec["bridge"]) if spec.get("bridge") is not None else None
        self.bridge_contact = spec.get("bridge_contact")
        self.advert_url = spec.get("advert_url", "")

    def to_json(self):
        out = {"id": self.id, "from": self.sender, "to": self.to, "group": self.group,
               "content_type": self.content_type, "body": _b64_or_text(self.body),
               "time": format_time(self.time)}
        if self.caption:
            out["caption"] = self.caption
        if self.advert_url:
            out["advert_url"] = self.advert_url
        if self.bridge is not None:
            out["bridge"] = self.bridge
            out["bridge_contact"] = self.bridge_contact
        return out


class Bridge:
    """One account of the user on a fake network, reached through the server."""

    def __init__(self, spec):
        self.id = int(spec["id"])
        self.owner = int(spec["owner"])
        self.type = int(spec["type"])
        self.username = spec.get("username", "")
        self.password = spec.get("password", "")
        self.nickname = spec.get("nickname", self.username)
        self.status = spec.get("status", "")
        self.notify = int(spec.get("notify", 1))
        self.enabled = int(spec.get("enabled", 1))
        self.fields = dict(spec.get("fields", {}))
        # contacts on the fake network: id, username, nickname, presence; "echo" ones answer
        self.contacts = [dict(c) for c in spec.get("contacts", [])]
        self.chats = {int(k): list(v) for k, v in spec.get("chats", {}).items()}
        self.on = False
        self.presence = 0

    def to_json(self):
        return {"id": self.id, "owner": self.owner, "type": self.type, "username": self.username,
                "password": self.password, "nickname": self.nickname, "status": self.status,
                "notify": self.notify, "enabled": self.enabled, "fields": self.fields,
                "contacts": self.contacts, "chats": {str(k): v for k, v in self.chats.items()}}

    def contact_by_name(self, username):
        for c in self.contacts:
            if c.get("username") == username:
                return c
        return None


class Store:
    """Everything the server knows. Callers hold `lock` while reading or changing it."""

    def __init__(self, spec=None, base_dir=""):
        spec = spec or {}
        self.lock = threading.RLock()
        self.base_dir = base_dir
        self.accounts = {}
        for a in spec.get("accounts", []):
            account = Account(a, base_dir)
            self.accounts[account.id] = account
        self.groups = {int(g["id"]): Group(g, base_dir) for g in spec.get("groups", [])}
        for roster in spec.get("generated", []):
            self.generate_roster(roster)
        self.stored = [Message(m) for m in spec.get("stored", [])]
        self.history = [Message(m) for m in spec.get("history", [])]
        self.network_types = {int(k): DataMap.from_json(v) for k, v in spec.get("network_types", {}).items()}
        self.bridges = {int(b["id"]): Bridge(b) for b in spec.get("bridges", [])}
        self.urls = dict(spec.get("urls", {}))
        self.captcha = spec.get("captcha")  # None: "NO_CAPTCHA"; else a file with the image
        self.tile_copyright = spec.get("tile_copyright", "Yarvo demo tiles")
        # Attribution texts of single tiles, by "z-x-y" key (set through the control port).
        self.tile_copyrights = {}
        self.tiles_dir = os.path.join(base_dir, spec["tiles_dir"]) if spec.get("tiles_dir") else None
        self.places = spec.get("places", {})
        self.update = spec.get("update")
        self.proxy_auth = spec.get("proxy_auth")
        ids = [SERVER_MESSAGE_IDS_START] + [m.id for m in self.stored + self.history]
        self._next_message_id = max(ids) + 1
        self._next_id = max([2000] + list(self.accounts) + list(self.groups)) + 1
        self._next_bridge_id = max([100] + list(self.bridges)) + 1

    def generate_roster(self, roster):
        """Adds a large roster to an account: "contacts" accounts on its list (every seventh one
        still awaiting the other side) and "groups" groups of "members" of them each, the owner
        administrating every group and one member in five a moderator. Ids start at "first_id"."""
        owner = self.accounts[int(roster["owner"])]
        first = int(roster.get("first_id", 100000))
        count = int(roster.get("contacts", 0))
        group_count = int(roster.get("groups", 0))
        size = int(roster.get("members", 20))
        for n in range(count):
            cid = first + n
            account = Account({"id": cid, "name": "user%d" % cid, "password": "user%d" % cid,
                               "nickname": "User %d" % cid, "status": "Status of %d" % cid if n % 3 else "",
                               "presence": (0, 1, 2, 5)[n % 4], "device_type": 1 + n % 6,
                               "contacts": {str(owner.id): {"state": 0}}}, self.base_dir)
            account.bot = "roster" if account.presence else None
            self.accounts[cid] = account
            owner.contacts[cid] = 1 if n % 7 == 6 else 0
        first_group = first + count
        for g in range(group_count):
            members = {owner.id: 1}
            for m in range(min(size, count)):
                members[first + (g * size + m) % count] = 2 if m % 5 == 4 else 0
            group = Group({"id": first_group + g, "name": "Group %d" % (first_group + g),
                           "desc": "Generated group %d" % g, "members": {str(k): v for k, v in members.items()}})
            self.groups[group.id] = group

    @classmethod
    def load(cls, path):
        with open(path, "r", encoding="utf-8") as f:
            spec = json.load(f)
        return cls(spec, os.path.dirname(os.path.abspath(path)))

    def to_json(self):
        with self.lock:
            return {"accounts": [a.to_json() for a in self.accounts.values()],
                    "groups": [g.to_json() for g in self.groups.values()],
                    "stored": [m.to_json() for m in self.stored],
                    "history": [m.to_json() for m in self.history],
                    "network_types": {str(k): v.to_json() for k, v in self.network_types.items()},
                    "bridges": [b.to_json() for b in self.bridges.values()],
                    "urls": self.urls, "captcha": self.captcha,
                    "tile_copyright": self.tile_copyright, "places": self.places,
                    "update": self.update, "proxy_auth": self.proxy_auth}

    def save(self, path):
        """Written to a temporary file and renamed, so a crash never leaves half a file."""
        data = json.dumps(self.to_json(), indent=1, sort_keys=True)
        folder = os.path.dirname(os.path.abspath(path))
        fd, temp = tempfile.mkstemp(dir=folder, prefix=".devserver-")
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temp, path)

    def new_message_id(self):
        with self.lock:
            self._next_message_id += 1
            return self._next_message_id

    def new_id(self):
        with self.lock:
            self._next_id += 1
            while self._next_id in self.accounts or self._next_id in self.groups:
                self._next_id += 1
            return self._next_id

    def new_bridge_id(self):
        with self.lock:
            self._next_bridge_id += 1
            return self._next_bridge_id

    def account_by_name(self, name):
        for account in self.accounts.values():
            if account.name.lower() == (name or "").lower():
                return account
        return None

    def group_by_name(self, name):
        for group in self.groups.values():
            if group.name.lower() == (name or "").lower():
                return group
        return None

    def groups_of(self, user_id):
        return [g for g in self.groups.values() if user_id in g.members and not g.members[user_id] & 4]

    def share_group(self, a, b):
        return any(b in g.members for g in self.groups_of(a))

    def watches(self, viewer_id, user_id):
        """Whether the viewer is among the user's watchers."""
        viewer = self.accounts.get(viewer_id)
        if viewer is not None and user_id in viewer.contacts:
            return True
        return any(viewer_id in group.members for group in self.groups_of(user_id))

    def may_see(self, owner, viewer_id, section):
        if owner.id == viewer_id:
            return True
        bits = owner.access_bits(section)
        if bits & 8:
            return True
        if bits & 2 and owner.contacts.get(viewer_id) == 0:
            return True
        if bits & 4 and self.share_group(owner.id, viewer_id):
            return True
        return False

    def visible_user_data(self, owner, viewer_id):
        """The owner's profile sections the viewer may see."""
        out = DataMap()
        for key, value in owner.user_data.items():
            if key.lower() in SECTIONS and self.may_see(owner, viewer_id, key.lower()):
                out[key] = value
        return out
