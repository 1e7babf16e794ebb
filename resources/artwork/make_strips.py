#!/usr/bin/env python3
"""Builds the api library's two picture strips.

Usage: make_strips.py FLAG_FOLDER FLAG_STRIP.png SMILEY_STRIP.png

The flag strip is a row of 241 cells of 16 x 11 pixels (RGBA), one per country code with a flag of
its own, in alphabetical order of the code. The flags come from FLAG_FOLDER (the 16 x 11 PNG flags
of Debian's famfamfam-flag-png, public domain, named by lower-case code); the one flag that set
lacks (AQ) is drawn here. The smiley strip is a row of 45 cells of 18 x 16 pixels (RGB), all drawn
here. Also writes strips.res beside the strips, the resource description that packs them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngfile  # noqa: E402
from canvas import Canvas  # noqa: E402

# The country codes assigned in 2010, less BL, GG, IM, JE and MF, which borrow another flag.
FLAG_CODES = """AD AE AF AG AI AL AM AN AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BM BN BO BR BS BT
BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ
FK FM FO FR GA GB GD GE GF GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IN IO IQ IR IS IT
JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MG MH MK ML MM MN MO MP
MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY
QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR ST SV SY SZ TC TD TF TG TH TJ TK TL TM TN TO TR
TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT ZA ZM ZW""".split()
assert len(FLAG_CODES) == 241
FLAG_WIDTH, FLAG_HEIGHT = 16, 11
# Narrow flags sit this far into their cell.
FLAG_INSETS = {"CH": 2, "NP": 3}

CELL_WIDTH, CELL_HEIGHT, SMILEY_CELLS = 18, 16, 45
BACKGROUND = (255, 255, 255)


def antarctica():
    canvas = Canvas(FLAG_WIDTH, FLAG_HEIGHT, (50, 110, 200, 255))
    canvas.polygon([(4, 3), (7, 2), (10, 3), (12, 5), (11, 8), (8, 9), (5, 8), (3.5, 6)], (255, 255, 255))
    return canvas.rgba_rows()


def flag_strip(folder, path):
    width = FLAG_WIDTH * len(FLAG_CODES)
    strip = [[(0, 0, 0, 0)] * width for _ in range(FLAG_HEIGHT)]
    for cell, code in enumerate(FLAG_CODES):
        source = os.path.join(folder, code.lower() + ".png")
        if os.path.exists(source):
            w, h, rows = pngfile.read(source)
        elif code == "AQ":
            w, h, rows = FLAG_WIDTH, FLAG_HEIGHT, antarctica()
        else:
            raise SystemExit("make_strips: no flag for %s in %s" % (code, folder))
        left = cell * FLAG_WIDTH + FLAG_INSETS.get(code, 0)
        for y in range(min(h, FLAG_HEIGHT)):
            for x in range(min(w, FLAG_WIDTH)):
                strip[y][left + x] = rows[y][x]
    pngfile.write(path, width, FLAG_HEIGHT, strip, True)


# Smileys ----------------------------------------------------------------------------------------

YELLOW = (255, 214, 60)
INK = (70, 45, 20)
RED = (220, 40, 40)
WHITE = (255, 255, 255)


def face(c, fill=YELLOW):
    c.circle(9, 8, 7.3, fill, INK, 1.0)


def eyes(c, style="dot", colour=INK):
    for x in (6.5, 11.5):
        if style == "dot":
            c.ellipse(x, 6.3, 0.9, 1.3, colour)
        elif style == "closed":
            c.line(x - 1.2, 6.5, x + 1.2, 6.5, 0.9, colour)
        elif style == "wide":
            c.circle(x, 6.2, 1.7, WHITE, colour, 0.7)
            c.ellipse(x, 6.4, 0.7, 0.7, colour)


def smile(c, start=20, end=160, r=4.0, y=7.8):
    c.ring(9, y, r, 1.1, INK, start, end)


def frown(c):
    c.ring(9, 14.2, 4.0, 1.1, INK, 215, 325)


def flat(c, y=11.2):
    c.line(6.3, y, 11.7, y, 1.0, INK)


def thumb(c, up, colour):
    sign = -1 if up else 1
    base = 9 + 2 * sign
    c.rect(3, 6.5, 6.5, 13.5, colour, 0.8)
    c.rect(6.5, 6, 14, 14, colour, 2)
    c.line(9.5, 8 + sign * -0.5, 9.5 + 0.5, base + sign * 5, 2.6, colour)
    for y in (8, 10, 12):
        c.line(9, y, 13.5, y, 0.5, INK)


def draw_smiley(index, c):
    if index == 0:  # angel
        face(c); eyes(c); smile(c)
        c.ring(9, 1.6, 4.0, 1.0, (240, 200, 40), 0, 360)
    elif index == 1:  # angry
        face(c, (240, 90, 60)); eyes(c); frown(c)
        c.line(4.5, 3.8, 8, 5.3, 1.0, INK); c.line(13.5, 3.8, 10, 5.3, 1.0, INK)
    elif index == 2:  # party hat
        face(c); eyes(c); smile(c)
        c.polygon([(5, 3), (13, 3), (9, -3)], (80, 140, 230)); c.circle(9, -1.5, 1, RED)
        c.ellipse(9, 9.5, 1.3, 1.1, RED)
    elif index == 3:  # sunglasses
        face(c); smile(c)
        c.rect(3.5, 4.8, 8.3, 7.8, INK, 1); c.rect(9.7, 4.8, 14.5, 7.8, INK, 1); c.line(8, 5.5, 10, 5.5, 0.8, INK)
    elif index == 4:  # crying
        face(c); eyes(c, "closed"); frown(c)
        c.ellipse(5.5, 10, 1.0, 1.8, (70, 150, 240)); c.ellipse(12.5, 10, 1.0, 1.8, (70, 150, 240))
    elif index == 5:  # devil
        c.polygon([(3, 4), (4, -1), (7, 2)], (200, 30, 30)); c.polygon([(15, 4), (14, -1), (11, 2)], (200, 30, 30))
        face(c, (230, 60, 50)); eyes(c); smile(c)
    elif index == 6:  # beer
        c.rect(4, 3, 12.5, 15, (240, 170, 30), 1); c.rect(4, 2, 12.5, 5.5, WHITE, 1.2)
        c.ring(13, 9, 2.5, 1.2, INK, 270, 90)
    elif index == 7:  # embarrassed
        face(c); eyes(c); flat(c)
        c.ellipse(4.8, 9.3, 1.6, 1.0, (240, 110, 110)); c.ellipse(13.2, 9.3, 1.6, 1.0, (240, 110, 110))
    elif index == 8:  # plate
        c.circle(9, 8, 7, (235, 235, 240), (150, 150, 160), 0.8); c.circle(9, 8, 4.2, (250, 250, 252))
    elif index == 9:  # cake
        c.rect(3, 7, 15, 14.5, (250, 220, 180), 1); c.rect(3, 6, 15, 8.5, (240, 110, 160), 1)
        c.line(9, 2, 9, 6, 1.0, (90, 140, 230)); c.ellipse(9, 1.5, 0.8, 1.2, (255, 160, 20))
    elif index == 10:  # pizza
        c.polygon([(2, 3), (16, 3), (9, 15)], (250, 200, 80)); c.rect(2, 2, 16, 4, (200, 130, 50), 1)
        for x, y in ((7, 6), (11, 6.5), (9, 10)):
            c.circle(x, y, 1.2, RED)
    elif index == 11:  # game pad
        c.rect(1.5, 5, 16.5, 12.5, (90, 95, 110), 3.5)
        c.line(4, 8.8, 7.5, 8.8, 1.2, WHITE); c.line(5.75, 7, 5.75, 10.6, 1.2, WHITE)
        c.circle(12, 8, 1, RED); c.circle(14, 10, 1, (60, 200, 80))
    elif index == 12:  # nerd
        face(c); flat(c)
        c.circle(6.5, 6.3, 2.2, WHITE, INK, 0.8); c.circle(11.5, 6.3, 2.2, WHITE, INK, 0.8)
        c.ellipse(6.5, 6.3, 0.7, 0.7, INK); c.ellipse(11.5, 6.3, 0.7, 0.7, INK)
    elif index == 13:  # heart
        c.heart(9, 8, 6.3, (225, 30, 60))
    elif index == 14:  # broken heart
        c.heart(9, 8, 6.3, (225, 30, 60))
        c.polygon([(9, 2.5), (7.5, 6), (10, 8.5), (8, 14), (9.5, 14), (11.5, 8.5), (9, 6), (10.5, 2.5)], WHITE)
    elif index in (15, 16):  # hugging figure, facing left or right
        x = 11 if index == 15 else 7
        c.circle(x, 4, 2.6, (240, 200, 160), INK, 0.7)
        c.rect(x - 2.6, 7, x + 2.6, 15, (80, 130, 220), 1.5)
        arm = -1 if index == 15 else 1
        c.line(x, 9, x + arm * 6.5, 8, 1.6, (80, 130, 220))
    elif index == 17:  # sealed lips
        face(c); eyes(c)
        c.line(6.5, 9.5, 11.5, 12.5, 1.0, INK); c.line(6.5, 12.5, 11.5, 9.5, 1.0, INK)
    elif index == 18:  # kiss
        c.ellipse(9, 6.4, 6.0, 2.6, (215, 30, 70)); c.ellipse(9, 10.0, 6.0, 2.9, (215, 30, 70))
        c.line(3.5, 8.2, 14.5, 8.2, 0.8, (140, 10, 40))
    elif index == 19:  # laughing
        face(c); eyes(c, "closed")
        c.polygon([(4.8, 9), (13.2, 9), (11.5, 13), (6.5, 13)], INK); c.rect(6.2, 9.3, 11.8, 10.5, WHITE)
    elif index == 20:  # cocktail
        c.polygon([(3, 2), (15, 2), (9, 9)], (120, 200, 240)); c.line(9, 9, 9, 14, 1.0, INK)
        c.line(5.5, 14.5, 12.5, 14.5, 1.2, INK); c.circle(12, 3.5, 1.3, RED)
    elif index == 21:  # ninja
        face(c, (40, 40, 50)); c.rect(3, 4.5, 15, 8, (240, 210, 170), 1.2)
        c.ellipse(6.5, 6.3, 0.9, 0.9, INK); c.ellipse(11.5, 6.3, 0.9, 0.9, INK)
        c.line(1.5, 4, 4, 5.5, 1.0, RED)
    elif index in (22, 25):
        thumb(c, True, (250, 200, 150) if index == 25 else (80, 180, 80))
    elif index in (23, 24):
        thumb(c, False, (250, 200, 150) if index == 24 else (220, 70, 60))
    elif index == 26:  # pirate
        face(c); smile(c)
        c.ellipse(11.5, 6.3, 1.8, 1.8, INK); c.line(3, 2.8, 16, 8, 0.7, INK); c.ellipse(6.5, 6.3, 0.9, 1.3, INK)
    elif index == 27:  # neutral
        face(c); eyes(c); flat(c)
    elif index == 28:  # secret
        face(c); eyes(c); flat(c)
        for x in (7, 8.5, 10, 11.5):
            c.line(x, 10.3, x, 12.1, 0.6, INK)
    elif index == 29:  # tongue
        face(c); eyes(c); flat(c, 10.5); c.ellipse(10, 12.3, 1.9, 1.8, (235, 80, 100))
    elif index == 30:  # rose
        c.line(9, 8, 9, 15.5, 1.1, (40, 140, 50)); c.ellipse(11.3, 12, 2, 1, (40, 140, 50))
        c.circle(9, 5.5, 4.2, (220, 30, 50)); c.ring(9, 5.5, 2, 0.7, (150, 10, 30), 0, 300)
    elif index == 31:  # wilted rose
        c.line(9, 15.5, 10, 8, 1.1, (110, 120, 60)); c.line(10, 8, 14, 9, 1.1, (110, 120, 60))
        c.circle(14, 11.5, 3.2, (150, 70, 70))
    elif index == 32:  # sad
        face(c); eyes(c); frown(c)
    elif index == 33:  # sick
        face(c, (160, 210, 90)); eyes(c, "closed"); c.ring(9, 12.2, 2.4, 1.0, INK, 200, 340)
    elif index == 34:  # sleepy
        face(c); eyes(c, "closed"); flat(c)
        c.line(12.5, 0.5, 15.5, 0.5, 0.7, (60, 90, 200)); c.line(15.5, 0.5, 12.5, 3.5, 0.7, (60, 90, 200))
        c.line(12.5, 3.5, 15.5, 3.5, 0.7, (60, 90, 200))
    elif index == 35:  # smile
        face(c); eyes(c); smile(c)
    elif index == 36:  # grin
        face(c); eyes(c)
        c.polygon([(4.5, 9), (13.5, 9), (12, 12.7), (6, 12.7)], INK); c.polygon([(5.3, 9.4), (12.7, 9.4), (12, 10.6), (6, 10.6)], WHITE)
    elif index == 37:  # smirk
        face(c); eyes(c); c.ring(10, 7.5, 3.6, 1.1, INK, 10, 110)
    elif index == 38:  # wry
        face(c); eyes(c); c.line(6, 11.5, 10.5, 11.5, 1.0, INK); c.ring(10.8, 10.3, 1.2, 1.0, INK, 270, 90)
    elif index == 39:  # star
        c.star(9, 8.3, 7.6, 3.3, (250, 200, 20))
    elif index == 40:  # surprised
        face(c); eyes(c, "wide"); c.circle(9, 11.5, 1.8, INK)
    elif index == 41:  # confused
        face(c); eyes(c); c.line(6, 12, 12, 10, 1.0, INK)
    elif index == 42:  # wink
        face(c); smile(c)
        c.ellipse(6.5, 6.3, 0.9, 1.3, INK); c.line(10.3, 6.5, 12.7, 6.5, 0.9, INK)
    elif index == 43:  # bared teeth
        face(c, (245, 150, 60)); eyes(c, "wide")
        c.rect(5.2, 9.6, 12.8, 13, WHITE, 1); c.line(5.2, 11.3, 12.8, 11.3, 0.5, INK)
        for x in (7.1, 9, 10.9):
            c.line(x, 9.6, x, 13, 0.5, INK)
    elif index == 44:  # yawn
        face(c); eyes(c, "closed"); c.ellipse(9, 11.3, 2.3, 2.6, INK); c.ellipse(9, 12.2, 1.4, 1.2, (220, 90, 90))


def smiley_strip(path):
    width = CELL_WIDTH * SMILEY_CELLS
    strip = [[BACKGROUND + (255,)] * width for _ in range(CELL_HEIGHT)]
    for index in range(SMILEY_CELLS):
        canvas = Canvas(CELL_WIDTH, CELL_HEIGHT)
        draw_smiley(index, canvas)
        for y, row in enumerate(canvas.rgb_rows_over(BACKGROUND)):
            strip[y][index * CELL_WIDTH:(index + 1) * CELL_WIDTH] = row
    pngfile.write(path, width, CELL_HEIGHT, strip, False)


def main():
    folder, flags, smileys = sys.argv[1:4]
    flag_strip(folder, flags)
    smiley_strip(smileys)
    # The resource description the api library packs: both strips as "GIF" resources.
    description = os.path.join(os.path.dirname(os.path.abspath(flags)), "strips.res")
    with open(description, "w") as out:
        out.write("# Flag and smiley strips, made by make_strips.py.\n")
        out.write("GIF 103 %s\n" % os.path.basename(flags))
        out.write("GIF 104 %s\n" % os.path.basename(smileys))


if __name__ == "__main__":
    main()
