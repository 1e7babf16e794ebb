#!/usr/bin/env python3
"""Draws the new-message alert: a short two-note chime, 16 kHz mono 16-bit PCM.

Usage: make_alert_sound.py <out.wav>
"""
import math
import struct
import sys
import wave

RATE = 16000


def note(frequency, seconds, volume):
    count = int(RATE * seconds)
    samples = []
    for i in range(count):
        t = i / RATE
        # A quick attack and an exponential fade, so the note rings rather than clicks.
        envelope = min(1.0, i / (RATE * 0.005)) * math.exp(-t * 6.0)
        tone = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(4 * math.pi * frequency * t)
        samples.append(int(volume * envelope * tone / 1.3 * 32767))
    return samples


def main():
    samples = note(880.0, 0.18, 0.6) + note(1318.5, 0.42, 0.6)
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))


if __name__ == "__main__":
    main()
