import hashlib
import unittest

from ciphers import Salsa20, md5, md5_hex


class Md5Test(unittest.TestCase):
    def test_rfc1321_suite(self):
        suite = [
            (b"", "d41d8cd98f00b204e9800998ecf8427e"),
            (b"a", "0cc175b9c0f1b6a831c399e269772661"),
            (b"abc", "900150983cd24fb0d6963f7d28e17f72"),
            (b"message digest", "f96b697d7cb7938d525a2f31aaf161d0"),
            (b"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"),
            (b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
             "d174ab98d277d9f5a5611c2c9f419d9f"),
            (b"1234567890" * 8, "57edf4a22be3c955ac49da2e2107b67a"),
        ]
        for data, digest in suite:
            with self.subTest(data=data):
                self.assertEqual(md5_hex(data), digest)

    def test_padding_boundaries_match_a_second_implementation(self):
        for length in (55, 56, 57, 63, 64, 65, 119, 120, 128, 1000):
            data = bytes(range(256)) * 4
            with self.subTest(length=length):
                self.assertEqual(md5(data[:length]), hashlib.md5(data[:length]).digest())


class Salsa20Test(unittest.TestCase):
    # Set 1, vector 0 of the ECRYPT verified test vectors.
    KEY128 = bytes.fromhex("80000000000000000000000000000000")
    STREAM128_0_63 = bytes.fromhex(
        "4DFA5E481DA23EA09A31022050859936DA52FCEE218005164F267CB65F5CFD7F"
        "2B4F97E0FF16924A52DF269515110A07F9E460BC65EF95DA58F740B7D1DBB0AA")
    STREAM128_192_255 = bytes.fromhex(
        "DA9C1581F429E0A00F7D67E23B730676783B262E8EB43A25F55FB90B3E753AEF"
        "8C6713EC66C51881111593CCB3E8CB8F8DE124080501EEEB389C4BCB6977CF95")
    KEY256 = bytes.fromhex("80" + "00" * 31)
    STREAM256_0_15 = bytes.fromhex("E3BE8FDD8BECA2E3EA8EF9475B29A6E7")

    def test_ecrypt_vectors(self):
        stream = Salsa20(self.KEY128, bytes(8)).keystream(256)
        self.assertEqual(stream[:64], self.STREAM128_0_63)
        self.assertEqual(stream[192:256], self.STREAM128_192_255)
        self.assertEqual(Salsa20(self.KEY256, bytes(8)).keystream(16), self.STREAM256_0_15)

    def test_each_call_starts_on_a_fresh_block(self):
        data = bytes(range(100))
        whole = Salsa20(self.KEY128, bytes(8)).crypt(data)
        cipher = Salsa20(self.KEY128, bytes(8))
        self.assertEqual(cipher.crypt(data[:64]) + cipher.crypt(data[64:]), whole)
        cipher = Salsa20(self.KEY128, bytes(8))
        halves = cipher.crypt(data[:50]) + cipher.crypt(data[50:])
        self.assertEqual(halves[:50], whole[:50])
        self.assertNotEqual(halves[50:], whole[50:])

    def test_new_iv_restarts_the_counter(self):
        cipher = Salsa20(self.KEY128, bytes(8))
        first = cipher.crypt(bytes(70))
        cipher.set_iv(bytes(8))
        self.assertEqual(cipher.crypt(bytes(70)), first)
        self.assertEqual(Salsa20(self.KEY128, bytes(8)).crypt(first), bytes(70))


if __name__ == "__main__":
    unittest.main()
