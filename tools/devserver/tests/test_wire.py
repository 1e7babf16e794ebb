import random
import unittest

from wire import DataMap, DataMapError, FramingError, Packet, PacketReader

STREAM = (b"LOGON\nClient-ID: WM00\nOperator: PC_CLIENT\nname: demo\n\n"
          b"MESG\r\nMesg-Id: 7\r\nCONTENT-LENGTH: 6\r\n\r\nab\ncd\x00"
          b"SUB PROFILE UPDATE\nContent-Length: 6\nMesg-Id: 8\n\na\x00\x00\x02xy"
          b"P\nps:3\n\n")


def summary(packets):
    return [(p.command, sorted(p.header_dict().items()), p.body) for p in packets]


class FramingTest(unittest.TestCase):
    def expected(self):
        return summary(PacketReader().feed(STREAM))

    def test_whole_stream(self):
        self.assertEqual(self.expected(), [
            ("LOGON", [("client-id", "WM00"), ("name", "demo"), ("operator", "PC_CLIENT")], b""),
            ("MESG", [("content-length", "6"), ("mesg-id", "7")], b"ab\ncd\x00"),
            ("SUB PROFILE UPDATE", [("content-length", "6"), ("mesg-id", "8")], b"a\x00\x00\x02xy"),
            ("P", [("ps", "3")], b""),
        ])

    def test_any_split_gives_the_same_packets(self):
        splits = {"byte by byte": [1] * len(STREAM)}
        rng = random.Random(7)
        for n in range(20):
            sizes = []
            while sum(sizes) < len(STREAM):
                sizes.append(rng.randint(1, 12))
            splits["random %d" % n] = sizes
        for name, sizes in splits.items():
            with self.subTest(split=name):
                reader, packets, offset = PacketReader(), [], 0
                for size in sizes:
                    packets += reader.feed(STREAM[offset:offset + size])
                    offset += size
                self.assertEqual(summary(packets), self.expected())
                self.assertEqual(reader.pending(), 0)

    def test_header_rules(self):
        cases = [
            (b"X\nA:1\n\n", "1"),              # no space after the colon
            (b"X\nA:  1\n\n", " 1"),           # only one space is skipped
            (b"X\nA: b: c\n\n", "b: c"),       # split at the first colon
            (b"X\nA: 1\na: 2\n\n", "2"),       # a repeated name replaces the value
        ]
        for data, value in cases:
            with self.subTest(data=data):
                packet, = PacketReader().feed(data)
                self.assertEqual(packet.get("a"), value)

    def test_incomplete_body_waits(self):
        reader = PacketReader()
        self.assertEqual(reader.feed(b"X\nContent-Length: 4\n\nab"), [])
        packet, = reader.feed(b"cdY")
        self.assertEqual(packet.body, b"abcd")

    def test_unacceptable_lengths(self):
        for length in (b"-5", b"99999999999"):
            with self.subTest(length=length):
                with self.assertRaises(FramingError):
                    PacketReader(max_body=1 << 20).feed(b"X\nContent-Length: " + length + b"\n\n")

    def test_serialize_round_trip(self):
        packet = Packet("RESPONSE", [("Mesg-Id", "5")], b"\x00\x00\x00\x04")
        data = packet.serialize()
        self.assertEqual(data, b"RESPONSE\nMesg-Id: 5\nContent-Length: 4\n\n\x00\x00\x00\x04")
        parsed, = PacketReader().feed(data)
        self.assertEqual((parsed.command, parsed.get("mesg-id"), parsed.body), ("RESPONSE", "5", packet.body))
        self.assertEqual(Packet("P").serialize(), b"P\n\n")


class DataMapTest(unittest.TestCase):
    def test_encoding(self):
        self.assertEqual(DataMap({"a": b"xy"}).encode(), bytes.fromhex("610000027879"))
        self.assertEqual(DataMap().encode(), b"")
        # case-insensitive order, a prefix first
        self.assertEqual(DataMap({"b": "1", "Ab": "2", "a": "3"}).keys(), ["a", "Ab", "b"])

    def test_long_values_are_chunked(self):
        for length, chunks in ((65535, [65535]), (65536, [65535, 1]), (70000, [65535, 4465]), (0, [0])):
            with self.subTest(length=length):
                value = bytes(i % 251 for i in range(length))
                data = DataMap({"k": value}).encode()
                seen, pos = [], 0
                while pos < len(data):
                    size = int.from_bytes(data[pos + 2:pos + 4], "big")
                    seen.append(size)
                    pos += 4 + size
                self.assertEqual(seen, chunks)
                self.assertEqual(DataMap.parse(data)["k"], value)

    def test_keys_ignore_case(self):
        m = DataMap({"Status": "a"})
        m["status"] = "b"
        self.assertEqual(len(m), 1)
        self.assertEqual(m["STATUS"], b"b")
        # keys differing only in case replace rather than continue
        self.assertEqual(DataMap.parse(b"a\x00\x00\x011A\x00\x00\x012")["a"], b"2")

    def test_parse_faults(self):
        good = b"a\x00\x00\x01x"
        for name, data in [("no terminator", good + b"bb"), ("no length", good + b"b\x00\x00"),
                           ("value past the end", good + b"b\x00\x00\x05xy")]:
            with self.subTest(fault=name):
                with self.assertRaises(DataMapError):
                    DataMap.parse(data)
                self.assertEqual(DataMap.parse(data, strict=False).items(), [("a", b"x")])
        self.assertEqual(DataMap.parse(good + b"\x00junk").items(), [("a", b"x")])

    def test_dotted_paths(self):
        m = DataMap()
        m.set_path("extbridge.b7.state", "2")
        self.assertEqual(m.get_path("extbridge.b7.state"), b"2")
        self.assertEqual(m.nested("extbridge").nested("b7")["state"], b"2")
        m.set_path("extbridge.b7.state", b"")
        self.assertNotIn("extbridge", m)
        self.assertIsNone(m.get_path("ext.utc_offset"))

    def test_json_form_keeps_the_bytes(self):
        m = DataMap({"ext": {"name1": "Ann", "home": {"loc": "x"}}, "raw": b"\x00\xff", "t": "text", "e": ""})
        self.assertEqual(DataMap.from_json(m.to_json()).encode(), m.encode())
        self.assertEqual(m.to_json()["ext"]["name1"], "Ann")


if __name__ == "__main__":
    unittest.main()
