import time
import unittest

from tests.client import Closed, ServerTestCase


class SignInTest(ServerTestCase, unittest.TestCase):
    def test_enciphered_sign_in(self):
        client = self.connect()
        client.logon("demo")
        challenge = client.expect("AUTH")
        self.assertEqual(challenge.get("Encryption-Type"), "1")
        self.assertEqual(len(challenge.body), 24)
        client.answer_enciphered(challenge, "demo", presence=2)
        profile = client.read_profile()
        # the resume key comes enciphered with the session key under the packet's own IV
        self.assertEqual(profile.get("IV"), "8")
        self.assertEqual(int(profile.get("RK")), len(client.resume_key))
        self.assertRegex(client.resume_key.decode("ascii"), r"^[0-9a-f]{32}$")
        self.assertEqual(client.sub_id, 1001)
        self.assertRegex(profile.get("Timestamp"), r"^\d+\.\d{6}$")
        self.assertIsNotNone(profile.get("Last-Online"))  # the demo keeps messages for the user
        contacts = client.profile.nested("contacts")
        self.assertEqual(contacts.nested("1002").text("Username"), "alice")
        self.assertEqual(contacts.nested("1002").text("contact"), "1")
        self.assertIn("5001", client.profile.nested("group_sub"))
        self.assertEqual(client.profile.nested("CONTACT_ADD").nested("1005").text("Name"), "carol")
        self.assertEqual(client.expect("P").command, "P")
        self.assertTrue(self.server.wait_until(lambda: self.server.online("demo"), 5))
        self.assertEqual(self.server.store.accounts[1001].presence, 2)

    def test_plain_sign_in(self):
        self.server.set_faults(plain_auth=True)
        client = self.connect()
        profile = client.sign_in("demo", "demo")
        self.assertIsNone(profile.get("IV"))
        self.assertTrue(client.resume_key)  # the key travels as header text
        self.assertEqual(client.sub_id, 1001)

    def test_refusals(self):
        cases = [
            ("wrong password", {}, "demo", "wrong", "Login incorrect", "0"),
            ("unknown user", {}, "nobody", "x", "Login incorrect", "0"),
            ("plain wrong password", {"plain_auth": True}, "demo", "wrong", "Login incorrect", "0"),
            ("plain empty password", {"plain_auth": True}, "demo", "", "Login incorrect", "0"),
            ("refused by fault", {"refuse_auth": "Logon temporarily suspended", "auth_retry": 1},
             "demo", "demo", "Logon temporarily suspended", "1"),
        ]
        for name, faults, user, password, reason, retry in cases:
            with self.subTest(case=name):
                self.server.faults.reset()
                self.server.set_faults(**faults)
                client = self.connect()
                with self.assertRaises(Closed):
                    client.sign_in(user, password)
                failed = [p for p in client.skipped if p.command == "LOGON FAILED"]
                self.assertEqual(len(failed), 1)
                self.assertEqual(failed[0].get("reason"), reason)
                self.assertEqual(failed[0].get("retry"), retry)
                self.assertFalse(self.server.online("demo"))

    def test_second_sign_in_ghosts_the_first(self):
        first = self.signed_in()
        second = self.signed_in()
        self.assertTrue(first.closed_by_server())
        self.assertIn("GHOSTED", [p.command for p in first.skipped])
        self.assertTrue(self.server.online("demo"))
        second.send("P", [("PS", second.received)])
        second.expect("P")

    def test_ping_is_answered(self):
        client = self.signed_in()
        for _ in range(3):
            client.send("P", [("PS", client.received), ("I", 30)])
            self.assertEqual(client.expect("P").body, b"")

    def test_bye_ends_the_session(self):
        client = self.signed_in()
        watcher = self.signed_in("bob")
        client.send("BYE", [("PS", client.received)])
        self.assertTrue(client.closed_by_server())
        entry = watcher.expect("SUB PROFILE").map().nested("contacts").nested("1001")
        self.assertEqual(entry.text("Online-Status"), "0")
        self.assertIsNone(self.server.sessions.get(1001))


