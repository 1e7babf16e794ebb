#!/usr/bin/env python3
"""A local messaging server for tests and the demo: speaks the service's protocol on loopback.

Usage:
  python3 tools/devserver/devserver.py --data FILE [--port N ...] [--control-port N]
                                       [--update-port N] [--dead-port N ...] [options] [faults]

At start it prints, one line each and flushed, so a test fixture can read the ports:
  listening on 127.0.0.1:<port>          (one line per --port; 0 picks a free port)
  refusing on 127.0.0.1:<port>           (one line per --dead-port: accepts and closes at once)
  control on 127.0.0.1:<port>            (with --control-port)
  updates on 127.0.0.1:<port>            (with --update-port)
  ready
It runs until it is killed (SIGTERM or SIGINT) or told "stop" on standard input.

Messages keep their "Mesg-Id" on every delivery. A message sent to a client stays owed until the
client's packet count ("PS" of "P", "BYE" or a resume) covers it; when the session ends first, it
goes back to the stored messages for the next sign-in, under the same id.

Options:
  --data FILE            accounts, contacts, groups, stored messages, profiles, bridges and the local
                         web table (tools/devserver/data/demo.json is the demo set: user "demo",
                         password "demo")
  --save                 write changes back to FILE on exit (and on the control command "save")
  --resume-window S      seconds a dropped session stays resumable (default 300)
  --verbose              log every packet on standard output
  --prepare-profile NAME make that account's sign-in profile map before "ready" and send it, as it
                         stood then, on each of its sign-ins (benchmarks: the client's time, not
                         this server's; repeatable)

Data file (JSON; see data/demo.json):
  accounts       [{id, name, password | password_md5, nickname, status, privileges, device_type,
                   presence, bot ("echo": answers private messages), disabled (a refusal reason),
                   private_allowed, contacts {id: {state}}, blocked {id: kinds}, requests {id: text},
                   user_data {section: {...}}, user_acl {section: {a, b, t, u}}, avatar_file}]
  groups         [{id, name, desc, password, limit, members {id: value}, avatar_file}]
  generated      [{owner, contacts, groups, members, first_id}]   a large roster made at load: that many
                   accounts on the owner's list and groups of "members" of them, the owner their
                   administrator (data/roster.json: 10,000 contacts and 200 groups for user "bench")
  stored         [{id, from, to, group, content_type, body, time}]   waiting for their users
  history        [{id, from, to | group, content_type, body, time}]  answers "MESG HIST"
  network_types  {type: {service, desc, capability, avatar-type, avatar-width, avatar-height, form}}
  bridges        [{id, owner, type, username, password, enabled, contacts [{id, username, nickname,
                   presence, echo, request, avatar_file}], chats {chat id: [contact ids]}}]
  urls           {path: {status, content_type, body | body_file, headers}}   the local web table
  captcha        null ("NO_CAPTCHA") or {[image], answer} (no image: drawn)
  places         {beacon id: {lat, lon, accuracy, name, area, country}}   where a reported beacon
                   places the phone; a reported fix within a place's accuracy takes its name
  update         {file | text}   the update service's cabinet (data/update.cab holds a change log)
  tiles_dir, tile_copyright, proxy_auth ("user:password")

Faults (the control command "faults" takes the same names with "_" for "-"):
  --drop-on-recv CMD[#N] close the connection instead of handling the N-th received CMD ("*": any)
  --drop-on-send CMD[#N] close the connection instead of sending the N-th CMD
  --cut-on-send CMD[#N]  send the first half of the N-th CMD, then close
  --ghost-on-recv CMD[#N] answer the N-th received CMD with "GHOSTED", then close
  --delay S              wait S seconds before every packet sent
  --delay-command CMD=S  wait S seconds before every CMD sent (repeatable)
  --split-writes         write every byte on its own
  --refuse-auth [REASON] answer every sign-in with "LOGON FAILED" (default reason "Login incorrect")
  --auth-retry N         "retry" of that refusal (default 0)
  --plain-auth           challenge with "Encryption-Type: 0" (the plain password sign-in)
  --refuse-resume fresh|fail
                         challenge a resume anew, or refuse it with "Unable to resume session"
  --nonempty-resume      finish a resume with a non-empty profile
  --throttle DURATION    send "THROTTLE" with that duration after sign-in
  --compress             deflate bodies ("Compression: 1", "os"); --compress-min N from N bytes
  --no-ping-answer       leave "P" unanswered
  --silent               send nothing after sign-in
  --no-read              stop reading from the client after sign-in
  --hold-stored          never finish "MESG STORED"; --hold-history: never finish "MESG HIST"
  --piece-code N         answer message pieces with code N instead of 4; --no-piece-response
  --malformed KIND       send a malformed packet after sign-in (repeatable): no-colon,
                         short-length, negative-length, bad-length, huge-length, empty-command,
                         crlf, cr-in-value, repeated-header, corrupt-zlib, zlib-no-os,
                         unknown-command, lower-case-command, oversized
  --no-tile              accept tile requests and never send the tile
  --drop-chance P        cut a signed-in connection at any packet sent or received with chance P,
                         at most --drop-limit N times, dice seeded by --drop-seed N (repeatable runs)
  --url-fail CODE        answer every "URL" request with this nonzero "RESPONSE" code
  --proxy-status CODE    answer a proxy "CONNECT" with this status (default 200; the server stands
                         in for the proxy, so set "Connection/Proxy/Host" to its own port)
  --update-fault KIND    update service: 404, no-success, bad-length, bad-md5, cut

Control interface: with --control-port, a loopback port that takes one JSON object per line and
answers one JSON object per line. Every request has "cmd"; every answer has "ok" (and "error"
when it is false). Users are named by user name or id. Bodies travel as "body" (UTF-8 text) or
"body_b64"; a data-map body can be given as "map" (a JSON object; nested objects are nested maps).

  status                                   ports, connections, sessions, faults, log sizes
  inject_message  from, to | group, text | body | body_b64, [content_type, caption,
                  piece_size (512), at ("<seconds>.<microseconds>")]
                                           a message from any account to a user or a group, kept
                                           as a stored message for users who are offline; also
                                           advert_url; answers {"id"}
  inject_bridge_message  bridge, from (user name on the network), text | body | body_b64,
                  [chat, content_type]         a "BRIDGE MESG" to the bridge's owner; {"delivered"}
  push            user, command, [headers {name: value}], [body | body_b64 | map]
                                           any packet to a signed-in user; answers {"delivered"}
  push_raw        user, data | data_b64    raw bytes to a signed-in user
  push_malformed  user, kind               one of the malformed packet kinds below
  received        [user, command, since]   packets clients sent: {"packets": [{index, seq, conn,
                                           user, user_id, command, headers (lower-case names),
                                           body, body_b64}]}; since = the first index wanted;
                                           seq orders entries of both logs against each other
  sent            [user, command, since]   packets the server wrote, in the same form
  wait            [command, user, since, timeout (10), log ("received" | "sent")]
                                           the first matching packet at or after index since,
                                           waiting up to timeout seconds: {"packet": {...}}
  faults          name: value, ...         changes faults (the names below, "-" written "_", and
                                           answer_codes {command: code}: that command is answered
                                           with the code and otherwise ignored; hold_commands
                                           [command, ...]: those commands wait for "release")
  reset_faults                             no faults
  drop            [user]                   cut the user's connection (every one without a user);
                                           the session stays resumable
  ghost           user                     "GHOSTED", then close; the session ends
  logon_failed    user, reason, [retry]    "LOGON FAILED", then close
  throttle        user, [duration (11), reason, command]
  presence        user, presence           an account's presence, told to its watchers
  tile_copyright  key, text                the attribution text sent with that tile
  captcha         [answer]                 account creation asks for a captcha (a drawn picture)
                                           with that answer; without one, "NO_CAPTCHA"
  release         [command]                handles the received commands held back (those of one
                                           command): {"released": count}
  ask_contact     from, to, [message]      an account asks a user to become a contact, as its
                                           "CONTACT ADD" would: {"code"}
  create_account  name, [password]        a new account, as the web sign-up makes one: {"id"}, null
                                           when the name is taken
  group_member    group (id or name), member, action ("join" | "leave" | "rename"), [nickname]
                                           a member joins or leaves the group, or takes a new
                                           nickname, as if it did so itself; the members are told
                                           with "GROUP UPDATE" (the leaver too: a leave made
                                           elsewhere); {"done": false} when nothing changes
  bridge_off      bridge, reason           the network drops the bridge ("BRIDGE OFF" with that reason)
  bridge_chat     bridge, chat, contact, [joined (true)]   a contact joins or leaves a group chat
  bridge_contact  bridge, contact, [presence, nickname, status]   a contact changes (or appears)
  bridge_friend_request  bridge, contact, [nickname, message]     somebody asks to be a contact
  bridge_contacts bridges [ids]            one "BRIDGE CONTACT" naming each of those bridges
  web_page        path, [page]             that path answers {status, content_type, body} (no page:
                                           the path's own answer again)
  profile         user, map                a "SUB PROFILE" update to the user
  online          user                     {"online": true | false, "stored_delivered": true | false,
                                           "stored_waiting": count} (stored_delivered: the answer to
                                           "MESG STORED" has ended; stored_waiting: the stored
                                           messages still kept for the user)
  bridges         user                     {"bridges": [{"type", "username"}]} the account's bridges
  message_digests from, [to]               the messages the server took from a user (to that user):
                                           {"digests": "<md5 hex of body>=<count>;..."}
  message_bodies  from, [to]               their bodies, oldest first: {"bodies": "<hex>;<hex>;..."}
  piece_summary   user, [since]            the user's "MESG" pieces: {"summary": "<length>[,first]
                                           [,total=N][,last];..."}, first = no "Correlation-Id"
  save            [path]                   write the data file

In-process, the same operations are methods of server.DevServer:

  store = Store.load("tools/devserver/data/demo.json")
  server = DevServer(store, ports=[0]); server.start()
  server.inject_message("alice", to="demo", text="hello")
  entry = server.wait_for("MESG", user="demo", timeout=10)
  server.set_faults(drop_on_recv=["P"])
  server.stop()
"""

