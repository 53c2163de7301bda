#!/usr/bin/env python3
"""Writes charset_tables.inc: the byte -> Unicode tables of the single-byte character sets that
typed values can be stored in, and the Windows "ANSI" code page (windows-1252) used to widen ANSI text.

Sets with a published mapping come from Python's codecs; the sets Python lacks, and every byte where
this system's tables deliberately differ from the published mapping, are spelled out below.
Run once from this folder; the output is checked in:  python3 make_charset_tables.py"""
import sys

UNMAPPED = 0


def published(codec):
    table = [UNMAPPED] * 256
    for b in range(1, 256):
        try:
            text = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            continue
        if len(text) == 1 and ord(text) <= 0xFFFF:
            table[b] = ord(text)
    return table


def identity(first, last, table=None):
    table = table or [UNMAPPED] * 256
    for b in range(first, last + 1):
        table[b] = b
    return table


def place(table, first, code_points):
    for i, cp in enumerate(code_points):
        table[first + i] = cp
    return table


def patched(table, mapped=(), unmapped=()):
    for b, cp in mapped:
        table[b] = cp
    for b in unmapped:
        table[b] = UNMAPPED
    return table


def armscii8():
    t = identity(0x00, 0x9F)
    place(t, 0xA0, [0x00A0, 0x2741, 0x00A7, 0x0589, 0x0029, 0x0028, 0x00BB, 0x00AB, 0x2014,
                    0x002E, 0x055D, 0x002C, 0x002D, 0x055F, 0x2026, 0x055C, 0x055B, 0x055E])
    for k in range(38):
        t[0xB2 + 2 * k] = 0x0531 + k
        t[0xB3 + 2 * k] = 0x0561 + k
    return patched(t, mapped=[(0xFE, 0x2019), (0xFF, 0x0027)])


def dec_multinational():
    t = identity(0x00, 0xFF)
    return patched(t,
                   mapped=[(0xA8, 0x00A4), (0xD7, 0x0152), (0xDD, 0x0178), (0xF7, 0x0153), (0xFD, 0x00FF)],
                   unmapped=[0xA4, 0xA6, 0xAC, 0xAD, 0xAE, 0xAF, 0xB4, 0xB8, 0xBE, 0xD0, 0xDE, 0xF0, 0xFE, 0xFF])


def geostd8():
    t = identity(0x00, 0x7F)
    identity(0xA0, 0xBF, t)
    patched(t, mapped=[(0x80, 0x20AC), (0x82, 0x201A), (0x84, 0x201E), (0x85, 0x2026), (0x86, 0x2020),
                       (0x87, 0x2021), (0x89, 0x2030), (0x8B, 0x2039), (0x91, 0x2018), (0x92, 0x2019),
                       (0x93, 0x201C), (0x94, 0x201D), (0x95, 0x2022), (0x96, 0x2013), (0x97, 0x2014),
                       (0x9B, 0x203A), (0xFD, 0x2116)])
    letters = (list(range(0x10D0, 0x10D7)) + [0x10F1] + list(range(0x10D7, 0x10DD)) + [0x10F2]
               + list(range(0x10DD, 0x10E3)) + [0x10F3] + list(range(0x10E3, 0x10EF))
               + [0x10F4, 0x10EF, 0x10F0, 0x10F5])
    assert len(letters) == 0xE5 - 0xC0 + 1
    return place(t, 0xC0, letters)


def kamenicky():
    t = identity(0x00, 0x7F)
    upper = [0x010C, 0x00FC, 0x00E9, 0x010F, 0x00E4, 0x010E, 0x0164, 0x010D, 0x011B, 0x011A, 0x0139, 0x00CD,
             0x013E, 0x013A, 0x00C4, 0x00C1, 0x00C9, 0x017E, 0x017D, 0x00F4, 0x00F6, 0x00D3, 0x016F, 0x00DA,
             0x00FD, 0x00D6, 0x00DC, 0x0160, 0x013D, 0x00DD, 0x0158, 0x0165, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
             0x0148, 0x0147, 0x016E, 0x00D4, 0x0161, 0x0159, 0x0155, 0x0154, 0x00BC, 0x00A1, 0x00AB, 0x00BB]
    assert len(upper) == 0xB0 - 0x80
    place(t, 0x80, upper)
    cp437 = published("cp437")
    for b in range(0xB0, 0x100):
        t[b] = cp437[b]
    return t


