"""Hostile settings values given to the real program under Wine: values of the
wrong size or type, and a valid record with each byte flipped in turn. The
Configuration dialog opens and shows defaults or clamped values (what OK
writes tells what the controls held), Cancel writes nothing, the saver starts,
shows a slide and ends on a key, and no run writes anything in HKCU but the
saver's own value."""
import os
import re
import struct
import subprocess
import time
import unittest

from harness import WIN_BUILD, WineSession, wait_until
from payload_files import make_picture, pack
from test_saver import ORIGIN, SAVER, SETTINGS_KEY, VALUE_NAME
from test_settings_dialogs import record

RED, GREEN = (255, 0, 0), (0, 255, 0)
# The pack options below as a record: slide left->right, stretch, 0.1 s, 7 s, F2.
DEFAULTS = bytes.fromhex(record(trans=1, sustain=7, key=0x71, effect=6, scaling=3))
# A valid record unlike the defaults in every field, reserved bytes set.
VALID = bytes.fromhex(record(digest=0x12345678, trans=20, sustain=60, key=0, effect=1, scaling=0, order=0,
                             reserved=b"\x11\x22\x33"))
REG_TYPES = {"REG_SZ": 1, "REG_BINARY": 3, "REG_DWORD": 4, "REG_MULTI_SZ": 7}

# Values no load may take: (type, bytes).
UNUSABLE = [
    ("REG_BINARY", b""),
    ("REG_BINARY", b"\xE4"),
    ("REG_BINARY", VALID[:23]),
    ("REG_BINARY", VALID + b"\0"),
    ("REG_BINARY", VALID * 170 + VALID[:16]),  # 4096 bytes starting as a valid record
    ("REG_SZ", b""),
    ("REG_SZ", VALID),
    ("REG_SZ", ("A" * 2047 + "\0").encode("utf-16-le")),  # 4096 bytes
    ("REG_DWORD", VALID[:4]),  # the magic alone
    ("REG_DWORD", VALID),
    ("REG_MULTI_SZ", VALID),
    ("REG_MULTI_SZ", VALID + b"\0"),
]


def flipped(index):
    data = bytearray(VALID)
    data[index] ^= 0xFF
    return bytes(data)


def ok_writes(data):
    """What OK stores for the 24-byte REG_BINARY DATA: a wrong magic gives the defaults;
    the dialog keeps list indexes past the end as 255, any order but 0 as
    random, and the times within their track bars."""
    if data[:4] != DEFAULTS[:4]:
        data = DEFAULTS[:21] + data[21:]  # the read left the reserved bytes
    transition, sustain = struct.unpack_from("<ii", data, 8)
    fields = struct.pack("<ii", min(max(transition, 0), 50), min(max(sustain, 1), 60))
    choices = bytes([data[18] if data[18] <= 8 else 255, data[19] if data[19] <= 3 else 255, 1 if data[20] else 0])
    return data[:8] + fields + data[16:18] + choices + data[21:]


def comparable(data):
    """Bytes 0..20: an unusable value's read may leave its own bytes in the
    reserved ones, which every write then keeps."""
    return data[:21].hex().upper()


class HostileSettingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("hostile-settings").__enter__()
        # One server for the whole class makes each registry command quick; its
        # helper processes start here, off the pipe that session.wine() reads.
        subprocess.run(["wineserver", "-p"], env=cls.session.env, check=True)
        cls.session.run("reg", "query", r"HKCU\Software")
        red = make_picture("red-800.bmp", "xc:red", "800x600")
        green = make_picture("green-800.bmp", "xc:lime", "800x600")
        show = pack("hostile.exe", [red, green], "-e", "slide-left-right", "-s", "stretch-to-fit",
                    "--transition", "1", "--sustain", "7", "-k", "F2")
        cls.session.install(show, SAVER)
        # Another saver's value and the name an unparsable path gets: neither may change.
        cls.session.reg_add(SETTINGS_KEY, "OTHER", "REG_BINARY", VALID.hex())
        cls.session.reg_add(SETTINGS_KEY, "unknown", "REG_SZ", "left alone")

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    def setUp(self):
        self.hkcu_before = self.hkcu()

    def tearDown(self):
        self.assertEqual(self.hkcu(), self.hkcu_before, "a run wrote outside the saver's own value")

    def hkcu(self):
        """HKCU as exported, without the saver's own value."""
        path = os.path.join(self.session.prefix, "drive_c", "hkcu.reg")
        self.session.wine("reg", "export", "HKCU", "C:\\hkcu.reg", "/y")
        with open(path, "rb") as f:
            text = f.read().decode("utf-16")
        # A value's hex data runs on over lines that end in a backslash.
        kept, key = [], None
        for line in re.sub(r"\\\r?\n\s*", "", text).splitlines():
            if line.startswith("["):
                key = line
            # Wine keeps the running flag that the saver sets through the system in HKCU.
            if not line.strip() or line.startswith('"WINE_ScreenSaverRunning"='):
                continue
            if key == "[HKEY_CURRENT_USER\\%s]" % SETTINGS_KEY[len("HKCU\\"):] and \
                    line.startswith('"%s"=' % VALUE_NAME):
                continue
            kept.append(line)
        return kept

    def store(self, reg_type, data):
        """The value with exactly these bytes and this type, through a .reg file."""
        hex_data = ",".join("%02x" % b for b in data)
        lines = ["Windows Registry Editor Version 5.00", "", "[HKEY_CURRENT_USER\\%s]" % SETTINGS_KEY[len("HKCU\\"):],
                 '"%s"=hex(%d):%s' % (VALUE_NAME, REG_TYPES[reg_type], hex_data), ""]
        # Version 5 files are UTF-16; only there hex(N) data is taken byte for byte.
        with open(self.session.host_path("C:\\value.reg"), "wb") as f:
            f.write("\r\n".join(lines).encode("utf-16"))
        # Wine's regedit now and then ends with 1 (once in many runs); the value
        # read back below shows whether the import took.
        for _ in range(3):
            code, output = self.session.run("regedit", "/s", "C:\\value.reg")
            if code == 0:
                break
        self.assertEqual(code, 0, output)
        # Wine adds a terminator to strings, and exports a DWORD's first 4 bytes only.
        self.assertEqual(self.stored()[0], reg_type)

    def stored(self):
        """(type, bytes) of the saver's value, read back through an export."""
        self.session.wine("reg", "export", SETTINGS_KEY, "C:\\value-now.reg", "/y")
        with open(self.session.host_path("C:\\value-now.reg"), "rb") as f:
            text = f.read().decode("utf-16").replace("\\\r\n", "").replace("\\\n", "")
        m = re.search(r'^"%s"=(.*?)\r?$' % VALUE_NAME, text, re.M)
        if not m:
            return None
        value = m.group(1)
        if value.startswith("dword:"):
            return "REG_DWORD", int(value[6:], 16).to_bytes(4, "little")
        if value.startswith('"'):
            return "REG_SZ", (value[1:-1] + "\0").encode("utf-16-le")
        kind, _, hex_data = value.partition(":")
        code = 3 if kind == "hex" else int(kind[4:-1], 16)
        name = {v: k for k, v in REG_TYPES.items()}[code]
        return name, bytes.fromhex(hex_data.replace(",", ""))

    def dialog(self, key):
        """Opens the Configuration dialog and ends it with Return (OK) or Escape (Cancel)."""
        run = self.session.start(SAVER, "/c")
        window = self.session.find_window("Configuration")
        geometry = self.session.xdotool("getwindowgeometry", window)
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", geometry).groups())
        # Without a window manager a click gives the window the input focus.
        self.session.click(x + 300, y + 90)
        time.sleep(0.3)
        self.session.key(key)
        try:
            self.assertEqual(run.wait(10), 0)
        except TimeoutError:
            run.kill()
            self.fail("the dialog stayed open after " + key)
        self.assertEqual(run.message_boxes(), [])

    def saver(self, slides_stay=True):
        """The saver shows a slide, runs until a key and then ends. Without a
        positive sustain time each slide goes as soon as it came, too soon for
        a screenshot; the window must still be there."""
        self.session.mouse_to(*ORIGIN)
        run = self.session.start(SAVER, "/s")
        self.session.find_window("Screen Saver Window")
        shown = wait_until(lambda: self.session.screen()[ORIGIN] in (RED, GREEN), 20) if slides_stay else True
        if not shown:
            run.kill()
            self.fail("no slide showed:\n" + run.output())
        time.sleep(0.3)
        self.assertTrue(run.running(), run.output())
        self.session.key("x")
        try:
            run.wait(10)
        except TimeoutError:
            run.kill()
            self.fail("the saver ran on after a key")
        self.assertEqual(run.message_boxes(), [])

    def test_unusable_values_give_the_defaults_in_the_dialog_and_the_saver(self):
        for number, (reg_type, data) in enumerate(UNUSABLE):
            with self.subTest(type=reg_type, size=len(data)):
                self.store(reg_type, data)
                # Alternately OK and Cancel: the load has written the defaults already.
                self.dialog("Return" if number % 2 else "Escape")
                after = self.stored()
                self.assertEqual((after[0], len(after[1])), ("REG_BINARY", 24))
                self.assertEqual(comparable(after[1]), comparable(DEFAULTS))
                self.store(reg_type, data)
                self.saver()
                after = self.stored()
                self.assertEqual((after[0], comparable(after[1])), ("REG_BINARY", comparable(DEFAULTS)))

    def test_each_byte_flipped_is_shown_clamped_and_the_saver_runs(self):
        for index in range(24):
            data = flipped(index)
            with self.subTest(byte=index):
                valid = data[:4] == VALID[:4]
                self.store("REG_BINARY", data)
                self.saver(slides_stay=not valid or struct.unpack_from("<i", data, 12)[0] > 0)
                # A valid record is never rewritten by the saver.
                self.assertEqual(self.stored(), ("REG_BINARY", data if valid else DEFAULTS[:21] + data[21:]))
                if not valid:
                    self.store("REG_BINARY", data)
                self.dialog("Return")
                self.assertEqual(self.stored(), ("REG_BINARY", ok_writes(data)))
        # Cancel with a valid but odd record leaves it as it is.
        data = flipped(18)
        self.store("REG_BINARY", data)
        self.dialog("Escape")
        self.assertEqual(self.stored(), ("REG_BINARY", data))


class ReadOnlyKeyTest(unittest.TestCase):
    """Keys the user may read but not write still read: a read that asked for
    write rights would take the password switch for off."""

    CHECK = os.path.join(WIN_BUILD, "registry_check.exe")

    def test_read_only_keys_read(self):
        if not os.path.exists(self.CHECK):
            self.skipTest(self.CHECK + " is not built")
        with WineSession("read-only-key") as session:
            code, out = session.run(self.CHECK)
        self.assertEqual(code, 0, out)
        self.assertRegex(out, r"(?m)^LOCKED 1\r?$", "the keys were not made read-only:\n" + out)
        self.assertRegex(out, r"(?m)^READ 1 1 4 4\r?$", out)
        self.assertRegex(out, r"(?m)^SWITCH 1\r?$", out)
        self.assertRegex(out, r"(?m)^UNLOCKED 1\r?$", out)


if __name__ == "__main__":
    unittest.main()
