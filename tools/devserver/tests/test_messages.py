import hashlib
import time
import unittest

from tests.client import Closed, ServerTestCase


def send_pieces(client, target, body, group=False, piece=512, content_type="text/plain"):
    """Sends a complete message the way the client cuts it; returns the pieces' Mesg-Ids."""
    first = client.new_id()
    ids = []
    chunks = [body[i:i + piece] for i in range(0, len(body), piece)] or [b""]
    for index, chunk in enumerate(chunks):
        mesg_id = first if index == 0 else client.new_id()
        headers = [("Mesg-Id", mesg_id), ("Content-Type", content_type),
                   ("Mesg-Target", 1 if group else 0), ("Target-Id", target)]
        if index:
            headers.append(("Correlation-Id", first))
        elif len(chunks) > 1:
            headers.append(("Total-Length", len(body)))
        if index == len(chunks) - 1:
            headers.append(("Last", 1))
        client.send("MESG", headers, chunk)
        ids.append(str(mesg_id))
    return ids


def codes(client, ids):
    """The codes of the RESPONSEs to these ids, in order of the ids."""
    seen = {}
    while len(seen) < len(ids):
        packet = client.expect("RESPONSE")
        if packet.get("Mesg-Id") in ids:
            seen[packet.get("Mesg-Id")] = packet.code()
    return [seen[i] for i in ids]


def collect(client, count):
    """The next message of count pieces, checking how the pieces hang together."""
    first = client.expect("MESG")
    pieces = [first]
    while not pieces[-1].get("Last"):
        piece = client.expect("MESG")
        assert piece.get("Correlation-Id") == first.get("Mesg-Id"), piece
        pieces.append(piece)
    assert len(pieces) == count, pieces
    return first, b"".join(p.body for p in pieces), pieces


