"""Builds player files for the Wine tests: pictures made with ImageMagick, files
packed with diascope-pack, and hand-made record chains the packer would refuse."""
import os
import struct
import subprocess

from harness import PACKER, PLAYER, WIN_BUILD

# Beside the build it is made from, so two build trees never share fixtures.
FIXTURES = os.path.join(WIN_BUILD, "fixtures")


def fixture_path(name):
    os.makedirs(FIXTURES, exist_ok=True)
    return os.path.join(FIXTURES, name)


def make_picture(name, recipe, size="320x240"):
    """A picture made by ImageMagick, e.g. make_picture('a.jpg', 'gradient:red-blue')."""
    path = fixture_path(name)
    if not os.path.exists(path):
        target = ("BMP3:" + path) if name.endswith(".bmp") else path
        subprocess.run(["convert", "-size", size, recipe, target], check=True)
    return path


def pack(name, slides, *options):
    """Packed with the given options; in classic motion unless they say, as
    the tests that time slides and steps were written for it."""
    path = fixture_path(name)
    if "--motion" not in options:
        options = ("--motion", "classic") + tuple(options)
    subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", path, *options, *slides], check=True)
    return path


def record(blob_type, data, size=None):
    """One uncoded record; size overrides the declared expanded size."""
    return struct.pack("<HBII", 0xB10B, blob_type, len(data) if size is None else size, len(data)) + data


def defaults(transition=20, sustain=10, key=0, effect=0, scaling=2, order=0):
    return struct.pack("<IiihBBBBH", 0, transition, sustain, key, effect, scaling, order, 0, 0)


def with_records(name, records):
    """The player followed by the given record bytes."""
    with open(PLAYER, "rb") as f:
        player = f.read()
    path = fixture_path(name)
    with open(path, "wb") as f:
        f.write(player + b"".join(records))
    return path
