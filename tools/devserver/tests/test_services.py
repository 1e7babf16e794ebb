import os
import socket
import struct
import time
import unittest
import zlib

import control

from ciphers import Salsa20
from tests.client import ServerTestCase, md5
from updates import UpdateService
from wire import DataMap


def raw_update(body):
    return (b"SUB PROFILE UPDATE\nContent-Length: %d\nMesg-Id: 33000\n\n" % len(body)) + body


def next_profile(client, key):
    """The next "SUB PROFILE" whose map holds key."""
    while True:
        profile = client.expect("SUB PROFILE").map()
        if key in profile:
            return profile


def next_contact(client, contact_id, key):
    """The next contact entry for contact_id that holds key."""
    while True:
        entry = next_profile(client, "contacts").nested("contacts").nested(str(contact_id))
        if key in entry:
            return entry


class ProfileTest(ServerTestCase, unittest.TestCase):
    def test_profile_update_reaches_watchers_by_rights(self):
        bob = self.signed_in("bob")
        carol = self.signed_in("carol")  # asked demo to be a contact, not yet accepted
        demo = self.signed_in()
        ext = DataMap({"name1": "Dee", "about": "changed"}).encode()
        demo.sock.sendall(raw_update(DataMap({"user_data.ext": ext}).encode()))
        self.assertEqual(next_contact(bob, 1001, "user_data.ext").get("user_data.ext"), ext)
        self.assertEqual(self.server.store.accounts[1001].user_data["ext"], ext)
        # contacts only: bob still sees the section, a group member who is no contact sees it cleared
        rights = DataMap({"a": "2", "b": "0", "t": "0", "u": ""}).encode()
        demo.sock.sendall(raw_update(DataMap({"user_acl.ext": rights}).encode()))
        self.assertEqual(next_contact(bob, 1001, "user_data.ext").get("user_data.ext"), ext)
        self.assertEqual(self.server.store.visible_user_data(self.server.store.accounts[1001], 1005).get("ext"),
                         None)
        carol.close()

    def test_nested_paths_and_the_unusual_spelling(self):
        demo = self.signed_in()
        demo.sock.sendall(raw_update(DataMap({"user_data.extbridge.b7.state": "2",
                                              "user_data.extgroup.5001": "1"}).encode()))
        user = self.server.store.accounts[1001]
        self.assertTrue(self.server.wait_until(lambda: user.user_data.get_path("extgroup.5001") == b"1", 5))
        self.assertEqual(user.user_data.get_path("extbridge.b7.state"), b"2")
        user.user_data.set_path("extbridge.pending.f_req", "key")
        demo.sock.sendall(raw_update(DataMap({"userdata.extbridge.pending.f_req": ""}).encode()))
        self.assertTrue(self.server.wait_until(lambda: user.user_data.get_path("extbridge.pending.f_req") is None, 5))

    def test_query(self):
        demo = self.signed_in()
        demo.send("SUB PROFILE QUERY", [("Mesg-Id", demo.new_id())], DataMap({"Sub-Id": "1002"}).encode())
        result = demo.expect("SUB PROFILE QUERY RESULT").map()
        self.assertEqual((result.text("Sub-Id"), result.text("Nickname")), ("1002", "Alice"))
        self.assertEqual(result.nested("user_data").nested("ext").text("name3"), "Liddell")
        self.assertIn("loc", result.nested("user_data"))

    def test_identity_changes_reach_watchers(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        user = self.server.store.accounts[1001]
        cases = [("both", [("Nickname", "Dee"), ("Status", "Out")], "Dee", "Out", "Dee", "Out"),
                 ("nickname unset", [("Unset", 1)], "", "Out", "demo", None),
                 ("status unset", [("Nickname", "Dee"), ("Unset", 2)], "Dee", "", "Dee", ""),
                 ("both unset", [("Unset", 3)], "", "", "demo", "")]
        for name, headers, nickname, status, seen_nickname, seen_status in cases:
            with self.subTest(case=name):
                demo.send("CONTACT DETAIL", [("Mesg-Id", demo.new_id())] + headers)
                entry = next_contact(bob, 1001, "Nickname")
                self.assertEqual((user.nickname, user.status), (nickname, status))
                self.assertEqual(entry.text("Nickname"), seen_nickname)
                if seen_status is not None:
                    self.assertEqual(entry.text("Status"), seen_status)

    def test_location_is_confirmed_and_shared(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        # A fix keeps its coordinates and takes the name of a place of the table whose accuracy
        # around it holds the fix (the demo cells: London, 800 m around 51.5074, -0.1278 and 900 m
        # around 51.5115, -0.1210).
        cases = [
            ("PLS LOC", {"lat": "48.850000", "lng": "2.350000", "acc": "20.000000"}, "48.850000", "positionIF", ""),
            ("PLS LOC", {"lat": "51.508000", "lng": "-0.128100", "acc": "20.000000"}, "51.508000", "positionIF",
             "London"),
            ("PLS LOC", {"manual": "1", "lat": "1.000000", "lng": "2.000000", "acc": "5.0", "name": "Home",
                         "country": "FR"}, "1.000000", "Manual", "Home"),
            ("PLS LOC", {"manual": "1", "name": "Somewhere", "country": "DE"}, "", "Manual", "Somewhere"),
            ("PLS SUBMIT", {"Beacon0": {"type": "Cell", "id": "c234-15-1000-2000", "sig": "-70"}, "v": "1"},
             "51.507400", "positionIF", "London"),
            ("PLS SUBMIT", {"Loc0": {"type": "GPS", "lat": "10.5", "lng": "20.5", "acc": "3"}, "v": "1"},
             "10.500000", "positionIF", ""),
            ("PLS SUBMIT", {"Beacon0": {"type": "Cell", "id": "c234-15-1000-2000", "sig": "-70"},
                            "Loc0": {"type": "GPS", "lat": "51.5107", "lng": "-0.1223", "acc": "6"}, "v": "1"},
             "51.510700", "positionIF", "London"),
            ("PLS SUBMIT", {"Loc0": {"type": "GPS", "lat": "51.5300", "lng": "-0.1278", "acc": "6"}, "v": "1"},
             "51.530000", "positionIF", ""),
        ]
        for command, report, lat, source, name in cases:
            with self.subTest(command=command, report=report):
                body = DataMap(report).encode()
                demo.sock.sendall((b"%s\nContent-Length: %d\nMesg-Id: 40\n\n" % (command.encode(), len(body))) + body)
                loc = DataMap.parse(next_profile(demo, "user_data.loc")["user_data.loc"])
                self.assertEqual((loc.text("lat"), loc.text("src"), loc.text("name")), (lat, source, name))
                shared = next_contact(bob, 1001, "user_data.loc")
                self.assertEqual(DataMap.parse(shared["user_data.loc"]).text("lat"), lat)
        self.assertEqual(len(self.server.store.accounts[1001].locations), len(cases))

    def test_own_avatar_in_split_pieces(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        picture = os.urandom(5000)
        first = demo.new_id()
        pieces = [picture[:2048], picture[2048:4096], picture[4096:]]
        for index, piece in enumerate(pieces):
            headers = [("Mesg-Id", first if index == 0 else demo.new_id())]
            if index:
                headers.append(("Correlation-Id", first))
            if index == 2:
                headers.append(("Last", 1))
            demo.send("ICON", headers, piece)
        icon_id = next_contact(demo, 1001, "Icon-Id").text("Icon-Id")
        self.assertEqual(icon_id, "1")
        self.assertEqual(next_contact(bob, 1001, "Icon-Id").text("Icon-Id"), icon_id)
        request = demo.new_id()
        demo.send("URL", [("Mesg-Id", request)], b"http://avatars.example/showavatar.php?id=1001&size=52")
        answer = demo.expect("URL")
        self.assertEqual((answer.get("Mesg-Id"), answer.get("code")), (str(request), "200"))
        self.assertTrue(answer.body.endswith(b"\r\n\r\n" + picture))
        self.assertIn(b"Content-Length: 5000\r\n", answer.body)


class ContactAndGroupTest(ServerTestCase, unittest.TestCase):
    def request(self, client, command, headers=(), body=b""):
        mesg_id = client.new_id()
        client.send(command, [("Mesg-Id", mesg_id)] + list(headers), body)
        return client.expect("RESPONSE", mesg_id=mesg_id).code()

    def test_contact_request_accepted(self):
        bob = self.signed_in("bob")
        carol = self.signed_in("carol")
        self.assertEqual(self.request(carol, "CONTACT ADD", [("Name", "bob")], b"hello bob"), 0)
        pending = next_profile(carol, "contacts").nested("contacts").nested("1003")
        self.assertEqual((pending.text("contact"), pending.text("state")), ("1", "1"))
        asked = next_profile(bob, "CONTACT_ADD").nested("CONTACT_ADD").nested("1005")
        self.assertEqual((asked.text("Name"), asked.text("MESG")), ("carol", "hello bob"))
        self.assertEqual(self.request(bob, "CONTACT ADD RESP", [("Source-Id", 1005), ("Accepted", 1)]), 0)
        # Both sides hear "state" 0: without it the requester would keep "awaiting acceptance".
        accepted = next_profile(carol, "contacts").nested("contacts").nested("1003")
        self.assertEqual((accepted.text("contact"), accepted.text("state")), ("1", "0"))
        accepter = next_contact(bob, 1005, "contact")
        self.assertEqual((accepter.text("contact"), accepter.text("state")), ("1", "0"))
        self.assertEqual(self.server.store.accounts[1003].contacts[1005], 0)

    def test_asking_while_online_and_a_held_answer(self):
        demo = self.signed_in()
        with self.server.lock:
            self.assertEqual(self.server.ask_contact(self.server.account("dora"), self.server.account("demo"),
                                                     "hi demo"), 0)
        asked = next_profile(demo, "CONTACT_ADD").nested("CONTACT_ADD").nested("1006")
        self.assertEqual((asked.text("Name"), asked.text("MESG")), ("dora", "hi demo"))
        self.server.set_faults(hold_commands=["CONTACT ADD RESP"])
        mesg_id = demo.new_id()
        demo.send("CONTACT ADD RESP", [("Mesg-Id", mesg_id), ("Source-Id", 1006), ("Accepted", 1)])
        self.server.wait_for("CONTACT ADD RESP", user="demo", timeout=10)
        deadline = time.monotonic() + 10
        released = 0
        while not released and time.monotonic() < deadline:
            released = self.server.release_held("CONTACT ADD RESP")
        self.assertEqual(released, 1)
        self.assertEqual(demo.expect("RESPONSE", mesg_id=mesg_id).code(), 0)
        self.assertEqual(self.server.store.accounts[1006].contacts[1001], 0)

    def test_contact_request_codes(self):
        demo = self.signed_in()
        for name, headers, code in [("unknown", [("Name", "nobody")], 2), ("self", [("Target-Id", 1001)], 2),
                                    ("already a contact", [("Target-Id", 1002)], 12)]:
            with self.subTest(case=name):
                self.assertEqual(self.request(demo, "CONTACT ADD", headers), code)

    def test_block_and_remove(self):
        demo = self.signed_in()
        self.assertEqual(self.request(demo, "IGNORE", [("Target-Id", 1003), ("Private", "T")]), 0)
        self.assertEqual(self.server.store.accounts[1001].blocked, {1003: 1})
        self.assertEqual(self.request(demo, "IGNORE", [("Target-Id", 1003), ("Private", "T"), ("Remove", "T")]), 0)
        self.assertEqual(self.server.store.accounts[1001].blocked, {})
        self.assertEqual(self.request(demo, "CONTACT UPDATE", [("Contact-Id", 1003), ("Remove", 1)]), 0)
        self.assertNotIn(1003, self.server.store.accounts[1001].contacts)

    def test_group_subscribe_codes(self):
        bob = self.signed_in("bob")
        cases = [("no such group", "Nowhere", b"", 2), ("already in", "Test room", b"", 11),
                 ("password needed", "Secret room", b"", 13), ("wrong password", "Secret room", b"nope", 13),
                 ("right password", "Secret room", b"letmein", 0)]
        for name, group, password, code in cases:
            with self.subTest(case=name):
                self.assertEqual(self.request(bob, "GROUP SUBSCRIBE", [("Name", group)], password), code)
        joined = next_profile(bob, "group_sub").nested("group_sub").nested("5002")
        self.assertEqual(joined.text("name"), "Secret room")
        self.assertEqual(joined.nested("1003").text("capabilities"), "0")

    def test_join_leave_and_admin_reach_the_members(self):
        demo = self.signed_in()
        carol = self.signed_in("carol")
        self.assertEqual(self.request(carol, "GROUP SUBSCRIBE", [("Name", "Test room")]), 0)
        update = demo.expect("GROUP UPDATE").map()
        self.assertEqual((update.text("Group-Id"), update.text("Type"), update.text("Contact-Id")), ("5001", "0", "1005"))
        demo.send("GROUP ADMIN", [("Mesg-Id", demo.new_id()), ("Group-Id", 5001), ("Target-Id", 1005), ("Action", 8)])
        for client in (demo, carol):
            admin = client.expect("GROUP ADMIN")
            self.assertEqual((admin.get("Group-ID"), admin.get("Target-ID"), admin.get("Source-ID"), admin.get("Action")),
                             ("5001", "1005", "1001", "8"))
        # a silenced member may not act, and the server says nothing
        carol.send("GROUP ADMIN", [("Mesg-Id", carol.new_id()), ("Group-Id", 5001), ("Target-Id", 1001), ("Action", 16)])
        self.assertEqual(self.server.store.groups[5001].members[1001], 1)
        self.assertEqual(self.request(carol, "GROUP UNSUB", [("Group-Id", 5001)]), 0)
        update = demo.expect("GROUP UPDATE").map()
        self.assertEqual((update.text("Type"), update.text("Contact-Id")), ("1", "1005"))

    def test_a_kicked_member_leaves_and_every_member_hears_of_it(self):
        demo = self.signed_in()
        carol = self.signed_in("carol")
        self.assertEqual(self.request(carol, "GROUP SUBSCRIBE", [("Name", "Test room")]), 0)
        demo.expect("GROUP UPDATE")
        demo.send("GROUP ADMIN", [("Mesg-Id", demo.new_id()), ("Group-Id", 5001), ("Target-Id", 1005), ("Action", 16)])
        for client in (demo, carol):
            self.assertEqual(client.expect("GROUP ADMIN").get("Action"), "16")
            update = client.expect("GROUP UPDATE").map()
            self.assertEqual((update.text("Group-Id"), update.text("Type"), update.text("Contact-Id")),
                             ("5001", "1", "1005"))
        self.assertNotIn(1005, self.server.store.groups[5001].members)

    def test_members_joined_renamed_and_gone_by_control(self):
        demo = self.signed_in()
        member = lambda who, action, **more: control.handle(
            self.server, dict(cmd="group_member", group="Test room", member=who, action=action, **more))["done"]
        self.assertTrue(member("carol", "join"))
        update = demo.expect("GROUP UPDATE").map()
        self.assertEqual((update.text("Group-Id"), update.text("Type"), update.text("Contact-Id")), ("5001", "0", "1005"))
        self.assertTrue(member("carol", "rename", nickname="Caroline"))
        update = demo.expect("GROUP UPDATE").map()
        self.assertNotIn("Type", update)
        self.assertEqual(update.nested("contacts").nested("1005").text("Nickname"), "Caroline")
        self.assertEqual(self.server.store.accounts[1005].nickname, "Caroline")
        self.assertTrue(member("carol", "leave"))
        update = demo.expect("GROUP UPDATE").map()
        self.assertEqual((update.text("Type"), update.text("Contact-Id")), ("1", "1005"))
        cases = [("leave again", "carol", "leave", {}), ("join twice", "bob", "join", {}),
                 ("rename a stranger", "dora", "rename", {"nickname": "D"}), ("rename to nothing", "bob", "rename", {})]
        for name, who, action, more in cases:
            with self.subTest(case=name):
                self.assertFalse(member(who, action, **more))
        with self.assertRaises(ValueError):
            member("bob", "dance")
        # The user's own leave made elsewhere reaches the user too.
        self.assertTrue(member("demo", "leave"))
        update = demo.expect("GROUP UPDATE").map()
        self.assertEqual((update.text("Type"), update.text("Contact-Id")), ("1", "1001"))
        self.assertNotIn(1001, self.server.store.groups[5001].members)

    def test_group_create(self):
        demo = self.signed_in()
        self.assertEqual(self.request(demo, "GROUP CREATE", [("Name", "Test room"), ("Desc", "x")]), 11)
        self.assertEqual(self.request(demo, "GROUP CREATE", [("Name", "New room"), ("Desc", "chat group")]), 0)
        groups = next_profile(demo, "group_sub").nested("group_sub")
        (gid, entry), = groups.items()
        entry = DataMap.parse(entry)
        self.assertEqual((entry.text("name"), entry.text("desc"), entry.nested("1001").text("capabilities")),
                         ("New room", "chat group", "1"))


class WebTest(ServerTestCase, unittest.TestCase):
    def fetch(self, client, url):
        mesg_id = client.new_id()
        client.send("URL", [("Mesg-Id", mesg_id)], url.encode())
        answer = client.expect("URL", mesg_id=mesg_id)
        head, _, body = answer.body.partition(b"\r\n\r\n")
        return int(answer.get("code")), head.decode(), body

    def test_tiles(self):
        demo = self.signed_in()
        for x, y, z, key, valid in [(2047, 1362, 12, "12-2047-1362", True), (100, 100, 100, "100-100-100", True),
                                    (5, 0, 2, "2-5-0", False)]:
            with self.subTest(key=key):
                mesg_id = demo.new_id()
                demo.send("TILE", [("Mesg-Id", mesg_id), ("x", x), ("y", y), ("z", z)])
                self.assertEqual(demo.expect("RESPONSE", mesg_id=mesg_id).code(), 0)
                tile = demo.expect("TILE")
                self.assertEqual(tile.get("id"), key)
                self.assertEqual(tile.body.startswith(b"\x89PNG\r\n\x1a\n"), valid)
                if valid and z != 100:
                    self.assertEqual(struct.unpack(">II", tile.body[16:24]), (256, 256))

    def test_url_table_and_unknown_paths(self):
        demo = self.signed_in()
        self.assertEqual(self.fetch(demo, "http://any.host/hello.txt")[2], b"hello from the local server")
        self.assertEqual(self.fetch(demo, "http://any.host/nothing.php")[0], 404)
        self.assertEqual(self.fetch(demo, "http://h/showavatar.php?id=5001&type=g")[0], 200)
        self.server.set_faults(url_fail=5)
        mesg_id = demo.new_id()
        demo.send("URL", [("Mesg-Id", mesg_id)], b"http://h/hello.txt")
        self.assertEqual(demo.expect("RESPONSE", mesg_id=mesg_id).code(), 5)

    def test_avatars_served_as_stored(self):
        demo = self.signed_in()
        data = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data", "avatars")
        cases = [("png", "id=1002", "alice.png", "image/png"), ("jpeg", "id=1003&size=96", "bob.jpg", "image/jpeg"),
                 ("malformed", "id=1005", "broken.png", "image/png"), ("group", "id=5001&type=g", "room.png", "image/png")]
        for name, query, file_name, kind in cases:
            with self.subTest(case=name):
                with open(os.path.join(data, file_name), "rb") as f:
                    expected = f.read()
                code, head, body = self.fetch(demo, "http://avatars.host/showavatar.php?" + query)
                self.assertEqual((code, body), (200, expected))
                self.assertIn("Content-Type: " + kind, head)
        for name, query in [("unknown id", "id=999"), ("group id as contact", "id=5001"), ("no avatar", "id=1001"),
                            ("not a number", "id=x")]:
            with self.subTest(case=name):
                self.assertEqual(self.fetch(demo, "http://avatars.host/showavatar.php?" + query)[0], 404)

    def test_account_creation_before_logon(self):
        client = self.connect()
        self.assertEqual(self.fetch(client, "http://h/ajax/createAccount.php?lang=en&app_id=68797"
                                            "&request_captcha=1234")[2], b"NO_CAPTCHA")
        cases = [("no address", "nobody", "INVALID_EMAIL"), ("new", "new%40example%2etest", "OK"),
                 ("again", "new%40example%2etest", "EMAIL_IN_USE")]
        for name, email, reply in cases:
            with self.subTest(case=name):
                url = ("http://h/ajax/createAccount.php?lang=en&app_id=68797&email=%s&password=pw%%21"
                       "&captcha_key=1234&captcha_response=" % email)
                self.assertEqual(self.fetch(client, url)[2], reply.encode())
        # the new account signs in on the same connection
        client.sign_in("new@example.test", "pw!")
        self.assertGreater(client.sub_id, 0)

    def test_an_account_made_by_control_takes_its_name(self):
        made = control.handle(self.server, {"cmd": "create_account", "name": "taken@example.test", "password": "x"})
        self.assertGreater(made["id"], 0)
        self.assertIsNone(control.handle(self.server, {"cmd": "create_account", "name": "TAKEN@example.test"})["id"])
        client = self.connect()
        url = ("http://h/ajax/createAccount.php?lang=en&app_id=68797&email=taken%40example%2etest&password=pw"
               "&captcha_key=1&captcha_response=")
        self.assertEqual(self.fetch(client, url)[2], b"EMAIL_IN_USE")
        client.sign_in("taken@example.test", "x")
        self.assertEqual(client.sub_id, made["id"])

    def test_drawn_captcha_and_a_replaced_page(self):
        client = self.connect()
        base = "http://h/ajax/createAccount.php?lang=en&app_id=68797"
        control.handle(self.server, {"cmd": "captcha", "answer": "x7k"})
        code, head, picture = self.fetch(client, base + "&request_captcha=99")
        self.assertEqual(code, 200)
        self.assertIn("Content-Type: image/png", head)
        self.assertTrue(picture.startswith(b"\x89PNG"))
        submit = base + "&email=c%40example%2etest&password=pw&captcha_key=99&captcha_response="
        self.assertEqual(self.fetch(client, submit + "nope")[2], b"INCORRECT_CAPTCHA")
        self.assertEqual(self.fetch(client, submit + "x7k")[2], b"OK")
        control.handle(self.server, {"cmd": "web_page", "path": "/ajax/createAccount.php",
                                     "page": {"status": 500, "body": "down"}})
        self.assertEqual(self.fetch(client, submit + "x7k")[::2], (500, b"down"))
        control.handle(self.server, {"cmd": "web_page", "path": "/ajax/createAccount.php"})
        self.assertEqual(self.fetch(client, submit + "x7k")[2], b"EMAIL_IN_USE")


class BridgeTest(ServerTestCase, unittest.TestCase):
    def test_bridge_on_and_echo(self):
        demo = self.signed_in()
        self.assertIn("7", demo.profile.nested("BRIDGE"))
        self.assertIn("1", demo.profile.nested("supported_services"))
        mesg_id = demo.new_id()
        body = DataMap({"checksum_list": {"avatars_enabled": "1"}}).encode()
        demo.send("BRIDGE ON", [("Mesg-Id", mesg_id), ("Bridge-Id", 7), ("Online-Status", 1), ("Last", 1)], body)
        self.assertEqual(demo.expect("RESPONSE", mesg_id=mesg_id).code(), 0)
        self.assertEqual(demo.expect("BRIDGE ON").get("Bridge-Id"), "7")
        contacts = demo.expect("BRIDGE CONTACT").map().nested("7").nested("contacts")
        self.assertEqual(contacts.nested("1").text("Username"), "echo@testnet")
        self.assertEqual(demo.expect("BRIDGE CHAT CONTACT").body, b"\x01")
        mesg_id = demo.new_id()
        demo.send("BRIDGE MESG", [("Mesg-Id", mesg_id), ("Bridge-Id", 7), ("Mesg-Target", 0), ("Target-Id", 1),
                                  ("Content-Type", "text/plain"), ("Last", 1)], b"over the bridge")
        self.assertEqual(demo.expect("RESPONSE", mesg_id=mesg_id).code(), 4)
        echo = demo.expect("BRIDGE MESG")
        self.assertEqual((echo.get("Bridge-Id"), echo.get("Source-Id"), echo.get("Source-Username"), echo.body),
                         ("7", "1", "echo@testnet", b"over the bridge"))

    def test_message_from_the_network(self):
        demo = self.signed_in()
        self.assertTrue(self.server.inject_bridge_message(7, "dave@testnet", text="hi from dave", chat=900))
        packet = demo.expect("BRIDGE MESG")
        self.assertEqual((packet.get("Bridge-Id"), packet.get("Source-Id"), packet.get("Source-Username"),
                          packet.get("Target-Id"), packet.body), ("7", "2", "dave@testnet", "900", b"hi from dave"))
        with self.assertRaises(ValueError):
            self.server.inject_bridge_message(7, "nobody@testnet", text="x")

    def bridge_on(self, client, body, last=True):
        mesg_id = client.new_id()
        client.send("BRIDGE ON", [("Mesg-Id", mesg_id), ("Bridge-Id", 7), ("Online-Status", 1)]
                    + ([("Last", 1)] if last else []), body)
        self.assertEqual(client.expect("RESPONSE", mesg_id=mesg_id).code(), 0)
        client.expect("BRIDGE CHAT CONTACT")  # the last packet of the bridge coming on
        return [p for p in client.skipped if p.command == "ICON"]

    def test_bridge_avatars_only_when_changed(self):
        demo = self.signed_in()
        icons = self.bridge_on(demo, DataMap({"checksum_list": {"avatars_enabled": "1"}}).encode())
        self.assertEqual(len(icons), 1)
        icon = icons[0].map()
        self.assertEqual((icon.text("bridgeid"), icon.text("username")), ("7", "echo@testnet"))
        self.assertTrue(icon["icon"].startswith(b"\x89PNG"))
        self.assertRegex(icon.text("checksum"), r"^\d+$")
        demo.skipped.clear()
        held = DataMap({"checksum_list": {"echo@testnet": icon["checksum"]}}).encode()
        self.assertEqual(self.bridge_on(demo, held), [])
        demo.skipped.clear()
        self.assertEqual(self.bridge_on(demo, b""), [])  # no list: avatars are not wanted
        demo.skipped.clear()
        # Without a list the client sends the packet whole and unmarked, with no "Last".
        self.assertEqual(self.bridge_on(demo, b"", last=False), [])

    def test_registration_with_enciphered_fields(self):
        demo = self.signed_in()
        trans = demo.new_id()
        demo.send("BRIDGE REGISTER", [("Mesg-Id", trans), ("Bridge-Type", 1)])
        form = demo.expect("BRIDGE REGISTER")
        self.assertEqual(form.get("trans-id"), str(trans))
        self.assertEqual(form.map().nested("Password").text("type"), "p")

        def send_fields(fields):
            iv = os.urandom(8)
            sealed = Salsa20(demo.key2, iv).crypt(DataMap(fields).encode())
            demo.send("BRIDGE REGISTER FIELDS", [("Mesg-Id", trans), ("IV", 8)], iv + sealed)
        send_fields({"Username": "me@testnet"})
        again = demo.expect("BRIDGE REGISTER")
        self.assertEqual(again.get("trans-id"), str(trans))
        self.assertEqual(again.map().nested("Note").text("type"), "h")
        send_fields({"Username": "me@testnet", "Password": "secret"})
        self.assertEqual(demo.expect("RESPONSE", mesg_id=trans).code(), 0)
        bridge_map = next_profile(demo, "BRIDGE").nested("BRIDGE")
        (bid, entry), = bridge_map.items()
        self.assertEqual(DataMap.parse(entry).text("username"), "me@testnet")
        self.assertEqual(self.server.store.bridges[int(bid)].password, "secret")


class ProxyTest(ServerTestCase, unittest.TestCase):
    def tunnel(self, request):
        client = self.connect()
        client.sock.sendall(request)
        deadline = __import__("time").time() + 5
        while b"\r\n\r\n" not in client.buffer:
            client._fill(deadline)
        status, _, client.buffer = client.buffer.partition(b"\r\n\r\n")
        return client, status.decode()

    def test_tunnel_then_sign_in(self):
        client, status = self.tunnel(b"CONNECT 127.0.0.1:%d HTTP/1.0\n\n" % self.port)
        self.assertEqual(status, "HTTP/1.0 200 Connection established")
        self.assertEqual(client.sign_in("demo", "demo").profile.int("Sub-Id"), 1001)

    def test_refusals(self):
        self.server.store.proxy_auth = "user:secret"
        cases = [("no authorisation", b"CONNECT h:1 HTTP/1.0\n\n", {}, "407"),
                 ("right authorisation", b"CONNECT h:1 HTTP/1.0\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\n\n",
                  {}, "200"),
                 ("refused by fault", b"CONNECT h:1 HTTP/1.0\n\n", {"proxy_status": 403}, "403")]
        for name, request, faults, code in cases:
            with self.subTest(case=name):
                self.server.faults.reset()
                self.server.set_faults(**faults)
                client, status = self.tunnel(request)
                self.assertEqual(status.split()[1], code)
                self.assertEqual(client.closed_by_server(1.0), code != "200")


class UpdateServiceTest(unittest.TestCase):
    def setUp(self):
        from tests.client import demo_store
        self.service = UpdateService(demo_store())
        self.service.start()

    def tearDown(self):
        self.service.stop()

    def post(self, xml):
        body = xml.encode()
        sock = socket.create_connection(("127.0.0.1", self.service.port), timeout=5)
        sock.sendall(b"POST /u2.php HTTP/1.0\ncontent-length: %d\ncontent-type: text/xml\nhost: h\n\n" % len(body)
                     + body)
        data = b""
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
        sock.close()
        head, _, body = data.partition(b"\r\n\r\n")
        return head.decode(), body

    def request(self, getfile, extra=""):
        return ("<?xml version='1.0'?>\n<root><platform><name>PocketPC</name><version>31</version>"
                "<language>en</language><appid>00502</appid></platform><user><subid>1001</subid><beta>0</beta>"
                "</user><getfile>%d</getfile>%s</root>" % (getfile, extra))

    def test_head_package_and_resume(self):
        head, body = self.post(self.request(0))
        self.assertIn(" 200 ", head)
        self.assertIn("Update-Script-Success: 1", head)
        self.assertEqual(len(body), 36)
        head, package = self.post(self.request(1))
        payload_length, = struct.unpack(">I", package[:4])
        payload = package[40:]
        self.assertEqual(len(payload), payload_length)
        self.assertEqual(package[4:36].decode(), md5(payload).hex())
        unpacked, = struct.unpack(">I", package[36:40])
        self.assertEqual(len(zlib.decompress(payload)), unpacked)
        self.assertIn("Content-Length: %d" % len(package), head)
        extra = "<alreadygotmd5>%s</alreadygotmd5><alreadygotbytes>10</alreadygotbytes>" % package[4:36].decode()
        head, rest = self.post(self.request(1, extra))
        self.assertIn("Update-Script-Offset: 10", head)
        self.assertEqual(rest, package[10:])

    def test_faults(self):
        def declared(head):
            return int(head.split("Content-Length: ")[1].split("\r\n")[0])
        checks = {
            "404": lambda head, body: self.assertIn(" 404 ", head),
            "no-success": lambda head, body: self.assertNotIn("Update-Script-Success", head),
            "bad-length": lambda head, body: self.assertNotEqual(declared(head), len(body)),
            "bad-md5": lambda head, body: self.assertNotEqual(body[4:36].decode(), md5(body[40:]).hex()),
            "cut": lambda head, body: self.assertLess(len(body), declared(head)),
        }
        for fault, check in checks.items():
            with self.subTest(fault=fault):
                self.service.fault = fault
                check(*self.post(self.request(1)))


if __name__ == "__main__":
    unittest.main()
