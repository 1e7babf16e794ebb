"""A small fake network behind the server: bridge accounts with contacts that echo messages back,
group chats, friend requests and the sign-up form."""

import os
import zlib

from ciphers import Salsa20
from store import Bridge, Message, format_time, now_pair
from wire import DataMap, Packet

DEFAULT_FORM = {
    "Username": {"type": "s", "label": "Username", "required": "1", "pos": "1", "value": "64"},
    "Password": {"type": "p", "label": "Password", "required": "1", "pos": "2"},
}


def _response(mesg_id, code):
    from server import response
    return response(mesg_id, code)


def profile_entries(server, user):
    out = DataMap()
    for bridge in server.store.bridges.values():
        if bridge.owner == user.id:
            out[str(bridge.id)] = entry(bridge)
    return out


def entry(bridge):
    out = DataMap({"enabled": str(bridge.enabled), "bridge-type": str(bridge.type),
                   "username": bridge.username, "nickname": bridge.nickname, "status": bridge.status,
                   "notify": str(bridge.notify)})
    for key, value in bridge.fields.items():
        if key.lower() not in ("password",):
            out[key] = value
    return out


def _own_bridge(server, user, packet):
    bridge = server.store.bridges.get(packet.get_int("Bridge-Id"))
    return bridge if bridge is not None and bridge.owner == user.id else None


def _decipher(session, packet):
    """The field map of a packet enciphered with the session cipher under its own 8-byte IV."""
    if session.key2 is None or packet.get_int("IV") != 8 or len(packet.body) < 8:
        return None
    plain = Salsa20(session.key2, packet.body[:8]).crypt(packet.body[8:])
    return DataMap.parse(plain)


def _contacts_packet(bridge):
    contacts = DataMap()
    for contact in bridge.contacts:
        contacts[str(contact["id"])] = DataMap({
            "Username": contact["username"], "Nickname": contact.get("nickname", contact["username"]),
            "Online-Status": str(contact.get("presence", 1)), "Status": contact.get("status", ""),
            "contact": "1"})
    return Packet("BRIDGE CONTACT", body=DataMap({str(bridge.id): {"contacts": contacts}}).encode())


def on_bridge_on(server, conn, packet):
    body = server.reassemble(conn.session, packet)
    if body is None:
        return
    first = packet.get("Correlation-Id") or packet.get("Mesg-Id", "0")
    bridge = _own_bridge(server, conn.session.user, packet)
    if bridge is None:
        conn.send(_response(first, 2))
        return
    conn.send(_response(first, 0))
    reason = bridge.fields.get("fail_reason") or ("" if bridge.password else "Incorrect username or password.")
    if reason:
        bridge.on = False
        conn.send(Packet("BRIDGE OFF", [("Bridge-Id", bridge.id), ("Reason", reason)]))
        return
    bridge.on = True
    bridge.presence = packet.get_int("Online-Status", 1)
    conn.send(Packet("BRIDGE ON", [("Bridge-Id", bridge.id)]))
    conn.send(_contacts_packet(bridge))
    if body:
        _send_avatars(server, conn, bridge, DataMap.parse(body, strict=False).nested("checksum_list"))
    for contact in bridge.contacts:
        if contact.get("request"):
            conn.send(Packet("BRIDGE CONTACT ADD", [("Bridge-Id", bridge.id), ("Request-Id", contact["id"]),
                                                    ("Contact-Id", contact["id"]), ("Name", contact["username"]),
                                                    ("Nickname", contact.get("nickname", ""))],
                             contact["request"].encode("utf-8")))
    for chat_id, members in bridge.chats.items():
        for member in members:
            conn.send(Packet("BRIDGE CHAT CONTACT", [("Bridge-Id", bridge.id), ("Chat-Id", chat_id),
                                                     ("Contact-Id", member)], b"\x01"))