class MessageTest(ServerTestCase, unittest.TestCase):
    def test_pieces_are_confirmed_and_reassembled(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        body = bytes(i % 200 + 32 for i in range(1200))
        ids = send_pieces(demo, 1003, body)
        self.assertEqual(codes(demo, ids), [4, 4, 4])
        first, joined, pieces = collect(bob, 3)
        self.assertEqual(joined, body)
        self.assertEqual([len(p.body) for p in pieces], [512, 512, 176])
        self.assertEqual(first.get("Source-Id"), "1001")
        self.assertEqual(first.get("Total-Length"), "1200")
        self.assertIsNone(first.get("Target-Id"))
        self.assertEqual(first.get("name"), "Demo User")
        self.assertRegex(first.get("Timestamp"), r"^\d+\.\d{6}$")
        self.assertEqual(len({p.get("Mesg-Id") for p in pieces}), 3)

    def test_digests_and_piece_summary_describe_what_a_user_sent(self):
        demo = self.signed_in()
        body = bytes(i % 200 + 32 for i in range(1200))
        codes(demo, send_pieces(demo, 1003, body))
        codes(demo, send_pieces(demo, 1003, b"short"))
        self.assertEqual(self.server.piece_summary("demo"), "512,first,total=1200;512;176,last;5,first,last")
        digests = dict(item.split("=") for item in self.server.message_digests("demo", to="bob").split(";"))
        self.assertEqual(digests, {hashlib.md5(body).hexdigest(): "1", hashlib.md5(b"short").hexdigest(): "1"})
        self.assertEqual(self.server.message_bodies("demo", to="bob"), body.hex() + ";" + b"short".hex())

    def test_echo_bot_answers(self):
        demo = self.signed_in()
        ids = send_pieces(demo, 1004, b"ping")
        self.assertEqual(codes(demo, ids), [4])
        first, body, _ = collect(demo, 1)
        self.assertEqual((first.get("Source-Id"), body), ("1004", b"ping"))

    def test_group_message_reaches_the_others_only(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        self.assertEqual(codes(demo, send_pieces(demo, 5001, b"hello room", group=True)), [4])
        first, body, _ = collect(bob, 1)
        self.assertEqual((first.get("Target-Id"), first.get("Source-Id"), body), ("5001", "1001", b"hello room"))
        time.sleep(0.2)
        self.assertEqual(self.server.sent(user="demo", command="MESG"), [])

    def test_message_to_self(self):
        demo = self.signed_in()
        send_pieces(demo, 1001, b"note\x00")
        first, body, _ = collect(demo, 1)
        self.assertEqual((first.get("Source-Id"), first.get("Target-Id"), body), ("1001", None, b"note\x00"))

    def test_refusals(self):
        bob = self.signed_in("bob")
        block = bob.new_id()
        bob.send("IGNORE", [("Mesg-Id", block), ("Target-Id", 1001), ("Private", "T")])
        self.assertEqual(codes(bob, [str(block)]), [0])
        demo = self.signed_in()
        cases = [("unknown contact", 4242, False, 2), ("blocked by the peer", 1003, False, 13),
                 ("unknown group", 4242, True, 2), ("group without the user", 5002, True, 2)]
        for name, target, group, code in cases:
            with self.subTest(case=name):
                ids = send_pieces(demo, target, b"x" * 600, group=group)
                self.assertEqual(codes(demo, ids), [code, code])
        time.sleep(0.2)
        self.assertEqual(self.server.sent(user="bob", command="MESG"), [])

    def test_a_piece_sent_again_is_answered_again_but_delivered_once(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        headers = [("Mesg-Id", 40000), ("Content-Type", "text/plain"), ("Mesg-Target", 0),
                   ("Target-Id", 1003), ("Last", 1)]
        demo.send("MESG", headers, b"once")
        demo.send("MESG", headers, b"once")
        self.assertEqual(codes(demo, ["40000"]), [4])
        self.assertEqual(demo.expect("RESPONSE").code(), 4)
        collect(bob, 1)
        time.sleep(0.2)
        self.assertEqual(len(self.server.sent(user="bob", command="MESG")), 1)

    def test_offline_user_gets_messages_at_sign_in(self):
        self.server.inject_message("demo", to="bob", text="while you were away")
        bob = self.connect()
        profile = bob.sign_in("bob", "bob")
        self.assertFalse(self.server.stored_delivered("bob"))
        self.assertEqual(self.server.stored_waiting("bob"), 1)
        last_online = profile.get("Last-Online")
        self.assertIsNotNone(last_online)
        request = bob.new_id()
        bob.send("MESG STORED", [("Count", 0), ("Include-self", "0"), ("From-Private", last_online),
                                 ("Mesg-Id", request)])
        self.assertEqual(bob.expect("RESPONSE", mesg_id=request).code(), 0)
        first, body, _ = collect(bob, 1)
        self.assertEqual(body, b"while you were away")
        self.assertEqual(bob.expect("RESPONSE", mesg_id=request).code(), 8)
        self.assertTrue(self.server.stored_delivered("bob"))
        self.assertEqual(self.server.stored_waiting("bob"), 0)
        # Counted as received: the message is gone from the server for good.
        bob.send("P", [("PS", 100)])
        bob.expect("P")
        again = self.connect()
        self.assertIsNone(again.sign_in("bob", "bob").get("Last-Online"))

    def test_a_message_not_counted_before_the_session_ends_comes_back_with_its_id(self):
        bob = self.signed_in("bob")
        mesg_id = self.server.inject_message("demo", to="bob", text="did you get this?")
        first, _, _ = collect(bob, 1)
        self.assertEqual(first.get("Mesg-Id"), str(mesg_id))
        bob.close()
        # A fresh sign-in (no resume) ends the old session: what the client never counted is kept.
        again = self.connect()
        profile = again.sign_in("bob", "bob")
        self.assertIsNotNone(profile.get("Last-Online"))
        self.assertEqual(self.server.stored_waiting("bob"), 1, "kept by the time the new session is signed in")
        request = again.new_id()
        again.send("MESG STORED", [("Count", 0), ("Include-self", "0"),
                                   ("From-Private", profile.get("Last-Online")), ("Mesg-Id", request)])
        first, body, _ = collect(again, 1)
        self.assertEqual((first.get("Mesg-Id"), body), (str(mesg_id), b"did you get this?"))

    def test_a_message_counted_by_a_ping_is_not_kept(self):
        bob = self.signed_in("bob")
        self.server.inject_message("demo", to="bob", text="seen")
        collect(bob, 1)
        sent = self.server.sessions[1003].sent
        bob.send("P", [("PS", sent)])
        bob.expect("P")
        bob.close()
        again = self.connect()
        self.assertIsNone(again.sign_in("bob", "bob").get("Last-Online"))

    def test_history_newest_first(self):
        demo = self.signed_in()
        for count, expected, final in ((3, [b"Fine, thanks", b"How are you?", b"Hi Demo"], 1),
                                       (20, [b"Fine, thanks", b"How are you?", b"Hi Demo", b"Hi Alice"], 8)):
            with self.subTest(count=count):
                request = demo.new_id()
                demo.send("MESG HIST", [("From-Private", "%d.0" % time.time()), ("Source-Id", 1002),
                                        ("Count", -count), ("Mesg-Id", request)])
                self.assertEqual(demo.expect("RESPONSE", mesg_id=request).code(), 0)
                bodies = []
                while True:
                    packet = demo.recv()
                    if packet.command == "RESPONSE" and packet.get("Mesg-Id") == str(request):
                        break
                    self.assertEqual(packet.command, "MESG")
                    self.assertIsNotNone(packet.get("Hist"))
                    bodies.append(packet.body)
                self.assertEqual(bodies, expected)
                self.assertEqual(packet.code(), final)

    def test_group_history_before_a_time(self):
        demo = self.signed_in()
        request = demo.new_id()
        demo.send("MESG HIST", [("From-Group", "1765400110.0"), ("Source-Id", 5001), ("Count", -20),
                                ("Mesg-Id", request)])
        demo.expect("RESPONSE", mesg_id=request)
        packet = demo.expect("MESG")
        self.assertEqual((packet.body, packet.get("Target-Id"), packet.get("Source-Id")),
                         (b"Anyone here?", "5001", "1003"))
        self.assertEqual(demo.expect("RESPONSE", mesg_id=request).code(), 8)

    def test_injected_message_in_small_pieces(self):
        demo = self.signed_in()
        self.server.inject_message("alice", to="demo", body=b"0123456789" * 10, piece_size=30,
                                   content_type="audio/x-speex")
        first, body, pieces = collect(demo, 4)
        self.assertEqual((body, first.get("Content-Type")), (b"0123456789" * 10, "audio/x-speex"))
        # later pieces name their sender too: the client matches them by sender and first id
        self.assertEqual({p.get("Source-Id") for p in pieces}, {"1002"})
        self.server.inject_message("bob", to="demo", body=b"\xff\xd8jpeg", content_type="image/jpeg",
                                   caption="a picture", advert_url="http://ads.example/1")
        first, _, _ = collect(demo, 1)
        self.assertEqual((first.get("Caption"), first.get("Advert-URL")), ("a picture", "http://ads.example/1"))


class Growing:
    """A message sent the way the client sends a recording: a piece at a time as it grows, with
    neither "Total-Length" nor "Last" until its last piece."""

    def __init__(self, client, target, group=False):
        self.client = client
        self.first = client.new_id()
        self.target = (("Mesg-Target", 1 if group else 0), ("Target-Id", target))
        self.ids = []

    def piece(self, body, last=False):
        mesg_id = self.first if not self.ids else self.client.new_id()
        headers = [("Mesg-Id", mesg_id)]
        if self.ids:
            headers.append(("Correlation-Id", self.first))
        else:
            headers += [("Content-Type", "audio/x-speex")] + list(self.target)
        if last:
            headers.append(("Last", 1))
        self.client.send("MESG", headers, body)
        self.ids.append(str(mesg_id))
        self.client.expect("RESPONSE", mesg_id=mesg_id)


def nothing_more(client, command="MESG", wait=0.3):
    """No packet of that command comes within the wait."""
    try:
        client.expect(command, timeout=wait)
    except TimeoutError:
        return True
    return False


class StreamTest(ServerTestCase, unittest.TestCase):
    """A message of several pieces goes on to the recipients as its pieces come in."""

    def setUp(self):
        super().setUp()
        self.server.store.stored = []

    def test_pieces_reach_the_recipient_as_they_come_and_an_uncounted_stream_comes_back_whole(self):
        for name, target, group in (("private", 1003, False), ("group", 5001, True)):
            with self.subTest(case=name):
                bob = self.signed_in("bob")
                demo = self.signed_in()
                clip = Growing(demo, target, group)
                clip.piece(b"one ")
                first = bob.expect("MESG")
                self.assertEqual((first.body, first.get("Source-Id"), first.get("Content-Type")),
                                 (b"one ", "1001", "audio/x-speex"))
                self.assertEqual(first.get("Target-Id"), "5001" if group else None)
                self.assertIsNone(first.get("Last"))
                self.assertIsNone(first.get("Total-Length"))  # unknown while it grows
                clip.piece(b"two ")
                second = bob.expect("MESG")
                self.assertEqual((second.body, second.get("Correlation-Id"), second.get("Last")),
                                 (b"two ", first.get("Mesg-Id"), None))
                clip.piece(b"three", last=True)
                last = bob.expect("MESG")
                self.assertEqual((last.body, last.get("Correlation-Id"), last.get("Last")),
                                 (b"three", first.get("Mesg-Id"), "1"))
                self.assertEqual(self.server.store.history[-1].body, b"one two three")
                self.assertTrue(nothing_more(demo), "the sender gets no copy")
                # Never counted by bob: his next session gets it whole, under the same id.
                bob.close()
                again = self.connect()
                profile = again.sign_in("bob", "bob")
                request = again.new_id()
                again.send("MESG STORED", [("Count", 0), ("Include-self", "0"),
                                           ("From-Private", profile.get("Last-Online")), ("Mesg-Id", request)])
                whole, body, _ = collect(again, 1)
                self.assertEqual((whole.get("Mesg-Id"), body), (first.get("Mesg-Id"), b"one two three"))
                again.send("P", [("PS", 100)])
                again.expect("P")
                again.close()
                demo.close()

    def test_a_recipient_that_signs_in_mid_stream_gets_the_message_whole_when_complete(self):
        demo = self.signed_in()
        clip = Growing(demo, 1003)
        clip.piece(b"a" * 300)
        bob = self.signed_in("bob")
        clip.piece(b"b" * 300)
        self.assertTrue(nothing_more(bob))
        clip.piece(b"c" * 10, last=True)
        first, body, _ = collect(bob, 2)
        self.assertEqual((body, first.get("Total-Length")), (b"a" * 300 + b"b" * 300 + b"c" * 10, "610"))

    def test_a_recipient_resumed_mid_stream_gets_the_pieces_sent_while_it_was_down(self):
        demo = self.signed_in()
        bob = self.signed_in("bob")
        clip = Growing(demo, 1003)
        clip.piece(b"before ")
        first = bob.expect("MESG")
        key, received = bob.resume_key, bob.received
        bob.close()
        self.assertTrue(self.server.wait_until(lambda: not self.server.online("bob"), 5))
        clip.piece(b"while down ")
        bob = self.connect()
        bob.resume("bob", 1003, key, received)
        missed = bob.expect("MESG")
        self.assertEqual((missed.body, missed.get("Correlation-Id")), (b"while down ", first.get("Mesg-Id")))
        bob.expect("P")
        clip.piece(b"after", last=True)
        last = bob.expect("MESG")
        self.assertEqual((last.body, last.get("Last")), (b"after", "1"))
        self.assertTrue(nothing_more(bob), "nothing of it comes twice")

    def test_a_recipient_signed_in_afresh_mid_stream_gets_the_message_whole_with_its_id(self):
        demo = self.signed_in()
        bob = self.signed_in("bob")
        clip = Growing(demo, 1003)
        clip.piece(b"x" * 100)
        first = bob.expect("MESG")
        bob.close()
        bob = self.signed_in("bob")
        clip.piece(b"y" * 100)
        self.assertTrue(nothing_more(bob))
        clip.piece(b"z", last=True)
        whole, body, _ = collect(bob, 1)
        self.assertEqual((whole.get("Mesg-Id"), body), (first.get("Mesg-Id"), b"x" * 100 + b"y" * 100 + b"z"))

    def test_a_sender_whose_session_ends_mid_stream_is_seen_offline_and_the_stream_stops(self):
        bob = self.signed_in("bob")
        demo = self.signed_in()
        clip = Growing(demo, 1003)
        clip.piece(b"cut short")
        bob.expect("MESG")
        demo.close()
        demo = self.signed_in()  # a fresh session: the old one's message will never finish
        notices = []
        while len(notices) < 2:
            notices.append(bob.expect("SUB PROFILE").map().get_path("contacts.1001.Online-Status"))
        self.assertEqual(notices, [b"0", b"1"])
        Growing(demo, 1003).piece(b"new", last=True)
        self.assertEqual(bob.expect("MESG").body, b"new")
        self.assertEqual([m.body for m in self.server.store.history if m.sender == 1001][-1:], [b"new"])


if __name__ == "__main__":
    unittest.main()