import argparse
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from control import ControlServer  # noqa: E402
from server import DevServer  # noqa: E402
from store import Store  # noqa: E402
from updates import FAULTS as UPDATE_FAULTS, UpdateService  # noqa: E402


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
                                usage=argparse.SUPPRESS)
    p.add_argument("--data", required=True)
    p.add_argument("--port", type=int, action="append")
    p.add_argument("--dead-port", type=int, action="append", default=[])
    p.add_argument("--control-port", type=int)
    p.add_argument("--update-port", type=int)
    p.add_argument("--save", action="store_true")
    p.add_argument("--resume-window", type=float, default=300.0)
    p.add_argument("--verbose", action="store_true")
    p.add_argument("--prepare-profile", action="append", default=[])
    p.add_argument("--drop-on-recv", action="append", default=[])
    p.add_argument("--drop-on-send", action="append", default=[])
    p.add_argument("--cut-on-send", action="append", default=[])
    p.add_argument("--ghost-on-recv", action="append", default=[])
    p.add_argument("--delay", type=float, default=0.0)
    p.add_argument("--delay-command", action="append", default=[])
    p.add_argument("--split-writes", action="store_true")
    p.add_argument("--refuse-auth", nargs="?", const="Login incorrect", default="")
    p.add_argument("--auth-retry", type=int, default=0)
    p.add_argument("--plain-auth", action="store_true")
    p.add_argument("--refuse-resume", choices=["fresh", "fail"], default="")
    p.add_argument("--nonempty-resume", action="store_true")
    p.add_argument("--throttle", type=int, default=0)
    p.add_argument("--compress", action="store_true")
    p.add_argument("--compress-min", type=int, default=1)
    p.add_argument("--no-ping-answer", action="store_true")
    p.add_argument("--silent", action="store_true")
    p.add_argument("--no-read", action="store_true")
    p.add_argument("--hold-stored", action="store_true")
    p.add_argument("--hold-history", action="store_true")
    p.add_argument("--piece-code", type=int, default=4)
    p.add_argument("--no-piece-response", action="store_true")
    p.add_argument("--malformed", action="append", default=[])
    p.add_argument("--no-tile", action="store_true")
    p.add_argument("--url-fail", type=int, default=0)
    p.add_argument("--proxy-status", type=int, default=200)
    p.add_argument("--drop-chance", type=float, default=0.0)
    p.add_argument("--drop-seed", type=int, default=0)
    p.add_argument("--drop-limit", type=int, default=0)
    p.add_argument("--update-fault", choices=[f for f in UPDATE_FAULTS if f], default="")
    return p.parse_args(argv)