def _send_avatars(server, conn, bridge, checksums):
    """"ICON" for every contact whose picture differs from the version the client holds."""
    for contact in bridge.contacts:
        if not contact.get("avatar_file"):
            continue
        with open(os.path.join(server.store.base_dir, contact["avatar_file"]), "rb") as f:
            picture = f.read()
        # The client keeps this text as the avatar's version and reads it as a number.
        version = str(zlib.crc32(picture))
        if checksums.text(contact["username"]) == version:
            continue
        body = DataMap({"bridgeid": str(bridge.id), "username": contact["username"], "checksum": version,
                        "icon": picture})
        conn.send(Packet("ICON", body=body.encode()))


def on_bridge_off(server, conn, packet):
    bridge = _own_bridge(server, conn.session.user, packet)
    conn.send(_response(packet.get("Mesg-Id", "0"), 0 if bridge is not None else 2))
    if bridge is not None:
        bridge.on = False


def on_bridge_update(server, conn, packet):
    user = conn.session.user
    bridge = _own_bridge(server, user, packet)
    if bridge is None:
        return
    if packet.has("IV"):
        fields = _decipher(conn.session, packet)
        if fields is None:
            server.note("cannot read enciphered bridge fields of %s" % user.name)
            return
        for key, value in fields.items():
            text = value.decode("utf-8", "replace")
            lower = key.lower()
            if lower in ("username", "password", "status", "nickname"):
                setattr(bridge, lower, text)
            elif lower == "notify":
                bridge.notify = int(text or 0)
            else:
                bridge.fields[key] = text
        return
    names = {name.lower() for name, _ in packet.headers()} - {"bridge-id", "mesg-id", "content-length"}
    if not names:
        del server.store.bridges[bridge.id]
        user.user_data.set_path("extbridge.b%d" % bridge.id, b"")
        conn.send(_response(packet.get("Mesg-Id", "0"), 0))
        return
    if packet.has("Online-Status"):
        bridge.presence = packet.get_int("Online-Status")
    if packet.has("Nickname"):
        bridge.nickname = packet.get("Nickname")
    if packet.has("Status"):
        bridge.status = packet.get("Status")
    if packet.get("Remove-Nickname") == "1":
        bridge.nickname = ""
    if packet.get("Remove-Status") == "1":
        bridge.status = ""


def on_bridge_contact_add(server, conn, packet):
    bridge = _own_bridge(server, conn.session.user, packet)
    mesg_id = packet.get("Mesg-Id", "0")
    name = packet.get("Name", "")
    if bridge is None or not name:
        conn.send(_response(mesg_id, 2))
        return
    if bridge.contact_by_name(name) is not None:
        conn.send(_response(mesg_id, 12))
        return
    bridge.contacts.append({"id": max([0] + [c["id"] for c in bridge.contacts]) + 1, "username": name,
                            "nickname": name, "presence": 1, "echo": True})
    conn.send(_response(mesg_id, 0))
    conn.send(_contacts_packet(bridge))


def on_bridge_contact_add_resp(server, conn, packet):
    bridge = _own_bridge(server, conn.session.user, packet)
    conn.send(_response(packet.get("Mesg-Id", "0"), 0))
    if bridge is None:
        return
    for contact in bridge.contacts:
        if str(contact["id"]) == packet.get("Response-Id") and contact.get("request"):
            contact.pop("request")
            if not packet.get_int("Accepted"):
                bridge.contacts.remove(contact)
            conn.send(_contacts_packet(bridge))
            break