class ResumeTest(ServerTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.server.store.stored = []  # the demo's waiting messages would follow every resume

    def drop_signed_in(self):
        client = self.signed_in()
        key, received = client.resume_key, client.received
        client.close()
        self.assertTrue(self.server.wait_until(lambda: not self.server.online("demo"), 5))
        return key, received

    def test_resume(self):
        key, received = self.drop_signed_in()
        client = self.connect()
        challenge = client.resume("demo", 1001, key, received)
        self.assertIsNone(challenge.get("Encryption-Type"))
        self.assertNotIn(b"\x00", challenge.body)
        done = client.expect("SUB PROFILE")
        self.assertEqual(done.body, b"")
        client.expect("P")
        self.assertTrue(self.server.online("demo"))
        # the resumed session goes on counting where the old one stopped
        self.assertEqual(self.server.sessions[1001].sent, client.received)

    def test_resume_replays_what_was_lost(self):
        client = self.signed_in()
        key = client.resume_key
        self.server.set_faults(cut_on_send=["MESG"])
        self.server.inject_message("bob", to="demo", text="lost in the cut")
        with self.assertRaises(Closed):
            client.expect("MESG", timeout=5)
        received = client.received
        client = self.connect()
        client.resume("demo", 1001, key, received)
        replayed = client.expect("MESG")
        self.assertEqual(replayed.body, b"lost in the cut")
        self.assertEqual(client.expect("SUB PROFILE").body, b"")
        client.expect("P")
        self.assertEqual(self.server.sessions[1001].sent, client.received)

    def test_messages_kept_while_down_follow_the_resume(self):
        key, received = self.drop_signed_in()
        self.server.inject_message("bob", to="demo", text="sent while you were away")
        client = self.connect()
        client.resume("demo", 1001, key, received)
        self.assertEqual(client.expect("SUB PROFILE").body, b"")
        self.assertEqual(client.expect("MESG").body, b"sent while you were away")
        self.assertEqual([m for m in self.server.store.stored if m.to == 1001], [])

    def test_wrong_resume_answer(self):
        key, received = self.drop_signed_in()
        client = self.connect()
        with self.assertRaises(Closed):
            client.resume("demo", 1001, b"not the key", received)
            client.expect("SUB PROFILE")
        failed = [p for p in client.skipped if p.command == "LOGON FAILED"]
        self.assertIn("Unable to resume session", failed[0].get("reason"))
        # the session is gone: the next attempt is challenged afresh
        client = self.connect()
        self.assertEqual(client.resume("demo", 1001, key, received).get("Encryption-Type"), "1")

    def test_refused_resume(self):
        for mode, expected in (("fresh", "AUTH"), ("fail", "LOGON FAILED")):
            with self.subTest(mode=mode):
                self.server.faults.reset()
                key, received = self.drop_signed_in()
                self.server.set_faults(refuse_resume=mode)
                client = self.connect()
                client.logon("demo", 1001)
                packet = client.recv()
                self.assertEqual(packet.command, expected)
                if expected == "AUTH":
                    self.assertEqual(packet.get("Encryption-Type"), "1")
                else:
                    self.assertIn("Unable to resume session", packet.get("reason"))


class ResumeWindowTest(ServerTestCase, unittest.TestCase):
    resume_window = 0.5

    def test_session_expires(self):
        watcher = self.signed_in("bob")
        client = self.signed_in()
        key, received = client.resume_key, client.received
        client.close()
        deadline = time.time() + 5
        while True:
            entry = watcher.expect("SUB PROFILE", timeout=max(0.1, deadline - time.time())).map()
            if entry.nested("contacts").nested("1001").text("Online-Status") == "0":
                break
        client = self.connect()
        self.assertEqual(client.resume("demo", 1001, key, received).get("Encryption-Type"), "1")


if __name__ == "__main__":
    unittest.main()