def swe7():
    t = identity(0x00, 0x7E)
    return patched(t, mapped=[(0x40, 0x00C9), (0x5B, 0x00C4), (0x5C, 0x00D6), (0x5D, 0x00C5), (0x5E, 0x00DC),
                              (0x60, 0x00E9), (0x7B, 0x00E4), (0x7C, 0x00F6), (0x7D, 0x00E5), (0x7E, 0x00FC)])


def tis620():
    t = identity(0x00, 0x7E)
    place(t, 0xA1, range(0x0E01, 0x0E3B))
    return place(t, 0xDF, range(0x0E3F, 0x0E5C))


# Encoding marker -> (name, table), markers 2 to 26 in order.
SETS = [
    (2, "ISO-8859-1", identity(0x00, 0xFF)),
    (3, "ISO-8859-2", published("iso8859_2")),
    (4, "ISO-8859-9", published("iso8859_9")),
    (5, "ISO-8859-13", published("iso8859_13")),
    (6, "ARMSCII-8", armscii8()),
    (7, "ASCII", identity(0x00, 0x7E)),
    (8, "windows-1250", published("cp1250")),
    (9, "windows-1251", patched(published("cp1251"), unmapped=[0x88])),
    (10, "windows-1256", patched(published("cp1256"), unmapped=[0x8A, 0x8F, 0x98, 0x9A, 0x9F, 0xAA, 0xC0, 0xFF])),
    (11, "windows-1257", published("cp1257")),
    (12, "IBM 850", published("cp850")),
    (13, "IBM 852", published("cp852")),
    (14, "IBM 866", patched(published("cp866"), mapped=[(0xFC, 0x207F), (0xFD, 0x00B2)])),
    (15, "DEC Multinational", dec_multinational()),
    (16, "GEOSTD8", geostd8()),
    (17, "ISO-8859-7", patched(published("iso8859_7"), mapped=[(0xA1, 0x02BD), (0xA2, 0x02BC)],
                               unmapped=[0xA4, 0xA5, 0xAA])),
    (18, "ISO-8859-8", patched(published("iso8859_8"), mapped=[(0xAF, 0x203E)], unmapped=[0xFD, 0xFE])),
    (19, "HP Roman-8", published("hp_roman8")),
    (20, "Kamenicky", kamenicky()),
    (21, "KOI8-R", published("koi8_r")),
    (22, "KOI8-R", published("koi8_r")),
    (23, "Mac Central European", published("mac_latin2")),
    (24, "Mac Roman", published("mac_roman")),
    (25, "SWE7", swe7()),
    (26, "TIS-620", tis620()),
]

# windows-1252 as Windows widens it: its five undefined bytes become the C1 controls of the same number.
ANSI = published("cp1252")
for b in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
    ANSI[b] = b


def rows(table, indent):
    assert len(table) == 256 and table[0] == 0 and max(table) <= 0xFFFF
    return [indent + " ".join(f"0x{cp:04X}," for cp in table[i:i + 8]) for i in range(0, 256, 8)]


out = ["// Generated by make_charset_tables.py; do not edit.",
       "// Byte -> Unicode code point of each single-byte set, 0 where the byte is unmapped.",
       "constexpr CNRCharsetTable kCharsetTables[] = {"]
for marker, name, table in SETS:
    out += [f"    // {marker}: {name}", "    {{"] + rows(table, " " * 8) + ["    }},"]
out += ["};", "", "// windows-1252 as Windows widens it.", "constexpr CNRCharsetTable kAnsiCodePageTable = {{"]
out += rows(ANSI, " " * 4) + ["}};", ""]
with open(sys.argv[1] if len(sys.argv) > 1 else "charset_tables.inc", "w") as f:
    f.write("\n".join(out))