def faults_from(args):
    delays = {}
    for item in args.delay_command:
        command, _, seconds = item.rpartition("=")
        delays[command] = float(seconds)
    return dict(drop_on_recv=args.drop_on_recv, drop_on_send=args.drop_on_send, cut_on_send=args.cut_on_send,
                ghost_on_recv=args.ghost_on_recv,
                delay=args.delay, delay_commands=delays, split_writes=args.split_writes,
                refuse_auth=args.refuse_auth, auth_retry=args.auth_retry, plain_auth=args.plain_auth,
                refuse_resume=args.refuse_resume, nonempty_resume=args.nonempty_resume,
                throttle=args.throttle, compress=args.compress, compress_min=args.compress_min,
                no_ping_answer=args.no_ping_answer, silent=args.silent, no_read=args.no_read,
                hold_stored=args.hold_stored, hold_history=args.hold_history, piece_code=args.piece_code,
                no_piece_response=args.no_piece_response, malformed=args.malformed, no_tile=args.no_tile,
                url_fail=args.url_fail, proxy_status=args.proxy_status, drop_chance=args.drop_chance,
                drop_seed=args.drop_seed, drop_limit=args.drop_limit)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    store = Store.load(args.data)
    server = DevServer(store, ports=args.port or [0], dead_ports=args.dead_port,
                       resume_window=args.resume_window, verbose=args.verbose,
                       save_path=args.data if args.save else None)
    server.set_faults(**faults_from(args))
    for name in args.prepare_profile:
        server.prepare_profile(name)
    ports = server.start()
    for port in ports:
        print("listening on 127.0.0.1:%d" % port)
    for port in server.dead_ports:
        print("refusing on 127.0.0.1:%d" % port)
    control = updates = None
    if args.control_port is not None:
        control = ControlServer(server, args.control_port)
        print("control on 127.0.0.1:%d" % control.start())
    if args.update_port is not None:
        updates = UpdateService(store, args.update_port, fault=args.update_fault)
        print("updates on 127.0.0.1:%d" % updates.start())
    print("ready", flush=True)

    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    signal.signal(signal.SIGINT, lambda *_: done.set())

    def watch_stdin():
        for line in sys.stdin:
            if line.strip() == "stop":
                break
        else:
            return  # standard input closed: keep running until a signal
        done.set()
    threading.Thread(target=watch_stdin, daemon=True).start()
    while not done.wait(0.5):
        pass
    if control:
        control.stop()
    if updates:
        updates.stop()
    server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
