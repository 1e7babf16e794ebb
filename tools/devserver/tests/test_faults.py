import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from control import ControlServer
from faults import MALFORMED
from tests.client import DEMO, Closed, ServerTestCase, TestClient, encode
from wire import DataMap


class FaultTest(ServerTestCase, unittest.TestCase):
    def test_split_writes_still_frame(self):
        self.server.set_faults(split_writes=True)
        client = self.connect()
        client.sign_in("demo", "demo")
        self.assertEqual(client.sub_id, 1001)
        self.assertEqual(client.profile.nested("contacts").nested("1003").text("Nickname"), "Bob")

    def test_client_bytes_one_at_a_time_and_many_at_once(self):
        client = self.connect()
        client.sign_in("demo", "demo")
        client.expect("P")
        data = encode("P", [("PS", 3)]) * 3
        for i in range(len(data)):
            client.sock.sendall(data[i:i + 1])
        client.sock.sendall(data)
        for _ in range(6):
            client.expect("P")

    def test_drop_triggers_fire_once(self):
        for faults in ({"drop_on_recv": ["AUTH"]}, {"drop_on_send": ["SUB PROFILE"]},
                       {"cut_on_send": ["SUB PROFILE"]}):
            with self.subTest(faults=faults):
                self.server.set_faults(**faults)
                client = self.connect()
                with self.assertRaises(Closed):
                    client.sign_in("demo", "demo")
                self.assertEqual(self.connect().sign_in("demo", "demo").profile.int("Sub-Id"), 1001)

    def test_ghost_at_a_received_packet(self):
        self.server.set_faults(ghost_on_recv=["CONTACT DETAIL"])
        client = self.signed_in()
        client.send("CONTACT DETAIL", [("Mesg-Id", 7), ("Online-Status", 2)])
        self.assertTrue(client.closed_by_server())
        self.assertEqual(client.skipped[-1].command, "GHOSTED")
        self.assertIsNone(self.server.sessions.get(1001))

    def test_drop_at_the_nth_packet(self):
        self.server.set_faults(drop_on_recv=["P#2"])
        client = self.signed_in()
        client.send("P", [("PS", 1)])
        client.expect("P")
        client.send("P", [("PS", 2)])
        self.assertTrue(client.closed_by_server())

    def test_random_drops_are_seeded_and_limited(self):
        from faults import Faults

        def cuts(seed):
            faults = Faults()
            faults.update(drop_chance=0.3, drop_seed=seed, drop_limit=5)
            return [faults.random_drop() for _ in range(40)]

        self.assertEqual(cuts(7), cuts(7))
        self.assertNotEqual(cuts(7), cuts(8))
        self.assertEqual(sum(cuts(7)), 5)
        # Any packet of a signed-in connection may be the one.
        client = self.connect()
        client.sign_in("demo", "demo")
        client.expect("P")
        self.server.set_faults(drop_chance=1.0, drop_limit=1)
        client.send("P", [("PS", 1)])
        self.assertTrue(client.closed_by_server())
        self.assertEqual(self.server.faults.snapshot()["random_drops"], 1)
        again = self.signed_in()
        again.send("P", [("PS", 1)])
        again.expect("P")

    def test_delay(self):
        self.server.set_faults(delay_commands={"P": 0.5})
        client = self.signed_in()
        started = time.time()
        client.send("P", [("PS", client.received)])
        client.expect("P")
        self.assertGreaterEqual(time.time() - started, 0.45)

    def test_compressed_bodies(self):
        self.server.set_faults(compress=True, compress_min=100)
        client = self.connect()
        client.logon("demo")
        client.answer_enciphered(client.expect("AUTH"), "demo")
        packet = client.expect("SUB PROFILE")
        self.assertEqual(packet.get("Compression"), "1")
        inflated = zlib.decompress(packet.body)
        self.assertEqual(int(packet.get("os")), len(inflated))
        sealed = int(packet.get("RK"))
        self.assertEqual(DataMap.parse(inflated[8:len(inflated) - sealed]).int("Sub-Id"), 1001)
        self.assertIsNone(client.expect("P").get("Compression"))  # no body, nothing to deflate

    def test_sign_in_extras(self):
        self.server.set_faults(throttle=11, malformed=["no-colon", "crlf"])
        client = self.signed_in()
        throttle = client.expect("THROTTLE")
        self.assertEqual(throttle.get("Duration"), "11")
        wanted = MALFORMED["no-colon"][0] + MALFORMED["crlf"][0]
        deadline = time.time() + 5
        while len(client.buffer) < len(wanted):
            client._fill(deadline)
        self.assertEqual(client.buffer[:len(wanted)], wanted)

    def test_unanswered_requests(self):
        self.server.set_faults(no_ping_answer=True, hold_stored=True)
        client = self.connect()
        profile = client.sign_in("demo", "demo")
        client.expect("P")
        client.send("P", [("PS", client.received)])
        request = client.new_id()
        client.send("MESG STORED", [("Count", 0), ("From-Private", profile.get("Last-Online")), ("Mesg-Id", request)])
        self.assertEqual(client.expect("RESPONSE", mesg_id=request).code(), 0)
        with self.assertRaises(TimeoutError):
            while True:
                packet = client.recv(1.0)
                self.assertNotEqual(packet.command, "P")
                self.assertNotEqual((packet.command, packet.get("Mesg-Id")), ("RESPONSE", str(request)))

    def test_silent_after_sign_in(self):
        self.server.set_faults(silent=True)
        client = self.signed_in()
        self.server.inject_message("bob", to="demo", text="never shown")
        client.send("P", [("PS", client.received)])
        with self.assertRaises(TimeoutError):
            client.recv(1.0)
        self.assertEqual([m.body for m in self.server.store.stored if m.to == 1001][-1], b"never shown")

    def test_piece_code(self):
        self.server.set_faults(piece_code=13)
        client = self.signed_in()
        client.send("MESG", [("Mesg-Id", 50), ("Mesg-Target", 0), ("Target-Id", 1003), ("Last", 1)], b"x")
        self.assertEqual(client.expect("RESPONSE", mesg_id=50).code(), 13)

    def test_ghost_and_logon_failed_on_demand(self):
        client = self.signed_in()
        self.assertTrue(self.server.ghost("demo"))
        self.assertTrue(client.closed_by_server())
        self.assertEqual(client.skipped[-1].command, "GHOSTED")
        client = self.signed_in()
        self.assertTrue(self.server.logon_failed_now("demo", "Disconnected.", 1))
        self.assertTrue(client.closed_by_server())
        self.assertEqual((client.skipped[-1].get("reason"), client.skipped[-1].get("retry")), ("Disconnected.", "1"))


