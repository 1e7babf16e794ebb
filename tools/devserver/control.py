"""The control port: one JSON object per line in, one JSON object per line out. The commands are
listed in the docstring of devserver.py."""

import base64
import json
import socket
import threading

import bridges
from wire import DataMap


def _body(request, text_key="body", b64_key="body_b64"):
    if b64_key in request:
        return base64.b64decode(request[b64_key])
    return request.get(text_key, "").encode("utf-8")


def _entry(entry):
    out = {k: v for k, v in entry.items() if k != "body"}
    out["body_b64"] = base64.b64encode(entry["body"]).decode()
    try:
        out["body"] = entry["body"].decode("utf-8")
    except UnicodeDecodeError:
        pass
    return out


def handle(server, request):
    cmd = request.get("cmd")
    user = request.get("user")
    if cmd == "status":
        return server.status()
    if cmd == "inject_message":
        body = _body(request) if ("body_b64" in request or "body" in request) else None
        mesg_id = server.inject_message(request["from"], to=request.get("to"), group=request.get("group"),
                                        text=request.get("text"), body=body,
                                        content_type=request.get("content_type", "text/plain"),
                                        caption=request.get("caption", ""),
                                        piece_size=int(request.get("piece_size", 512)), at=request.get("at"),
                                        advert_url=request.get("advert_url", ""))
        return {"id": mesg_id}
    if cmd == "inject_bridge_message":
        body = _body(request) if ("body_b64" in request or "body" in request) else None
        return {"delivered": server.inject_bridge_message(request["bridge"], request["from"], text=request.get("text"),
                                                          body=body, chat=request.get("chat"),
                                                          content_type=request.get("content_type", "text/plain"))}
    if cmd == "push":
        headers = list(request.get("headers", {}).items())
        body = DataMap.from_json(request["map"]).encode() if "map" in request else _body(request)
        return {"delivered": server.push(user, request["command"], headers, body)}
    if cmd == "push_raw":
        return {"delivered": server.push_raw(user, _body(request, "data", "data_b64"))}
    if cmd == "push_malformed":
        return {"delivered": server.push_malformed(user, request["kind"])}
    if cmd in ("received", "sent"):
        entries = getattr(server, cmd)(user=user, command=request.get("command"),
                                       since=int(request.get("since", 0)))
        return {"packets": [_entry(e) for e in entries]}
    if cmd == "wait":
        entry = server.wait_for(command=request.get("command"), user=user, since=int(request.get("since", 0)),
                                timeout=float(request.get("timeout", 10)), log=request.get("log", "received"))
        if entry is None:
            raise TimeoutError("no matching packet")
        return {"packet": _entry(entry)}
    if cmd == "faults":
        values = {k: v for k, v in request.items() if k != "cmd"}
        server.set_faults(**values)
        return {"faults": server.faults.snapshot()}
    if cmd == "reset_faults":
        server.faults.reset()
        return {}
    if cmd == "drop":
        return {"dropped": server.drop(user)}
    if cmd == "ghost":
        return {"done": server.ghost(user)}
    if cmd == "logon_failed":
        return {"done": server.logon_failed_now(user, request.get("reason", "Login incorrect"),
                                                int(request.get("retry", 0)))}
    if cmd == "throttle":
        return {"delivered": server.push(user, "THROTTLE", [
            ("Command", request.get("command", "MESG")), ("Reason", str(request.get("reason", 1))),
            ("Duration", str(request.get("duration", 11)))])}
    if cmd in ("bridge_off", "bridge_chat", "bridge_contact", "bridge_friend_request", "bridge_contacts"):
        return bridges.control(server, cmd, request)
    if cmd == "ask_contact":
        with server.lock:
            return {"code": server.ask_contact(server.account(request["from"]), server.account(request["to"]),
                                               request.get("message", ""))}
    if cmd == "create_account":
        account = server.create_account(request["name"], request.get("password", ""))
        return {"id": account.id if account is not None else None}
    if cmd == "group_member":
        return {"done": server.group_member(request["group"], request["member"], request["action"],
                                            nickname=request.get("nickname"))}
    if cmd == "release":
        return {"released": server.release_held(request.get("command"))}
    if cmd == "captcha":
        with server.lock:
            answer = request.get("answer")
            server.store.captcha = None if answer is None else {"answer": answer}
        return {}
    if cmd == "web_page":
        with server.lock:
            if request.get("page") is None:
                server.store.urls.pop(request["path"], None)
            else:
                server.store.urls[request["path"]] = request["page"]
        return {}
    if cmd == "tile_copyright":
        with server.lock:
            server.store.tile_copyrights[request["key"]] = request["text"]
        return {}
    if cmd == "presence":
        server.set_presence(user, int(request["presence"]))
        return {}
    if cmd == "profile":
        with server.lock:
            account = server.account(user)
            return {"delivered": server.push_profile(account.id, DataMap.from_json(request["map"]))}
    if cmd == "message_digests":
        return {"digests": server.message_digests(request["from"], request.get("to"))}
    if cmd == "message_bodies":
        return {"bodies": server.message_bodies(request["from"], request.get("to"))}
    if cmd == "piece_summary":
        return {"summary": server.piece_summary(user, int(request.get("since", 0)))}
    if cmd == "online":
        return {"online": server.online(user), "stored_delivered": server.stored_delivered(user),
                "stored_waiting": server.stored_waiting(user)}
    if cmd == "bridges":
        return {"bridges": bridges.listed(server, user)}
    if cmd == "save":
        path = request.get("path") or server.save_path
        if not path:
            raise ValueError("no path to save to")
        server.store.save(path)
        return {"path": path}
    raise ValueError("unknown command %r" % cmd)


class ControlServer:
    def __init__(self, server, port=0, host="127.0.0.1"):
        self.server = server
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._listener.bind((host, port))
        self._listener.listen(8)
        self.port = self._listener.getsockname()[1]

    def start(self):
        threading.Thread(target=self._accept_loop, name="devserver-control", daemon=True).start()
        return self.port

    def stop(self):
        try:
            self._listener.close()
        except OSError:
            pass

    def _accept_loop(self):
        while True:
            try:
                sock, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(sock,), daemon=True).start()

    def _serve(self, sock):
        with sock, sock.makefile("rwb") as stream:
            for line in stream:
                if not line.strip():
                    continue
                try:
                    request = json.loads(line)
                    answer = handle(self.server, request)
                    answer["ok"] = True
                except Exception as error:  # every failure goes back to the caller as text
                    answer = {"ok": False, "error": "%s: %s" % (type(error).__name__, error)}
                stream.write(json.dumps(answer).encode() + b"\n")
                stream.flush()
