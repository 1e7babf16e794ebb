import os
import unittest

from server import DevServer
from store import Store
from tests.client import ServerTestCase, TestClient

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")


class ProfileTest(ServerTestCase, unittest.TestCase):
    def test_sign_in_profile_carries_groups_with_rights(self):
        client = self.signed_in()
        room = client.profile.nested("group_sub").nested("5001")
        self.assertEqual(room.text("name"), "Test room")
        members = {key: room.nested(key).int("capabilities") for key in room.keys() if key.isdigit()}
        self.assertEqual(members, {"1001": 1, "1002": 0, "1003": 0, "1004": 2})
        # member keys come before the letter keys in the encoding
        keys = list(room.keys())
        self.assertEqual(keys[:4], sorted(members))
        rights = client.profile.nested("user_acl")
        self.assertEqual(rights.nested("loc").text("a"), "6")

    def test_contact_sections_follow_their_owners_rights(self):
        client = self.signed_in()
        alice = client.profile.nested("contacts").nested("1002").nested("user_data")
        # alice lets contacts and group members see "loc"; "ext" is open to everyone
        self.assertIn("loc", alice)
        self.assertIn("ext", alice)
        self.server.store.accounts[1002].user_acl.set_path("loc.a", b"0")
        again = self.signed_in()
        alice = again.profile.nested("contacts").nested("1002").nested("user_data")
        self.assertNotIn("loc", alice)

    def test_changes_while_online_are_pushed(self):
        client = self.signed_in()
        self.server.set_presence("alice", 2)
        update = client.expect("SUB PROFILE").map()
        self.assertEqual(update.nested("contacts").nested("1002").text("Online-Status"), "2")
        self.assertTrue(self.server.push_profile(1001, {"contacts": {"1003": {"Status": "Back"}}}))
        update = client.expect("SUB PROFILE").map()
        self.assertEqual(update.nested("contacts").nested("1003").text("Status"), "Back")

    def test_a_sign_in_is_told_to_the_online_watchers_only(self):
        # carol lists demo, echo shares a group with alice (and lists only demo), dora does neither.
        cases = [("demo", {"carol": True, "dora": False}), ("alice", {"echo": True, "dora": False})]
        for user, watchers in cases:
            with self.subTest(user=user):
                clients = {name: self.signed_in(name) for name in watchers}
                uid = str(self.signed_in(user).sub_id)
                for name, told in watchers.items():
                    client = clients[name]
                    # A ping's answer comes after anything queued for the client before it.
                    client.send("P")
                    client.expect("P")
                    updates = [p for p in client.skipped if p.command == "SUB PROFILE"
                               and uid in p.map().nested("contacts")]
                    self.assertEqual(bool(updates), told, name)
                    client.close()

    def test_prepared_profile_is_sent_as_made_with_a_fresh_resume_key_each_sign_in(self):
        self.server.prepare_profile("demo")
        self.server.store.accounts[1002].status = "Changed after preparing"
        first, second = self.signed_in(), self.signed_in()
        for client in (first, second):
            alice = client.profile.nested("contacts").nested("1002")
            self.assertNotEqual(alice.text("Status"), "Changed after preparing")
            self.assertEqual(client.profile.int("Sub-Id"), 1001)
        self.assertEqual(first.profile, second.profile)
        self.assertTrue(first.resume_key and second.resume_key)
        self.assertNotEqual(first.resume_key, second.resume_key)
        with self.assertRaises(ValueError):
            self.server.prepare_profile("nobody")


class GeneratedRosterTest(unittest.TestCase):
    def test_large_roster_from_the_data_file(self):
        server = DevServer(Store.load(os.path.join(DATA, "roster.json")))
        port = server.start()[0]
        client = TestClient(port, timeout=60)
        try:
            client.sign_in("bench", "bench")
            contacts = client.profile.nested("contacts")
            groups = client.profile.nested("group_sub")
            self.assertEqual(len(contacts), 10001)  # the own entry too
            self.assertEqual(len(groups), 200)
            first = groups.nested("110000")
            members = [key for key in first.keys() if key.isdigit()]
            self.assertEqual(len(members), 51)
            self.assertEqual(first.nested("1001").int("capabilities"), 1)
            self.assertEqual(first.nested("100004").int("capabilities"), 2)
            # every seventh contact still waits for the other side
            self.assertEqual(contacts.nested("100006").text("state"), "1")
            self.assertNotIn("state", contacts.nested("100005"))
            self.assertEqual(contacts.nested("100001").text("Online-Status"), "1")
        finally:
            client.close()
            server.stop()


if __name__ == "__main__":
    unittest.main()