class PortTest(unittest.TestCase):
    def test_dead_port_and_rotation(self):
        from server import DevServer
        from tests.client import demo_store
        server = DevServer(demo_store(), ports=[0, 0], dead_ports=[0])
        ports = server.start()
        try:
            self.assertEqual(len(set(ports)), 2)
            dead = socket.create_connection(("127.0.0.1", server.dead_ports[0]), timeout=5)
            self.assertEqual(dead.recv(10), b"")
            dead.close()
            for port in ports:
                client = TestClient(port)
                self.assertEqual(client.sign_in("demo", "demo").profile.int("Sub-Id"), 1001)
                client.close()
        finally:
            server.stop()


class ControlTest(ServerTestCase, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.control = ControlServer(self.server)
        self.control.start()
        self.sock = socket.create_connection(("127.0.0.1", self.control.port), timeout=10)
        self.stream = self.sock.makefile("rwb")

    def tearDown(self):
        self.stream.close()
        self.sock.close()
        self.control.stop()
        super().tearDown()

    def call(self, **request):
        self.stream.write(json.dumps(request).encode() + b"\n")
        self.stream.flush()
        return json.loads(self.stream.readline())

    def test_round_trip(self):
        client = self.signed_in()
        self.assertTrue(self.call(cmd="online", user="demo")["online"])
        answer = self.call(cmd="inject_message", **{"from": "bob", "to": "demo", "text": "via control"})
        self.assertTrue(answer["ok"])
        self.assertEqual(client.expect("MESG").body, b"via control")
        client.send("CONTACT DETAIL", [("Mesg-Id", 9), ("Online-Status", 2)])
        seen = self.call(cmd="wait", command="CONTACT DETAIL", user="demo", timeout=5)
        self.assertEqual(seen["packet"]["headers"]["online-status"], "2")
        pushed = self.call(cmd="push", user="demo", command="GROUP ADMIN",
                           headers={"Group-ID": "5001", "Target-ID": "1003", "Source-ID": "1001", "Action": "8"})
        self.assertTrue(pushed["delivered"])
        self.assertEqual(client.expect("GROUP ADMIN").get("Action"), "8")
        update = self.call(cmd="push", user="demo", command="GROUP UPDATE",
                           map={"Group-Id": "5001", "Name": "Renamed room"})
        self.assertTrue(update["delivered"])
        self.assertEqual(client.expect("GROUP UPDATE").map().text("Name"), "Renamed room")
        self.assertTrue(self.call(cmd="profile", user="demo", map={"blocked": {"1003": "1"}})["delivered"])
        self.assertEqual(client.expect("SUB PROFILE").map().nested("blocked").text("1003"), "1")
        raw = self.call(cmd="push_raw", user="demo", data_b64=base64.b64encode(b"NOOP\n\n").decode())
        self.assertTrue(raw["delivered"])
        self.assertEqual(client.expect("NOOP").body, b"")

    def test_faults_and_errors(self):
        self.assertEqual(self.call(cmd="faults", piece_code=2)["faults"]["piece_code"], 2)
        self.assertFalse(self.call(cmd="faults", no_such_fault=1)["ok"])
        self.assertFalse(self.call(cmd="frobnicate")["ok"])
        self.assertFalse(self.call(cmd="wait", command="P", timeout=0.2)["ok"])
        self.assertEqual(self.call(cmd="reset_faults")["ok"], True)
        self.assertEqual(self.server.faults.piece_code, 4)


class CommandLineTest(unittest.TestCase):
    def test_start_sign_in_save_and_stop(self):
        folder = tempfile.mkdtemp()
        try:
            data = os.path.join(folder, "demo.json")
            shutil.copy(DEMO, data)
            shutil.copytree(os.path.join(os.path.dirname(DEMO), "avatars"), os.path.join(folder, "avatars"))
            script = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "devserver.py")
            proc = subprocess.Popen([sys.executable, script, "--data", data, "--port", "0", "--control-port", "0",
                                     "--save", "--throttle", "11"], stdout=subprocess.PIPE, stdin=subprocess.PIPE,
                                    text=True)
            lines = []
            while not lines or lines[-1] != "ready":
                lines.append(proc.stdout.readline().strip())
                self.assertTrue(lines[-1], "the server ended early")
            self.assertRegex(lines[0], r"^listening on 127\.0\.0\.1:\d+$")
            self.assertRegex(lines[1], r"^control on 127\.0\.0\.1:\d+$")
            client = TestClient(int(lines[0].rsplit(":", 1)[1]))
            client.sign_in("demo", "demo")
            self.assertEqual(client.expect("THROTTLE").get("Duration"), "11")
            client.send("CONTACT DETAIL", [("Mesg-Id", 5), ("Status", "saved status")])
            client.send("BYE", [("PS", client.received)])
            self.assertTrue(client.closed_by_server())
            client.close()
            proc.stdin.write("stop\n")
            proc.stdin.flush()
            self.assertEqual(proc.wait(timeout=10), 0)
            proc.stdin.close()
            proc.stdout.close()
            with open(data) as f:
                saved = json.load(f)
            demo = [a for a in saved["accounts"] if a["name"] == "demo"][0]
            self.assertEqual(demo["status"], "saved status")
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