def route_message(server, user, first, body):
    """A complete message to the fake network: echo contacts send it back."""
    bridge = server.store.bridges.get(first.get_int("Bridge-Id"))
    if bridge is None or bridge.owner != user.id:
        return
    target = first.get_int("Target-Id")
    chat = first.get_int("Mesg-Target") == 1
    if chat:
        members = [c for c in bridge.contacts if c["id"] in bridge.chats.get(target, [])]
    else:
        members = [c for c in bridge.contacts if c["id"] == target or c["username"] == first.get("Name")]
    echo = next((c for c in members if c.get("echo", True)), None)
    message = Message({"id": server.store.new_message_id(), "from": user.id, "to": None if chat else target,
                       "group": target if chat else None, "bridge": bridge.id,
                       "content_type": first.get("Content-Type", "text/plain"), "body": "",
                       "time": format_time(now_pair())})
    message.body = body
    server.store.history.append(message)
    if echo is None:
        return
    answer = Packet("BRIDGE MESG", [("Mesg-Id", server.store.new_message_id()), ("Bridge-Id", bridge.id),
                                    ("Source-Id", echo["id"]), ("Source-Username", echo["username"]),
                                    ("Content-Type", message.content_type),
                                    ("Timestamp", format_time(now_pair())), ("Last", "1")], body)
    if chat:
        answer.set("Target-Id", target)
    server.send_to(user.id, answer)


def on_bridge_register(server, conn, packet):
    trans = packet.get("Mesg-Id", "0")
    kind = packet.get_int("Bridge-Type")
    conn.session.registrations[trans] = kind
    conn.send(Packet("BRIDGE REGISTER", [("trans-id", trans)], form(server, kind).encode()))
    conn.send(_response(trans, 0))


def form(server, kind, note=None):
    network = server.store.network_types.get(kind)
    spec = network.nested("form") if network is not None and "form" in network else DataMap(DEFAULT_FORM)
    if note:
        spec["Note"] = {"type": "h", "label": note, "pos": "99"}
    return spec


def on_bridge_register_fields(server, conn, packet):
    session = conn.session
    trans = packet.get("Mesg-Id", "0")
    kind = session.registrations.get(trans)
    values = _decipher(session, packet)
    if kind is None or values is None:
        conn.send(_response(trans, 2))
        return
    username = values.text("Username")
    if not username or not values.text("Password"):
        conn.send(Packet("BRIDGE REGISTER", [("trans-id", trans)],
                         form(server, kind, "missing field").encode()))
        return
    del session.registrations[trans]
    bridge = Bridge({"id": server.store.new_bridge_id(), "owner": session.user.id, "type": kind,
                     "username": username, "password": values.text("Password"), "enabled": 1,
                     "fields": {k: v.decode("utf-8", "replace") for k, v in values.items()
                                if k.lower() not in ("username", "password")},
                     "contacts": [{"id": 1, "username": "echo@" + username.partition("@")[2] if "@" in username
                                   else "echo", "nickname": "Echo", "presence": 1, "echo": True}]})
    server.store.bridges[bridge.id] = bridge
    conn.send(_response(trans, 0))
    server.push_profile(session.user.id, {"BRIDGE": {str(bridge.id): entry(bridge)}})


def on_bridge_register_cancel(server, conn, packet):
    registrations = conn.session.registrations
    if registrations:
        registrations.pop(list(registrations)[-1])
    conn.send(_response(packet.get("Mesg-Id", "0"), 0))


def store_avatar(server, user, bridge_id, body):
    bridge = server.store.bridges.get(bridge_id)
    if bridge is not None and bridge.owner == user.id:
        bridge.fields["avatar_bytes"] = str(len(body))


def on_bridge_mesg(server, conn, packet):
    server.on_mesg(conn, packet)


HANDLERS = {
    "BRIDGE ON": on_bridge_on,
    "BRIDGE OFF": on_bridge_off,
    "BRIDGE UPDATE": on_bridge_update,
    "BRIDGE CONTACT ADD": on_bridge_contact_add,
    "BRIDGE CONTACT ADD RESP": on_bridge_contact_add_resp,
    "BRIDGE MESG": on_bridge_mesg,
    "BRIDGE REGISTER": on_bridge_register,
    "BRIDGE REGISTER FIELDS": on_bridge_register_fields,
    "BRIDGE REGISTER CANCEL": on_bridge_register_cancel,
}


