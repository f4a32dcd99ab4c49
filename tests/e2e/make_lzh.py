#!/usr/bin/python3
"""Writes an LZH archive of its files, stored as they are (method -lh0-,
level 0 headers): make_lzh.py OUT FILE...

Debian's LZH tools only extract, so the end-to-end tests make their LZH
archives with this."""
import os
import struct
import sys


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def member(name, data):
    raw = name.encode()
    body = (b"-lh0-" + struct.pack("<IIIBBB", len(data), len(data), 0x5A210000, 0x20, 0, len(raw))
            + raw + struct.pack("<H", crc16(data)))
    return bytes([len(body), sum(body) & 0xFF]) + body + data


def main():
    out, files = sys.argv[1], sys.argv[2:]
    with open(out, "wb") as archive:
        for path in files:
            with open(path, "rb") as f:
                archive.write(member(os.path.basename(path), f.read()))
        archive.write(b"\0")


main()