# The other side of a bridge, driven from the control port ------------------------------------

def _contact_entries(contacts):
    out = DataMap()
    for contact in contacts:
        out[str(contact["id"])] = DataMap({
            "Username": contact["username"], "Nickname": contact.get("nickname", contact["username"]),
            "Online-Status": str(contact.get("presence", 1)), "Status": contact.get("status", ""),
            "contact": "1"})
    return out


def _find_contact(bridge, ref):
    for contact in bridge.contacts:
        if str(contact["id"]) == str(ref) or contact["username"] == ref:
            return contact
    raise ValueError("no contact %r on bridge %d" % (ref, bridge.id))


def control(server, cmd, request):
    """The bridge control commands: what the other network does. Returns the answer's fields."""
    with server.lock:
        bridge = server.store.bridges.get(int(request["bridge"])) if "bridge" in request else None
        if cmd != "bridge_contacts" and bridge is None:
            raise ValueError("no bridge %r" % request.get("bridge"))
        if cmd == "bridge_off":
            # The network drops the account, for the reason given.
            bridge.on = False
            packet = Packet("BRIDGE OFF", [("Bridge-Id", bridge.id), ("Reason", request.get("reason", ""))])
        elif cmd == "bridge_chat":
            # A contact joins or leaves a group chat of the network.
            chat = int(request["chat"])
            contact = _find_contact(bridge, request["contact"])
            members = bridge.chats.setdefault(chat, [])
            joined = bool(request.get("joined", True))
            if joined and contact["id"] not in members:
                members.append(contact["id"])
            elif not joined and contact["id"] in members:
                members.remove(contact["id"])
            packet = Packet("BRIDGE CHAT CONTACT", [("Bridge-Id", bridge.id), ("Chat-Id", chat),
                                                    ("Contact-Id", contact["id"])], b"\x01" if joined else b"\x00")
        elif cmd == "bridge_contact":
            # A contact changes presence, nickname or status, or a new one appears.
            try:
                contact = _find_contact(bridge, request["contact"])
            except ValueError:
                contact = {"id": max([0] + [c["id"] for c in bridge.contacts]) + 1,
                           "username": str(request["contact"]), "echo": True}
                bridge.contacts.append(contact)
            for key in ("presence", "nickname", "status"):
                if key in request:
                    contact[key] = request[key]
            packet = Packet("BRIDGE CONTACT",
                            body=DataMap({str(bridge.id): {"contacts": _contact_entries([contact])}}).encode())
        elif cmd == "bridge_friend_request":
            # Somebody on the network asks to be the user's contact.
            contact = {"id": max([0] + [c["id"] for c in bridge.contacts]) + 1, "username": request["contact"],
                       "nickname": request.get("nickname", request["contact"]), "presence": 1, "echo": True,
                       "request": request.get("message", "")}
            bridge.contacts.append(contact)
            packet = Packet("BRIDGE CONTACT ADD", [("Bridge-Id", bridge.id), ("Request-Id", contact["id"]),
                                                   ("Contact-Id", contact["id"]), ("Name", contact["username"]),
                                                   ("Nickname", contact["nickname"])],
                            contact["request"].encode("utf-8"))
        else:
            # One "BRIDGE CONTACT" naming several bridges, each with its contacts.
            bridges = [server.store.bridges[int(b)] for b in request["bridges"]]
            bridge = bridges[0]
            packet = Packet("BRIDGE CONTACT", body=DataMap(
                {str(b.id): {"contacts": _contact_entries(b.contacts)} for b in bridges}).encode())
        session = server.session_of(bridge.owner)
        if session is None:
            return {"delivered": False}
        session.conn.send(packet)
        return {"delivered": True}


def listed(server, name):
    """The bridges of the named account, each as its network type and user name on it."""
    with server.lock:
        owner = server.account(name).id
        return [{"type": bridge.type, "username": bridge.username}
                for bridge in server.store.bridges.values() if bridge.owner == owner]
