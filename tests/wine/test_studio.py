"""The studio's window under Wine, driven as a user would: a show file given on
the command line is listed with its thumbnails in order, a changed setting is
saved in a file the native packer builds from, a build writes what the native
packer writes with its warnings listed in full, Try it starts only the saver
of the show now open, every problem of a show is listed at once and Build
refuses while one stands, paths of a show opened from elsewhere are tidy and a
picture is not taken twice, Cancel stops a long build at once and leaves no
file, other kinds of picture are converted and shown upright, the preview
pane holds the canvas's frame and grows with the window, shows the chosen
picture, stays put while the web address is typed and stops on a whole
slide, and shows the saver's caption and clock, a maximised window paints every control, the name box judges a name as
the installer does, closing with changes asks first, the keyboard reaches the
controls in order, Help opens the manual at the studio's section, pictures chosen together are removed at once and come
back in their places with Ctrl+Z, files dragged from Wine's file manager go in at the row they land on
and Ctrl+Z takes them out, a picture dragged past the list's bottom edge scrolls it and goes to
its end, the list's columns fit it and a cell they cut shows whole in a tip, typing in a box is one undo step, the
window and the file carry the studio's own icon, names and texts beyond the system's code page travel
whole from the command line, the Add dialog and the show file to the saved
file and the built saver, the menus reach the commands (a greyed Try it
starts nothing) and File reopens a recent show after a restart, the show's
placement, motion and monitors are saved with the effects following motion,
the pictures sort by name and by date taken and take their own settings
together, each one undo step, shuffle, portrait pairs, captions by date and a
clock chosen in the window and a picture's caption typed in its settings
reach the saved file (classic motion taking the clock away, one undo
bringing it back), the first Add opens in the Pictures folder while Save
offers the saver's name, and the pictures shown as a grid of thumbnails are
each picture's own colours (a missing one a sign), grow with the size slider
and are chosen, removed and brought back as in the list."""
import importlib.util
import os
import re
import struct
import subprocess
import time
import unittest

from harness import PACKER, PLAYER, WIN_BUILD, WineSession, wait_until
from payload_files import fixture_path, make_picture
from web_fixtures import RecordingBrowser

STUDIO = os.path.join(WIN_BUILD, "diascope-studio.exe")
PROBE = os.path.join(WIN_BUILD, "studio_probe.exe")
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7

# Control ids of StudioForm, in its order.
_IDS = ("NewBtn OpenBtn SaveBtn SaveAsBtn BuildBtn TryBtn FolderBtn StatusLabel BuildProgress CancelBtn "
        "PictureList AddBtn RemoveBtn UpBtn DownBtn NameLabel NameEdit NameRuleLabel TitleLabel TitleEdit "
        "TitleBrowseBtn UrlLabel UrlEdit KeyLabel KeyCombo EffectLabel EffectCb ScalingLabel ScalingCb OrderLabel "
        "SeqRadio RndRadio TransLabel TransTrack TransValue SustainLabel SustainTrack SustainValue FitLabel "
        "FitCombo QualityLabel QualityTrack QualityValue PreviewPane PlayBtn NextBtn ScreenCb HelpBtn ProblemsLabel "
        "ProblemsPane PlacementLabel PlacementCb MonitorsLabel MonitorsCb MotionLabel MotionCb RandomOrderLabel "
        "RandomOrderCb CaptionLabel CaptionCb CornerLabel CornerCb ClockLabel ClockCb ClockMonitorsLabel "
        "ClockMonitorsCb PairsCheck ThumbSizeLabel ThumbSizeTrack").split()
ID = {name: 100 + i for i, name in enumerate(_IDS)}

COLOURS = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255)}


def icon_script():
    """The script that draws the studio's icon at build time, as a module."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "studio-icon.py")
    spec = importlib.util.spec_from_file_location("studio_icon", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def show_text(slides, effect="cut", extra=""):
    listed = ", ".join('"%s"' % s for s in slides)
    return ('name = "Harbour"\neffect = "%s"\nscaling = "centered"\ntransition = 10\nsustain = 5\n%s'
            'slides = [%s]\n' % (effect, extra, listed))


def with_orientation(jpeg, value):
    """The JPEG with an EXIF block holding only its orientation."""
    tiff = b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHIHH", 0x0112, 3, 1, value, 0) + b"\x00" * 4
    payload = b"Exif\x00\x00" + tiff
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:]


def with_date_taken(jpeg, date):
    """The JPEG with an EXIF block holding only when it was taken, "YYYY:MM:DD HH:MM:SS"."""
    tiff = (b"II*\x00" + struct.pack("<I", 8) +
            struct.pack("<HHHII", 1, 0x8769, 4, 1, 26) + b"\x00" * 4 +  # IFD0: where the EXIF directory is
            struct.pack("<HHHII", 1, 0x9003, 2, 20, 44) + b"\x00" * 4 +  # the EXIF directory: the date's place
            date.encode() + b"\x00")
    payload = b"Exif\x00\x00" + tiff
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:]


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


class Studio:
    """A running studio and its window as studio_probe.exe describes it."""

    def __init__(self, session, *args):
        self.session = session
        self.run = session.start(session.studio, *args)
        self.describe()
        # Without a window manager a click gives the window the X input focus.
        self.click_at(self.client[0] // 2, 2)

    def describe(self, cells=False):
        # A probe that fails while the studio still runs is asked again (twice
        # seen, with no output from either); a studio that is gone fails.
        for _ in range(3):
            code, out = self.session.run(PROBE, *(["cells"] if cells else []), timeout=60)
            if code == 0 or not self.run.running():
                break
        out = out.encode("latin-1").decode("utf-8", "replace")  # the probe speaks UTF-8
        if code != 0:
            raise AssertionError("no studio window (probe exit %s, studio %s):\n%s%s" % (
                code, "running" if self.run.running() else "ended with %s" % self.run.process.poll(), out,
                self.run.output()))
        self.code_page = int(re.search(r"^ACP (\d+)", out, re.M).group(1))
        self.title = re.search(r"^TITLE (.*?)\r?$", out, re.M).group(1)
        self.origin = tuple(map(int, re.search(r"^ORIGIN (-?\d+) (-?\d+)", out, re.M).groups()))
        self.client = tuple(map(int, re.search(r"^CLIENT (\d+) (\d+)", out, re.M).groups()))
        self.rows = int(re.search(r"^ROWS (-?\d+)", out, re.M).group(1))
        self.focus = int(re.search(r"^FOCUS (-?\d+)", out, re.M).group(1))
        self.cells = {}
        for m in re.finditer(r"^CELL (\d+) (\d+)\|(.*?)\r?$", out, re.M):
            self.cells[int(m.group(1)), int(m.group(2))] = m.group(3)
        self.text_widths = {(int(r), int(c)): int(w) for r, c, w in re.findall(r"^TEXTWIDTH (\d+) (\d+) (\d+)", out, re.M)}
        self.column_widths = [int(w) for w in re.findall(r"^COLUMN \d+ (\d+)", out, re.M)]
        self.controls = {}
        for m in re.finditer(r"^CONTROL (\d+) (\d) (\d) (-?\d+) (-?\d+) (\d+) (\d+)\|(.*?)\r?$", out, re.M):
            self.controls[int(m.group(1))] = {
                "visible": m.group(2) == "1", "enabled": m.group(3) == "1",
                "rect": tuple(map(int, m.group(4, 5, 6, 7))), "text": m.group(8)}
        return self

    def text(self, name):
        return self.controls[ID[name]]["text"]

    def problems(self):
        """The problems pane's lines."""
        return [line for line in self.text("ProblemsPane").split("\x1f") if line]

    def wait(self, condition, timeout=30, cells=False):
        """The first description for which condition holds; fails after the time."""
        found = wait_until(lambda: condition(self.describe(cells)) and self, timeout, step=0.1)
        if not found:
            raise AssertionError("the window never got there: title %r, status %r, rows %d, problems %r\n%s" % (
                self.title, self.text("StatusLabel"), self.rows, self.problems(), self.run.output()))
        return found

    def click_at(self, x, y):
        self.session.xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y), "click", "1")
        time.sleep(0.3)

    def click(self, name):
        left, top, width, height = self.controls[ID[name]]["rect"]
        self.click_at(left + width // 2, top + min(height, 21) // 2)

    def choose(self, name, *keys):
        """Opens a drop-down list, moves with the keys and takes the entry."""
        self.click(name)
        self.session.key(*keys, "Return")

    def choose_file(self, *texts):
        code, out = self.session.run(PROBE, "file", *texts, timeout=60)
        if code != 0:
            raise AssertionError("no file dialog:\n" + out)

    def press(self, button):
        code, out = self.session.run(PROBE, "press", str(button), timeout=60)
        if code != 0:
            raise AssertionError("no box to answer:\n" + out)

    def thumbnail_rows(self):
        """The list's thumbnails top to bottom: (colour name, the run's middle y in client pixels)."""
        screen, left, top, width, height = self.control_pixels("PictureList")
        seen = []
        for y in range(top, top + height):
            pixel = screen[left + 22, y]
            for name, colour in COLOURS.items():
                if near(pixel, colour):
                    if not seen or seen[-1][0] != name:
                        seen.append([name, y, 0])
                    seen[-1][2] += 1
        return [(name, start + count // 2 - self.origin[1]) for name, start, count in seen if count >= 8]

    def grid_cells(self):
        """The grid's thumbnails of the pictures' own colours: colour name ->
        (left, top, right, bottom) in client pixels."""
        screen, left, top, width, height = self.control_pixels("PictureList")
        found = {}
        for y in range(top, top + height, 2):
            for x in range(left, left + width, 2):
                for name, colour in COLOURS.items():
                    if near(screen[x, y], colour, 20):
                        l, t, r, b = found.get(name, (x, y, x, y))
                        found[name] = (min(l, x), min(t, y), max(r, x), max(b, y))
        ox, oy = self.origin
        return {name: (l - ox, t - oy, r - ox, b - oy) for name, (l, t, r, b) in found.items()}

    def picture_names(self):
        """The picture list's first column, top to bottom, read from inside the studio."""
        self.describe(cells=True)
        return [self.cells.get((row, 0)) for row in range(self.rows)]

    def control_pixels(self, name):
        """The screen's pixels of a control: (screen, left, top, width, height)."""
        left, top, width, height = self.controls[ID[name]]["rect"]
        return self.session.screen(), self.origin[0] + left, self.origin[1] + top, width, height


class StudioTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WineSession("studio", 1280, 800).__enter__()
        s = cls.session
        s.studio = s.install(STUDIO, "C:\\studio\\diascope-studio.exe")
        s.install(PLAYER, "C:\\studio\\diascope.exe")
        cls.pictures = {
            "red.jpg": make_picture("studio-red.jpg", "xc:red"),
            "lime.bmp": make_picture("studio-lime.bmp", "xc:lime", "200x300"),
            "blue.jpg": make_picture("studio-blue.jpg", "xc:blue", "640x360"),
        }
        for name, path in cls.pictures.items():
            s.install(path, "C:\\show\\" + name)
        cls.show = cls.write_show("show.toml", show_text(["red.jpg", "lime.bmp", "blue.jpg"]))
        os.makedirs(s.host_path("C:\\out"), exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.session.__exit__(None, None, None)

    @classmethod
    def write_show(cls, name, text):
        with open(cls.session.host_path("C:\\show\\" + name), "w") as f:
            f.write(text)
        return "C:\\show\\" + name

    def tearDown(self):
        for run in self.session._runs:
            run.kill()

    def clear_box(self):
        self.session.key("End")
        for _ in range(12):
            self.session.key("BackSpace")

    def save(self, studio, show):
        """Ctrl+S, and the file's text once the title says it is saved."""
        self.session.key("ctrl+s")
        studio.wait(lambda w: w.title == show.split("\\")[-1] + " - Diascope Studio")
        with open(self.session.host_path(show), encoding="utf-8") as f:
            return f.read()

    def native_pack(self, show, output, *options):
        out = fixture_path(output)
        subprocess.run([PACKER, "-q", "-p", PLAYER, "-o", out, *options, self.session.host_path(show)], check=True)
        with open(out, "rb") as f:
            return f.read()

    def test_lists_the_show_in_order_and_saves_a_changed_effect_the_packer_builds(self):
        studio = Studio(self.session, self.show)
        studio.wait(lambda w: w.title == "show.toml - Diascope Studio" and w.rows == 3)
        # Each row's thumbnail, top to bottom, in the show's order: a column
        # through the thumbnails meets red, lime and blue runs in turn.
        def runs():
            return [name for name, _ in studio.thumbnail_rows()]
        self.assertEqual(wait_until(lambda: runs() == ["red", "lime", "blue"] and runs(), 30) or runs(),
                         ["red", "lime", "blue"])
        # The README's picture of the window.
        left, top = studio.origin
        # With its title and menu bars: the frame's few pixels on each side are a guess.
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
                            studio.client[0] + 8, studio.client[1] + 48, left - 4, top - 44),
                        "+repage", os.path.join(WIN_BUILD, "studio.png")], env=self.session.env, check=True)

        studio.click("EffectCb")
        self.session.key("Down", "Return")  # "Cut" to "Wipe Left->Right"
        studio.wait(lambda w: w.title == "show.toml* - Diascope Studio")
        self.session.key("ctrl+s")
        studio.wait(lambda w: w.title == "show.toml - Diascope Studio")
        saved = self.native_pack(self.show, "studio-saved.exe")
        expected = self.native_pack(self.write_show("expected.toml", show_text(
            ["red.jpg", "lime.bmp", "blue.jpg"], effect="wipe-left-right")), "studio-expected.exe")
        self.assertTrue(saved == expected, "the saved show builds other bytes than the changed one")
        # A smooth show, as this one is, offers the two smooth effects last.
        studio.click("EffectCb")
        self.session.key("End", "Return")
        studio.wait(lambda w: w.title == "show.toml* - Diascope Studio")
        self.session.key("ctrl+s")
        studio.wait(lambda w: w.title == "show.toml - Diascope Studio")
        with open(self.session.host_path(self.show), encoding="utf-8") as f:
            self.assertIn('effect = "pan-and-zoom"\n', f.read())

    def test_the_show_options_are_saved_the_effects_follow_motion_and_one_undo_takes_a_change_back(self):
        show = self.write_show("options.toml", show_text(["red.jpg", "blue.jpg"], effect="cross-fade"))
        studio = Studio(self.session, show)
        studio.wait(lambda w: w.rows == 2)
        shown = lambda w: tuple(w.text(n) for n in ("PlacementCb", "MonitorsCb", "MotionCb", "EffectCb"))
        self.assertEqual(shown(studio), ("Whole", "Each", "Smooth", "Cross-Fade"))

        choose = studio.choose
        # Classic motion plays the smooth effects as Cut, and offers the eight and Random.
        choose("MotionCb", "Home")
        studio.wait(lambda w: shown(w) == ("Whole", "Each", "Classic", "Cut"), 10)
        choose("EffectCb", "End")
        choose("PlacementCb", "Home")
        choose("MonitorsCb", "Up")
        studio.wait(lambda w: shown(w) == ("Classic", "Same", "Classic", "Zoom In/Out"), 10)
        saved = self.save(studio, show)
        for line in ('placement = "classic"', 'monitors = "same"', 'motion = "classic"', 'effect = "zoom"'):
            self.assertIn(line + "\n", saved)
        # Back past the effect: the change of motion and the effect it made Cut go in one step.
        for expected in (("Classic", "Each", "Classic", "Zoom In/Out"), ("Whole", "Each", "Classic", "Zoom In/Out"),
                         ("Whole", "Each", "Classic", "Cut"), ("Whole", "Each", "Smooth", "Cross-Fade")):
            self.session.key("ctrl+z")
            studio.wait(lambda w: shown(w) == expected, 10)

    def test_shuffle_pairs_captions_a_clock_and_a_pictures_own_caption_reach_the_show_file(self):
        show = self.write_show("viewer.toml", show_text(["red.jpg", "blue.jpg"],
                                                        extra='order = "random"\nrandom_order = "classic"\n'))
        studio = Studio(self.session, show)
        own = lambda w: [w.cells.get((row, 4)) for row in range(2)]
        studio.wait(lambda w: w.rows == 2 and own(w) == ["", ""], cells=True)
        # The first picture, chosen as the show opens, takes a caption of its own.
        self.session.key("alt+e", "g")
        self.session.find_window("Picture settings")
        self.session.key("Tab", "Tab", "Tab", *"dawn", "Return")
        studio.wait(lambda w: own(w) == ['caption "dawn"', ""], cells=True)

        choose = studio.choose
        shown = lambda w: tuple(w.text(n) for n in ("RandomOrderCb", "CaptionCb", "ClockCb", "MotionCb"))
        enabled = lambda w, name: w.controls[ID[name]]["enabled"]
        self.assertFalse(enabled(studio, "CornerCb") or enabled(studio, "ClockMonitorsCb"))
        choose("RandomOrderCb", "End")
        studio.click("PairsCheck")
        choose("CaptionCb", "Home", "Down", "Down")
        choose("ClockCb", "End")
        studio.wait(lambda w: shown(w) == ("Shuffle", "Date taken", "Date and time", "Smooth") and
                    enabled(w, "CornerCb") and enabled(w, "ClockMonitorsCb"), 10)
        saved = self.save(studio, show)
        for line in ('random_order = "shuffle"', 'pairs = true', 'caption = "date"', 'clock = "date-time"'):
            self.assertIn(line + "\n", saved)
        self.assertRegex(saved, r'path = "red\.jpg".*caption = "dawn"')
        # A classic show has no clock, as it has no smooth effects; one undo brings both back.
        choose("MotionCb", "Home")
        studio.wait(lambda w: shown(w)[2:] == ("None", "Classic") and not enabled(w, "ClockCb"), 10)
        self.session.key("ctrl+z")
        studio.wait(lambda w: shown(w)[2:] == ("Date and time", "Smooth") and enabled(w, "ClockCb"), 10)

    def test_sorting_by_name_and_by_date_taken_is_one_undo_step_each(self):
        # Taken in 2020 and 2022 by their EXIF; the bitmap's file last changed in 2021.
        os.makedirs(self.session.host_path("C:\\dated"), exist_ok=True)
        for name, date in (("red.jpg", "2020:03:01 09:00:00"), ("blue.jpg", "2022:08:15 17:30:00")):
            with open(self.pictures[name], "rb") as f:
                dated = with_date_taken(f.read(), date)
            with open(self.session.host_path("C:\\dated\\" + name), "wb") as f:
                f.write(dated)
        self.session.install(self.pictures["lime.bmp"], "C:\\dated\\lime.bmp")
        when = time.mktime((2021, 6, 1, 12, 0, 0, 0, 0, -1))
        os.utime(self.session.host_path("C:\\dated\\lime.bmp"), (when, when))
        show = "C:\\dated\\dated.toml"
        with open(self.session.host_path(show), "w") as f:
            f.write(show_text(["lime.bmp", "blue.jpg", "red.jpg"]))
        studio = Studio(self.session, show)
        studio.wait(lambda w: all(w.cells.get((row, 1)) for row in range(3)), cells=True)
        for keys, names in ((("alt+e", "n"), ["blue.jpg", "lime.bmp", "red.jpg"]),
                            (("alt+e", "t"), ["red.jpg", "lime.bmp", "blue.jpg"]),
                            (("ctrl+z",), ["blue.jpg", "lime.bmp", "red.jpg"]),
                            (("ctrl+z",), ["lime.bmp", "blue.jpg", "red.jpg"])):
            self.session.key(*keys)
            self.assertEqual(wait_until(lambda: studio.picture_names() == names and names, 10) or
                             studio.picture_names(), names, keys)

    def test_pictures_chosen_together_take_their_own_settings_in_one_undo_step(self):
        show = self.write_show("own.toml", 'name = "Harbour"\nslides = ["red.jpg", "lime.bmp", '
                                           '{ path = "blue.jpg", quality = 50 }]\n')
        studio = Studio(self.session, show)
        own = lambda w: [w.cells.get((row, 4)) for row in range(3)]
        studio.wait(lambda w: w.rows == 3 and own(w) == ["", "", "quality 50"], cells=True)

        def settings(*keys):
            self.session.key("alt+e", "g")
            self.session.find_window("Picture settings")
            self.session.key(*keys, "Return")
        # The first two: each field typed or chosen.
        self.session.key("shift+Down")
        settings("End", "shift+Home", *"800x600", "Tab", "b", "Tab", "End", "shift+Home", "7", "0")
        studio.wait(lambda w: own(w) == ["800x600, BMP, quality 70"] * 2 + ["quality 50"], cells=True)
        # All three, whose fields differ: only the quality goes back to the show's.
        self.session.key("ctrl+a")
        settings("Tab", "Tab", "Down")
        studio.wait(lambda w: own(w) == ["800x600, BMP"] * 2 + [""], cells=True)
        self.session.key("ctrl+s")
        studio.wait(lambda w: w.title == "own.toml - Diascope Studio")
        with open(self.session.host_path(show), encoding="utf-8") as f:
            saved = f.read()
        self.assertEqual(saved.count('fit = "800x600", format = "bmp" },'), 2, saved)
        self.assertIn('  "blue.jpg",\n', saved)
        self.session.key("ctrl+z")
        studio.wait(lambda w: own(w) == ["800x600, BMP, quality 70"] * 2 + ["quality 50"], cells=True)

    def test_the_first_add_opens_in_the_pictures_folder_and_save_offers_the_savers_name(self):
        # The account's Pictures folder as the shell gives it, and no folder used yet.
        self.session.reg_add(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders",
                             "My Pictures", "REG_EXPAND_SZ", "C:\\pics")
        self.session.wine("reg", "delete", r"HKCU\Software\Diascope\Studio", "/v", "Folder", "/f")
        self.session.install(self.pictures["red.jpg"], "C:\\pics\\mine.jpg")
        studio = Studio(self.session)
        self.session.key("Insert")
        studio.choose_file("mine.jpg")  # a bare name is of the folder the dialog opened in
        studio.wait(lambda w: w.rows == 1)
        studio.click("NameEdit")
        self.session.xdotool("type", "Bay Walk")
        self.session.key("ctrl+s")
        studio.press(IDOK)  # the name offered
        studio.wait(lambda w: w.title == "Bay Walk.toml - Diascope Studio")
        self.assertTrue(os.path.exists(self.session.host_path("C:\\pics\\Bay Walk.toml")))

    def test_a_build_writes_the_packers_bytes_and_try_it_starts_the_open_shows_saver(self):
        # A title larger than the installer's area: the build warns, in full.
        self.session.install(make_picture("studio-big-title.png", "xc:orange", "800x600"), "C:\\show\\big.png")
        show = self.write_show("build.toml", show_text(["red.jpg", "lime.bmp", "blue.jpg"],
                                                       extra='title = "big.png"\n'))
        studio = Studio(self.session, show)
        studio.wait(lambda w: w.rows == 3)
        self.session.key("ctrl+b")
        studio.choose_file("C:\\out\\built.exe")
        studio.wait(lambda w: w.text("StatusLabel").startswith("Built ") and w.controls[ID["TryBtn"]]["enabled"],
                    60)
        self.assertFalse(os.path.exists(self.session.host_path("C:\\out\\built.exe.part")))
        with open(self.session.host_path("C:\\out\\built.exe"), "rb") as f:
            built = f.read()
        self.assertTrue(built == self.native_pack(show, "studio-built.exe"),
                        "the studio and the native packer wrote different bytes")
        # Three plain slides and a plain title, and the title's size.
        self.assertEqual(studio.text("StatusLabel"), "Built C:\\out\\built.exe (%d KB); 5 warnings, listed under "
                         "Problems." % ((len(built) + 1023) // 1024))
        self.assertIn("Warning: Built: C:\\show\\big.png: larger than the installer's title area of 600 x 300; "
                      "shrunk to 400 x 300", studio.problems())

        # Another show opened: what was built is not it, until it is built.
        other = self.write_show("other.toml", show_text(["blue.jpg", "red.jpg"]))
        self.session.key("ctrl+o")
        studio.choose_file(other)
        studio.wait(lambda w: w.rows == 2 and w.title == "other.toml - Diascope Studio")
        self.assertFalse(studio.controls[ID["TryBtn"]]["enabled"])
        self.assertFalse(studio.controls[ID["FolderBtn"]]["enabled"])
        self.assertFalse(any("Built:" in line for line in studio.problems()), studio.problems())
        # Nor through the Show menu, whose Try it is greyed as its button is.
        centre = (self.session.width // 2, self.session.height // 2)
        self.session.key("alt+s", "t")
        time.sleep(3)
        self.assertFalse(near(self.session.screen()[centre], COLOURS["red"]), "the first show's saver started")
        self.session.key("Escape", "Escape")
        self.session.key("ctrl+b")
        studio.choose_file("C:\\out\\other.exe")
        studio.wait(lambda w: w.text("StatusLabel").startswith("Built C:\\out\\other.exe") and
                    w.controls[ID["TryBtn"]]["enabled"], 60)
        # Try it from the Show menu: the saver of the show now open runs full
        # screen on its first slide.
        self.session.key("alt+s", "t")
        self.assertTrue(wait_until(lambda: near(self.session.screen()[centre], COLOURS["blue"]), 30),
                        "the built saver did not show its first slide")
        self.session.mouse_to(10, 10)
        self.session.key("x")

    def test_every_problem_is_listed_at_once_and_build_refuses_while_one_stands(self):
        # Opened from another folder than its pictures': their paths tidy.
        self.session.install(__file__, "C:\\show\\notes.jpg")
        folder = "C:\\elsewhere"
        os.makedirs(self.session.host_path(folder), exist_ok=True)
        show = folder + "\\bad.toml"
        with open(self.session.host_path(show), "w") as f:
            f.write(show_text(["../show/red.jpg", "../show/gone1.jpg", "../show/notes.jpg", "../show/gone2.jpg",
                               "../show/gone3.jpg"]))
        studio = Studio(self.session, show)
        problems = ["Error: C:\\show\\gone1.jpg: no such file",
                    "Error: C:\\show\\notes.jpg: not a picture this packer reads",
                    "Error: C:\\show\\gone2.jpg: no such file",
                    "Error: C:\\show\\gone3.jpg: no such file"]
        studio.wait(lambda w: [line[:len(p)] for line, p in zip(w.problems(), problems)] == problems)
        self.session.key("ctrl+b")
        studio.wait(lambda w: w.text("StatusLabel") == "Not built: 4 problems stand, listed under Problems.")
        # The same picture, however written, is not taken twice.
        self.session.key("Insert")
        studio.choose_file("C:\\show\\RED.jpg")
        studio.wait(lambda w: w.text("StatusLabel") == "0 pictures added; 1 was in the show already")
        self.assertEqual(studio.rows, 5)
        self.assertFalse(os.path.exists(self.session.host_path("C:\\out\\bad.exe")))
        self.assertFalse(os.path.exists(self.session.host_path("C:\\out\\bad.exe.part")))

    def test_cancel_stops_a_long_build_at_once_and_leaves_no_file(self):
        photo = make_picture("studio-photo.jpg", "plasma:fractal", "4000x3000")
        names = []
        for i in range(100):
            names.append("p%03d.jpg" % i)
            self.session.install(photo, "C:\\many\\" + names[-1])
        with open(self.session.host_path("C:\\many\\many.toml"), "w") as f:
            # Fitted, so each picture is converted as well as checked.
            f.write(show_text(names, extra='fit = "1920x1080"\n'))
        studio = Studio(self.session, "C:\\many\\many.toml")
        studio.wait(lambda w: w.rows == 100)
        self.session.key("ctrl+b")
        studio.choose_file("C:\\out\\many.exe")
        studio.wait(lambda w: w.controls[ID["CancelBtn"]]["visible"])
        # Timed inside Wine from the click to the window saying so: the
        # pictures in hand stop within their decode and between the steps of
        # their conversion (40 to 90 ms seen here; the whole build takes tens
        # of seconds).
        code, out = self.session.run(PROBE, "click-until", str(ID["CancelBtn"]), str(ID["StatusLabel"]),
                                     "Build cancelled; nothing was written.", timeout=60)
        self.assertEqual(code, 0, out)
        self.assertLess(int(re.search(r"ELAPSED (\d+)", out).group(1)), 1000)
        self.assertEqual([n for n in os.listdir(self.session.host_path("C:\\out")) if n.startswith("many")], [])

    def test_the_name_box_judges_the_name_as_the_installer_does(self):
        studio = Studio(self.session, self.show)
        studio.wait(lambda w: w.rows == 3)
        studio.click("NameEdit")
        self.clear_box()
        self.session.xdotool("type", "--delay", "30", "a.b/c")
        studio.wait(lambda w: w.text("NameEdit") == "a.b/c")
        self.assertEqual(studio.text("NameRuleLabel"), 'Name cannot contain a "/".')
        self.assertEqual(studio.problems(),
                         ['Error: The installer refuses the name "a.b/c": Name cannot contain a "/".'])
        self.session.key("ctrl+b")
        studio.wait(lambda w: w.text("StatusLabel") == "Not built: 1 problem stands, listed under Problems.")
        self.clear_box()
        self.session.xdotool("type", "--delay", "30", "Harbour")
        studio.wait(lambda w: w.text("NameEdit") == "Harbour")
        self.assertEqual(studio.text("NameRuleLabel"), "")
        self.assertEqual(studio.problems(), ["Nothing stands in the way of a build."])

    def test_closing_with_changes_asks_and_the_window_is_remembered(self):
        studio = Studio(self.session, self.show)
        studio.wait(lambda w: w.rows == 3)
        studio.click("SustainTrack")  # a click beside the thumb moves it a page
        studio.wait(lambda w: w.title.endswith("* - Diascope Studio"))
        self.session.key("alt+F4")
        self.assertTrue(wait_until(lambda: studio.run.message_boxes(), 30), studio.run.output())
        self.assertEqual(studio.run.message_boxes()[-1], "Save the changes to show.toml?")
        studio.press(IDCANCEL)
        time.sleep(1)
        self.assertTrue(studio.run.running())
        self.session.key("alt+F4")
        wait_until(lambda: len(studio.run.message_boxes()) == 2, 30)
        studio.press(IDNO)
        self.assertEqual(studio.run.wait(30), 0)
        stored = self.session.reg_query(r"HKCU\Software\Diascope\Studio", "Window")
        self.assertIsNotNone(stored)
        self.assertEqual(stored[0], "REG_BINARY")

    def test_the_preview_pane_shows_the_canvas_frame_at_rest_and_grows_with_the_window(self):
        # A slide smaller than the screen, centred: the pane's every pixel is
        # the software canvas's frame scaled for the pane.
        slide = make_picture("studio-rest.jpg", "gradient:orange-purple", "600x400")
        self.session.install(slide, "C:\\show\\rest.jpg")
        show = self.write_show("rest.toml", show_text(["rest.jpg"]))
        studio = Studio(self.session, show)
        studio.wait(lambda w: w.rows == 1)
        maker = self.session.install(os.path.join(WIN_BUILD, "studio_rest_frame.exe"),
                                     "C:\\studio\\studio_rest_frame.exe")

        def expected(width, height):
            code, out = self.session.run(maker, "C:\\show\\rest.jpg", "1920", "1080", str(width), str(height), "0",
                                         "C:\\out\\rest.raw")
            self.assertEqual(code, 0, out)
            with open(self.session.host_path("C:\\out\\rest.raw"), "rb") as f:
                raw = f.read()
            return [(raw[i + 2], raw[i + 1], raw[i]) for i in range(0, len(raw), 4)]

        def differences(frame):
            screen, left, top, w, h = studio.describe().control_pixels("PreviewPane")
            return sum(1 for y in range(h) for x in range(w) if screen[left + x, top + y] != frame[y * w + x])
        _, _, width, height = studio.controls[ID["PreviewPane"]]["rect"]
        frame = expected(width, height)
        wait_until(lambda: differences(frame) == 0, 30)
        self.assertEqual(differences(frame), 0, "pixels of the pane differ from the canvas's frame")

        # Maximised, the settings' column and its preview take their part of
        # the room (the preview all the height the window grows by), and the
        # frame is drawn again for the larger pane.
        designed = studio.client
        code, out = self.session.run(PROBE, "maximize")
        self.assertEqual(code, 0, out)
        grown = studio.wait(lambda w: w.controls[ID["PreviewPane"]]["rect"][2] > width + 100)
        _, _, width, grown_height = grown.controls[ID["PreviewPane"]]["rect"]
        self.assertGreater(grown.client[1], designed[1])
        self.assertEqual(grown_height - height, grown.client[1] - designed[1])
        height = grown_height
        frame = expected(width, height)
        wait_until(lambda: differences(frame) == 0, 30)
        self.assertEqual(differences(frame), 0, "the grown pane does not hold the frame drawn for it")

    def preview_centre(self, studio):
        screen, left, top, width, height = studio.control_pixels("PreviewPane")
        return screen[left + width // 2, top + height // 2]

    def showing(self, studio, colour, timeout=30):
        return wait_until(lambda: near(self.preview_centre(studio), COLOURS[colour]), timeout)

    def test_the_preview_shows_the_chosen_picture_and_typing_the_address_leaves_it(self):
        studio = Studio(self.session, self.write_show("typing.toml", show_text(["red.jpg", "lime.bmp", "blue.jpg"])))
        studio.wait(lambda w: w.rows == 3)
        self.assertTrue(self.showing(studio, "red"), self.preview_centre(studio))
        # The list has the focus: its last picture, then the show goes round.
        self.session.key("End")
        self.assertTrue(self.showing(studio, "blue", 5), self.preview_centre(studio))
        studio.click("NextBtn")
        self.assertTrue(self.showing(studio, "red"), self.preview_centre(studio))
        studio.click("NextBtn")
        self.assertTrue(self.showing(studio, "lime"), self.preview_centre(studio))
        studio.click("UrlEdit")
        self.session.key("End", "a")
        studio.wait(lambda w: w.title.endswith("* - Diascope Studio"))
        time.sleep(1.5)  # past the preview's wait for a burst of changes
        self.assertTrue(near(self.preview_centre(studio), COLOURS["lime"]), self.preview_centre(studio))

    def test_the_preview_shows_the_savers_caption_and_clock(self):
        # Captions by file name and a clock over a red slide filling the
        # screen: a plate darkens the bottom-right corner and the top-right
        # one, and the top-left stays the plain slide.
        show = self.write_show("captioned.toml", 'name = "Harbour"\neffect = "cut"\nscaling = "stretch-to-fit"\n'
                                                 'caption = "name"\nclock = "time"\nslides = ["red.jpg"]\n')
        studio = Studio(self.session, show)
        studio.wait(lambda w: w.rows == 1)
        self.assertTrue(self.showing(studio, "red"), self.preview_centre(studio))

        def corners():
            screen, left, top, width, height = studio.control_pixels("PreviewPane")
            # A quarter of the pane each way, inside its edge's few pixels of window colour.
            def corner(right, bottom):
                xs = range(left + width * 3 // 4, left + width - 3) if right else range(left + 3, left + width // 4)
                ys = range(top + height * 3 // 4, top + height - 3) if bottom else range(top + 3, top + height // 4)
                return not all(near(screen[x, y], COLOURS["red"]) for x in xs for y in ys)
            return {"bottom right": corner(True, True), "top right": corner(True, False),
                    "top left": corner(False, False)}
        marked = {"bottom right": True, "top right": True, "top left": False}
        self.assertEqual(wait_until(lambda: corners() == marked and marked, 10) or corners(), marked)

    def test_stopped_in_a_transition_the_preview_shows_a_whole_slide(self):
        # A slow wipe, each slide out to black and the next in: stopped
        # halfway, the pane would hold part of a slide and part black.
        show = self.write_show("stop.toml", 'name = "Harbour"\neffect = "wipe-left-right"\n'
                                            'scaling = "stretch-to-fit"\ntransition = 40\nsustain = 1\n'
                                            'slides = ["red.jpg", "lime.bmp"]\n')
        studio = Studio(self.session, show)
        studio.wait(lambda w: w.rows == 2)
        self.assertTrue(self.showing(studio, "red"), self.preview_centre(studio))
        studio.click("PlayBtn")
        time.sleep(3)  # the sustain's second, then the wipe under way
        studio.click("PlayBtn")

        def kinds():
            screen, left, top, width, height = studio.control_pixels("PreviewPane")
            row = [screen[x, top + height // 2] for x in range(left + 2, left + width - 2)]
            return {name for pixel in row for name, colour in dict(COLOURS, black=(0, 0, 0)).items()
                    if near(pixel, colour)}
        # The rest of the wipe is run through at once, a decode's time on a busy machine.
        wait_until(lambda: kinds() in [{"red"}, {"lime"}], 10)
        self.assertIn(kinds(), [{"red"}, {"lime"}], "stopped on %s" % sorted(kinds()))

    def test_a_shuffled_show_of_many_photos_shows_its_first_slide_while_the_others_are_prepared(self):
        # At random any slide may come first; the preview starts with it
        # instead of preparing all hundred 12-megapixel photos first (about
        # 12 s on one core under Wine).
        photo = make_picture("studio-photo.jpg", "plasma:fractal", "4000x3000")
        names = ["photo%02d.jpg" % i for i in range(100)]
        for name in names:
            target = self.session.host_path("C:\\show\\" + name)
            if not os.path.exists(target):
                os.link(photo, target)
        show = self.write_show("many.toml", show_text(names, extra='order = "random"\nfit = "1920x1080"\n'))
        studio = Studio(self.session, show)

        def look():
            # A row above the busy sign's bar, which dims the pane around it
            # to a quarter, and the middle of the bar itself. A photo's row
            # has many colours; the empty pane's and the dimmed one's few.
            screen, left, top, width, height = studio.control_pixels("PreviewPane")
            row = [screen[x, top + height // 4] for x in range(left, left + width)]
            bar = screen[left + width // 2, top + height // 2]
            busy = max(map(max, row)) <= 0x3F and (near(bar, (0x40, 0x40, 0x40)) or near(bar, (0xFF, 0xFF, 0xFF)))
            return len(set(row)) > 20 and max(map(max, row)) > 100, busy
        seen_busy = []

        def first_slide():
            photo, busy = look()
            if busy:
                seen_busy.append(True)
            return photo
        self.assertTrue(wait_until(first_slide, 60), look())
        # A preview that prepared every picture before it started would have
        # shown no busy sign, only the window's colour, until its first slide.
        self.assertTrue(seen_busy, "no busy sign while the first slide was prepared")

    def test_pictures_of_other_kinds_are_converted_and_shown_upright(self):
        # Each 1200 x 800 upright: red in the top-left quarter, its own colour
        # in the bottom-right one (black where the PNG is transparent).
        def upright(rest):
            return ["-size", "1200x800", "xc:" + rest, "-fill", "red", "-draw", "rectangle 0,0 599,399"]
        made = {}
        for name, command in [
                ("alpha.png", ["(", *upright("lime"), ")", "(", "-size", "1200x800", "xc:white", "-fill", "black",
                               "-draw", "rectangle 600,400 1199,799", ")", "-alpha", "off", "-compose",
                               "CopyOpacity", "-composite"]),
                ("palette.gif", upright("yellow")),
                ("photo.tif", upright("cyan")),
                ("turned.jpg", upright("magenta") + ["-rotate", "-90"])]:
            made[name] = fixture_path("studio-" + name)
            subprocess.run(["convert", *command, made[name]], check=True)
        with open(made["turned.jpg"], "rb") as f:
            data = f.read()
        with open(made["turned.jpg"], "wb") as f:
            f.write(with_orientation(data, 6))  # shown turned a quarter clockwise
        for name, path in made.items():
            self.session.install(path, "C:\\show\\" + name)
        show = self.write_show("kinds.toml", show_text(list(made)))
        studio = Studio(self.session, show)
        studio.wait(lambda w: w.rows == 4)
        expected = [(0, 0, 0), (255, 255, 0), (0, 255, 255), (255, 0, 255)]

        def corners():
            screen, left, top, width, height = studio.control_pixels("PreviewPane")
            cx, cy = left + width // 2, top + height // 2
            return screen[cx - 50, cy - 35], screen[cx + 50, cy + 35]
        for number, colour in enumerate(expected):
            if number:
                studio.click("NextBtn")
            self.assertTrue(wait_until(lambda: near(corners()[0], COLOURS["red"]) and near(corners()[1], colour),
                                       30), "slide %d shows %s, not red and %s" % (number + 1, corners(), colour))

    def test_names_and_texts_beyond_the_code_page_are_saved_opened_again_and_built(self):
        # The prefix's ANSI code page is the Western one: it holds "Fête à
        # Noël" in other bytes than UTF-8's, and Greek and Japanese not at all.
        folder = "C:\\unicode"
        pictures = {"Fête à Noël.jpg": self.pictures["red.jpg"], "Λιμάνι.bmp": self.pictures["lime.bmp"],
                    "港の朝.jpg": self.pictures["blue.jpg"], "Τίτλος.bmp": self.pictures["lime.bmp"]}
        for name, path in pictures.items():
            self.session.install(path, folder + "\\" + name)
        show = folder + "\\Λιμάνι.toml"
        with open(self.session.host_path(show), "w", encoding="utf-8") as f:
            f.write('name = "Noël"\ntitle = "Τίτλος.bmp"\nurl = "http://example.com/fête"\n'
                    'slides = ["Fête à Noël.jpg"]\n')
        studio = Studio(self.session, show)  # named on the command line
        studio.wait(lambda w: w.rows == 1 and w.title == "Λιμάνι.toml - Diascope Studio")
        self.assertEqual(studio.code_page, 1252)
        self.assertEqual((studio.text("NameEdit"), studio.text("TitleEdit"), studio.text("UrlEdit")),
                         ("Noël", folder + "\\Τίτλος.bmp", "http://example.com/fête"))
        for name in ("Λιμάνι.bmp", "港の朝.jpg"):
            self.session.key("Insert")  # Add...
            studio.choose_file(folder + "\\" + name)
        names = ["Fête à Noël.jpg", "Λιμάνι.bmp", "港の朝.jpg"]

        def listed_readable(w):
            return (w.rows == 3 and [w.cells.get((i, 0)) for i in range(3)] == names and
                    [w.cells.get((i, 2)) for i in range(3)] == ["JPEG", "BMP", "JPEG"] and
                    all(w.cells.get((i, 3)) == "" for i in range(3)))
        studio.wait(listed_readable, cells=True)
        self.session.key("ctrl+s")
        studio.wait(lambda w: w.title == "Λιμάνι.toml - Diascope Studio")
        with open(self.session.host_path(show), "rb") as f:
            saved = f.read().decode("utf-8")  # strict: every byte UTF-8
        for text in ('name = "Noël"', 'title = "Τίτλος.bmp"', 'url = "http://example.com/fête"',
                     '"Fête à Noël.jpg"', '"Λιμάνι.bmp"', '"港の朝.jpg"'):
            self.assertIn(text, saved)
        packed = self.native_pack(show, "studio-unicode.exe")

        studio.run.kill()
        studio = Studio(self.session, show)
        studio.wait(listed_readable, cells=True)
        self.assertEqual(studio.text("NameEdit"), "Noël")
        self.session.key("ctrl+b")
        studio.choose_file("C:\\out\\Λιμάνι.exe")
        studio.wait(lambda w: w.text("StatusLabel").startswith("Built "), 60)
        with open(self.session.host_path("C:\\out\\Λιμάνι.exe"), "rb") as f:
            built = f.read()
        self.assertTrue(built == packed, "the studio and the native packer wrote different bytes")
        # Built again over it, changed: the saver there is known as its own.
        studio.click("EffectCb")
        self.session.key("Down", "Return")
        studio.wait(lambda w: w.text("StatusLabel") == "" and w.title.endswith("* - Diascope Studio"))
        asked = len(studio.run.message_boxes())
        self.session.key("ctrl+b")
        studio.choose_file("C:\\out\\Λιμάνι.exe")
        # The dialog's own question, whether to replace it.
        self.assertTrue(wait_until(lambda: len(studio.run.message_boxes()) > asked, 30), studio.run.output())
        studio.press(IDYES)
        studio.wait(lambda w: w.text("StatusLabel").startswith("Built "), 60)
        with open(self.session.host_path("C:\\out\\Λιμάνι.exe"), "rb") as f:
            self.assertNotEqual(f.read(), built)

    def test_maximised_every_control_is_painted(self):
        studio = Studio(self.session, self.show)
        studio.wait(lambda w: w.rows == 3)
        designed = studio.client
        code, out = self.session.run(PROBE, "maximize")
        self.assertEqual(code, 0, out)
        studio.wait(lambda w: w.client[0] > designed[0] + 200)
        time.sleep(2)  # the preview drawn for its new size
        seen = self.session.screen()
        # What each control shows once it has painted itself again.
        code, out = self.session.run(PROBE, "repaint")
        self.assertEqual(code, 0, out)
        time.sleep(1)
        painted = self.session.screen()
        unpainted = []
        ox, oy = studio.origin
        for name in ID:
            control = studio.controls.get(ID[name])
            left, top, width, height = control["rect"]
            if control["visible"] and any(seen[ox + x, oy + y] != painted[ox + x, oy + y]
                                          for y in range(top, top + height, 2) for x in range(left, left + width, 2)):
                unpainted.append(name)
        self.assertEqual(unpainted, [])

    def test_pictures_chosen_together_are_removed_at_once_and_ctrl_z_brings_them_back_in_place(self):
        shown = ["red.jpg", "lime.bmp", "blue.jpg"]
        studio = Studio(self.session, self.write_show("several.toml", show_text(shown)))
        rows = wait_until(lambda: len(studio.thumbnail_rows()) == 3 and dict(studio.thumbnail_rows()), 30)
        self.assertTrue(rows, studio.thumbnail_rows())
        # The first and the last, with Ctrl: one Remove takes both.
        x = studio.origin[0] + studio.controls[ID["PictureList"]]["rect"][0] + 120
        self.session.xdotool("mousemove", str(x), str(studio.origin[1] + rows["red"]), "click", "1")
        self.session.xdotool("mousemove", str(x), str(studio.origin[1] + rows["blue"]),
                             "keydown", "ctrl", "click", "1", "keyup", "ctrl")
        time.sleep(0.3)
        studio.click("RemoveBtn")
        self.assertEqual(wait_until(lambda: studio.picture_names() == ["lime.bmp"] and ["lime.bmp"], 10) or
                         studio.picture_names(), ["lime.bmp"])
        self.session.key("ctrl+z")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)
        # Redone by either key, and undone again; Ctrl+A and Delete empty the list in one step.
        for key, names in (("ctrl+y", ["lime.bmp"]), ("ctrl+z", shown), ("ctrl+shift+z", ["lime.bmp"]),
                           ("ctrl+z", shown)):
            self.session.key(key)
            self.assertEqual(wait_until(lambda: studio.picture_names() == names and names, 10) or
                             studio.picture_names(), names, key)
        studio.click_at(x - studio.origin[0], rows["lime"])
        self.session.key("ctrl+a", "Delete")
        studio.wait(lambda w: w.rows == 0, 10)
        self.session.key("ctrl+z")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)
        # A typed letter chooses the picture whose name it begins, and Shift
        # makes a range from there for one Remove.
        studio.click_at(x - studio.origin[0], rows["red"])
        self.session.xdotool("type", "b")
        time.sleep(0.3)
        self.session.xdotool("mousemove", str(x), str(studio.origin[1] + rows["lime"]),
                             "keydown", "shift", "click", "1", "keyup", "shift")
        time.sleep(0.3)
        studio.click("RemoveBtn")
        self.assertEqual(wait_until(lambda: studio.picture_names() == ["red.jpg"] and ["red.jpg"], 10) or
                         studio.picture_names(), ["red.jpg"])
        self.session.key("ctrl+z")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)
        # Problems follows the show brought back.
        studio.wait(lambda w: w.problems() == ["Nothing stands in the way of a build."], 10)
        # A word typed in a box is one step, and an undone box shows the show's
        # text again wherever the focus is.
        studio.click("NameEdit")
        self.session.key("End")
        self.session.xdotool("type", "Bay")
        studio.click("UrlEdit")
        self.session.xdotool("type", "x.org")
        studio.wait(lambda w: w.text("NameEdit") == "HarbourBay" and w.text("UrlEdit") == "x.org", 10)
        self.session.key("ctrl+z")
        studio.wait(lambda w: w.text("NameEdit") == "HarbourBay" and w.text("UrlEdit") == "", 10)
        self.session.key("ctrl+z")
        studio.wait(lambda w: w.text("NameEdit") == "Harbour", 10)
        self.assertEqual(studio.picture_names(), shown)

    def test_a_picture_dragged_within_the_list_moves_esc_cancels_and_ctrl_z_puts_it_back(self):
        shown = ["red.jpg", "lime.bmp", "blue.jpg"]
        studio = Studio(self.session, self.write_show("drag.toml", show_text(shown)))
        rows = wait_until(lambda: len(studio.thumbnail_rows()) == 3 and dict(studio.thumbnail_rows()), 30)
        self.assertTrue(rows, studio.thumbnail_rows())
        x = studio.origin[0] + studio.controls[ID["PictureList"]]["rect"][0] + 120

        def drag(source, target, *keys):
            # Pressed on a row not chosen, which chooses it; a click first would make this a double click.
            self.session.xdotool("mousemove", str(x), str(studio.origin[1] + source), "mousedown", "1")
            for y in range(source, target, 4 if target > source else -4):
                self.session.xdotool("mousemove", str(x), str(studio.origin[1] + y))
            self.session.xdotool("mousemove", str(x), str(studio.origin[1] + target))
            time.sleep(0.3)
            if keys:
                self.session.key(*keys)
            self.session.xdotool("mouseup", "1")
            time.sleep(0.3)

        # Held over the red row and let go over the blue row's lower half: the end.
        drag(rows["red"], rows["blue"] + 4)
        moved = ["lime.bmp", "blue.jpg", "red.jpg"]
        self.assertEqual(wait_until(lambda: studio.picture_names() == moved and moved, 10) or studio.picture_names(),
                         moved)
        self.session.key("ctrl+z")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)
        # Esc before the button is let go leaves the order as it was.
        drag(rows["blue"], rows["red"] - 4, "Escape")
        time.sleep(0.5)
        self.assertEqual(studio.picture_names(), shown)

    def test_the_thumbnails_grid_shows_each_picture_grows_with_the_slider_and_removes_what_is_chosen(self):
        shown = ["red.jpg", "lime.bmp", "gone.jpg", "blue.jpg"]
        studio = Studio(self.session, self.write_show("grid.toml", show_text(shown)))
        studio.wait(lambda w: w.rows == 4)
        self.session.key("ctrl+2")
        cells = wait_until(lambda: len(studio.grid_cells()) == 3 and studio.grid_cells(), 30)
        self.assertTrue(cells, studio.grid_cells())
        # In show order, left to right and row by row, each fitted into the box.
        self.assertEqual(sorted(cells, key=lambda name: (cells[name][1] // 150, cells[name][0])),
                         ["red", "lime", "blue"])
        width = cells["red"][2] - cells["red"][0]
        self.assertAlmostEqual(width, 128, delta=4)
        # The missing picture's cell carries the sign, not a blank.
        screen, left, top, w, h = studio.control_pixels("PictureList")
        self.assertTrue(any(near(screen[x, y], (192, 0, 0), 20) for y in range(top, top + h, 2)
                            for x in range(left, left + w, 2)))
        # The slider's end: the largest thumbnails, scaled from what was read.
        studio.describe()
        studio.click("ThumbSizeTrack")
        self.session.key("End")
        larger = wait_until(lambda: studio.grid_cells().get("red", (0, 0, 0, 0)), 10)
        self.assertAlmostEqual(larger[2] - larger[0], 256, delta=4)
        self.session.key("Home")
        cells = wait_until(lambda: len(studio.grid_cells()) == 3 and studio.grid_cells(), 10)
        self.assertAlmostEqual(cells["red"][2] - cells["red"][0], 64, delta=4)
        # The first and the last chosen with Ctrl, one Remove, and Ctrl+Z.
        middle = {name: ((l + r) // 2, (t + b) // 2) for name, (l, t, r, b) in cells.items()}
        studio.click_at(*middle["red"])
        ox, oy = studio.origin
        self.session.xdotool("mousemove", str(ox + middle["blue"][0]), str(oy + middle["blue"][1]),
                             "keydown", "ctrl", "click", "1", "keyup", "ctrl")
        time.sleep(0.3)
        studio.click("RemoveBtn")
        self.assertEqual(wait_until(lambda: set(studio.grid_cells()) == {"lime"} and ["lime"], 10) or
                         studio.grid_cells(), ["lime"])
        self.assertEqual(studio.picture_names(), ["lime.bmp", "gone.jpg"])
        self.session.key("ctrl+z")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)
        self.assertEqual(wait_until(lambda: len(studio.grid_cells()) == 3 and sorted(studio.grid_cells()), 10),
                         ["blue", "lime", "red"])

    def test_files_dragged_from_wines_file_manager_go_in_at_the_row_they_land_on_and_ctrl_z_takes_them_out(self):
        shown = ["red.jpg", "lime.bmp", "blue.jpg"]
        for name, colour in (("d1.jpg", "blue.jpg"), ("d2.jpg", "red.jpg")):
            self.session.install(self.pictures[colour], "C:\\drop\\" + name)
        studio = Studio(self.session, self.write_show("dropped.toml", show_text(shown)))
        rows = wait_until(lambda: len(studio.thumbnail_rows()) == 3 and dict(studio.thumbnail_rows()), 30)
        self.assertTrue(rows, studio.thumbnail_rows())
        self.session.start("explorer", "C:\\drop")
        self.session.find_window("drop")

        def move(start, end, steps):
            for i in range(1, steps + 1):
                self.session.xdotool("mousemove", str(start[0] + (end[0] - start[0]) * i // steps),
                                     str(start[1] + (end[1] - start[1]) * i // steps))
                time.sleep(0.03)
        # It opens at the screen's corner over the list; moved by its own
        # title bar, as Wine knows of no other move without a window manager.
        time.sleep(2)
        self.session.xdotool("mousemove", "300", "10", "mousedown", "1")
        move((300, 10), (1040, 330), 20)
        self.session.xdotool("mouseup", "1")
        time.sleep(1)
        # Both files chosen, pressed on the first, and let go over the lime row's upper half.
        first = (740 + 192, 320 + 108)
        self.session.xdotool("mousemove", *map(str, first), "click", "1")
        self.session.xdotool("mousemove", str(first[0]), str(first[1] + 18),
                             "keydown", "shift", "click", "1", "keyup", "shift")
        time.sleep(0.5)
        self.session.xdotool("mousemove", *map(str, first), "mousedown", "1")
        move(first, (first[0] + 10, first[1] + 5), 5)
        target = (studio.origin[0] + studio.controls[ID["PictureList"]]["rect"][0] + 120,
                  studio.origin[1] + rows["lime"] - 6)
        move((first[0] + 10, first[1] + 5), target, 40)
        time.sleep(0.5)
        self.session.xdotool("mouseup", "1")
        dropped = ["red.jpg", "d1.jpg", "d2.jpg", "lime.bmp", "blue.jpg"]
        self.assertEqual(wait_until(lambda: studio.picture_names() == dropped and dropped, 10) or
                         studio.picture_names(), dropped)
        studio.click_at(studio.client[0] // 2, 2)
        self.session.key("ctrl+z")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)

    def test_a_picture_held_past_the_lists_bottom_edge_scrolls_the_list_and_goes_to_its_end(self):
        # Red first, then rows of lime and blue by turns, so that each row's
        # thumbnail is a run of its own; more than the list shows.
        names = ["red.jpg"]
        for i in range(24):
            colour, kind = ("lime", "bmp") if i % 2 == 0 else ("blue", "jpg")
            names.append("%s%02d.%s" % (colour, i, kind))
            target = self.session.host_path("C:\\show\\" + names[-1])
            if not os.path.exists(target):
                os.link(self.session.host_path("C:\\show\\%s.%s" % (colour, kind)), target)
        studio = Studio(self.session, self.write_show("long.toml", show_text(names)))
        shown = wait_until(lambda: len(studio.thumbnail_rows()) > 3 and studio.thumbnail_rows(), 30)
        self.assertTrue(shown and shown[0][0] == "red" and len(shown) < len(names), shown)
        left, top, width, height = studio.controls[ID["PictureList"]]["rect"]
        x = str(studio.origin[0] + left + 120)

        def move(y):
            self.session.xdotool("mousemove", x, str(studio.origin[1] + y))
        self.session.xdotool("mousemove", x, str(studio.origin[1] + shown[0][1]), "mousedown", "1")
        for y in range(shown[0][1], top + height + 40, 8):
            move(y)
        time.sleep(4)  # held below the list: it scrolls to its end
        # Let go over the last row's lower half, in the list.
        last = studio.thumbnail_rows()[-1][1]
        move(last)
        move(last + 4)
        time.sleep(0.3)
        self.session.xdotool("mouseup", "1")
        moved = names[1:] + ["red.jpg"]
        self.assertEqual(wait_until(lambda: studio.picture_names() == moved and moved, 10) or studio.picture_names(),
                         moved)

    def test_the_columns_fit_the_list_and_a_cell_they_cut_shows_whole_in_a_tip(self):
        caption = "The pier at dawn, with the fishing boats coming home"
        show = self.write_show("columns.toml", 'name = "Harbour"\nfit = "320x200"\nslides = ['
                               '{ path = "red.jpg", fit = "800x600", format = "bmp" }, '
                               '{ path = "lime.bmp", caption = "%s" }, "blue.jpg"]\n' % caption)
        studio = Studio(self.session, show)
        rows = wait_until(lambda: len(studio.thumbnail_rows()) == 3 and dict(studio.thumbnail_rows()), 30)
        self.assertTrue(rows, studio.thumbnail_rows())
        window = studio.wait(lambda w: w.cells.get((2, 3)) == "shrunk to the fit size", 10, cells=True)
        time.sleep(0.5)  # past the columns' wait for more looks
        window = studio.describe(cells=True)
        self.assertEqual(window.cells[1, 4], 'caption "%s"' % caption)
        # At the designed size every column is in the list's width, none run past it.
        left, top, width, height = window.controls[ID["PictureList"]]["rect"]
        widths = window.column_widths
        self.assertLessEqual(sum(widths), width - 4, widths)
        # A cell shows whole (with the list's margins), or in a tip when the pointer rests on it.
        for column in range(1, 5):
            for row, colour in enumerate(["red", "lime", "blue"]):
                text = window.cells[row, column]
                if not text or window.text_widths[row, column] + 12 <= widths[column]:
                    continue
                self.session.xdotool("mousemove", str(studio.origin[0] + left + sum(widths[:column]) + 8),
                                     str(studio.origin[1] + rows[colour]))
                tips = wait_until(lambda: re.findall(r"^TIP (.*?)\r?$", self.session.run(PROBE, "tips")[1], re.M), 10)
                self.assertEqual(tips, [text], (row, column, widths))
        self.assertLess(widths[4], window.text_widths[1, 4] + 12, "the caption was expected to be cut")

    def test_the_window_and_the_file_carry_the_studios_own_icon(self):
        code, out = self.session.run(PROBE, "icon-sizes", self.session.studio)
        self.assertEqual(code, 0, out)
        self.assertEqual(re.findall(r"^ICON (\d+) (\d+)", out, re.M), [(str(n), str(n)) for n in (16, 32, 48, 256)])
        # The window's icons as Wine hands them to a window manager for its
        # caption and taskbar: width, height, then ARGB pixels, for each size.
        studio = Studio(self.session, self.show)
        window = self.session.xdotool("search", "--name", re.escape(studio.title)).split()[0]
        out = subprocess.run(["xprop", "-id", window, "-notype", "32c", "_NET_WM_ICON"], env=self.session.env,
                             stdout=subprocess.PIPE, check=True).stdout.decode()
        values = [int(v) for v in re.findall(r"\d+", out.partition("=")[2])]
        icons = {}
        while len(values) >= 2:
            width, height = values[:2]
            icons[width, height] = values[2:2 + width * height]
            values = values[2 + width * height:]
        self.assertEqual(sorted(icons), [(16, 16), (32, 32)], out[:200])
        drawn_by = icon_script()
        for (size, _), argb in icons.items():
            drawn = [pixel for row in drawn_by.draw(size) for pixel in row]
            seen = [((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) for v in argb]
            far = [i for i, (a, b) in enumerate(zip(drawn, seen))
                   if abs(a[3] - b[3]) > 8 or (a[3] == 255 and not near(a[:3], b[:3], 8))]
            self.assertEqual(far, [], "the %d-pixel icon is not the one drawn" % size)

    def test_the_menus_reach_the_commands_and_file_reopens_a_recent_show_after_a_restart(self):
        shown = ["red.jpg", "lime.bmp", "blue.jpg"]
        recent = self.write_show("recent.toml", show_text(shown))
        studio = Studio(self.session, recent)
        studio.wait(lambda w: w.rows == 3)
        # Through the menus by their keys: Edit's Remove takes the chosen first
        # picture, Edit's Undo brings it back.
        self.session.key("alt+e", "m")
        studio.wait(lambda w: w.rows == 2, 10)
        self.session.key("alt+e", "u")
        self.assertEqual(wait_until(lambda: studio.picture_names() == shown and shown, 10) or studio.picture_names(),
                         shown)
        self.session.key("alt+f", "x")  # Exit, which asks about the change
        wait_until(lambda: studio.run.message_boxes(), 30)
        studio.press(IDNO)
        self.assertEqual(studio.run.wait(30), 0)
        # Started again without a show: File lists the last one first.
        studio = Studio(self.session)
        studio.wait(lambda w: w.title == "Untitled - Diascope Studio")
        self.session.key("alt+f", "1")
        studio.wait(lambda w: w.title == "recent.toml - Diascope Studio" and w.rows == 3)

    def test_about_names_the_release_version(self):
        studio = Studio(self.session, self.show)
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")) as f:
            version = re.search(r"^project\(Diascope VERSION ([0-9.]+)", f.read(), re.M).group(1)
        code, out = self.session.run(PROBE, "command", "904")  # Help's About
        self.assertEqual(code, 0, out)
        boxes = studio.run.wait_for_message_box()
        self.assertTrue(boxes[-1].startswith("Diascope Studio %s\n" % version), boxes)

    def test_help_opens_the_manual_at_the_studios_section(self):
        # The release puts the page beside the studio; a fresh prefix knows no .html.
        with open(self.session.host_path("C:\\studio\\README.html"), "w") as f:
            f.write('<h2 id="diascope-studio">Diascope Studio</h2>\n')
        self.addCleanup(os.remove, self.session.host_path("C:\\studio\\README.html"))
        self.session.reg_add("HKCR\\.html", "", "REG_SZ", "htmlfile")
        browser = RecordingBrowser(self.session)
        studio = Studio(self.session, self.show)
        studio.wait(lambda w: w.rows == 3)
        self.session.key("F1")
        # Wine's bridge to the browser leaves an address with a place in it
        # as a Windows path: the slashes are made one kind.
        pages = [a.replace("\\", "/").lower() for a in browser.wait_for_addresses()]
        self.assertTrue(pages and pages[0].endswith("/studio/readme.html#diascope-studio"), pages)

    def test_the_studio_carries_the_players_manifest(self):
        # Per-monitor DPI aware and never elevated, by the same rules.
        manifest = os.path.join(WIN_BUILD, "manifest_resource.exe")
        texts = []
        for program in (self.session.studio, self.session.install(PLAYER, "C:\\studio\\player.exe")):
            code, out = self.session.run(manifest, program)
            self.assertEqual(code, 0, out)
            texts.append([line for line in out.splitlines() if not re.match(r"[0-9a-f]{4}:", line)])
        self.assertIn("PerMonitorV2", "\n".join(texts[0]))
        self.assertEqual(texts[0], texts[1])

    def test_tab_reaches_the_controls_in_order_and_the_keys_act(self):
        studio = Studio(self.session, self.show)
        studio.wait(lambda w: w.rows == 3 and w.focus == ID["PictureList"])
        self.session.key("Down")  # the second row; Remove and both moves now work
        order = []
        for _ in range(6):
            self.session.key("Tab")
            order.append(studio.wait(lambda w: w.focus not in order + [ID["PictureList"]], 10).focus)
        self.assertEqual(order, [ID[n] for n in ("AddBtn", "RemoveBtn", "UpBtn", "DownBtn", "NameEdit",
                                                 "TitleEdit")])
        # Alt+Up moves the chosen picture up: the show changes.
        self.session.key("alt+Up")
        studio.wait(lambda w: w.title == "show.toml* - Diascope Studio")


class StudioShortScreenTest(unittest.TestCase):
    def test_a_screen_shorter_than_the_window_gets_a_window_that_fits_it_whole(self):
        # A 768-line laptop's work area is about 728 lines; the designed
        # window is taller. The preview gives up height, every control stays
        # on the screen.
        with WineSession("studio-short", 1024, 700) as s:
            s.studio = s.install(STUDIO, "C:\\studio\\diascope-studio.exe")
            studio = Studio(s)
            self.assertLessEqual(studio.origin[1] + studio.client[1], 700, (studio.origin, studio.client))
            for number, control in studio.controls.items():
                if control["visible"]:
                    left, top, width, height = control["rect"]
                    self.assertLessEqual(top + height, studio.client[1], (number, control))
            self.assertGreaterEqual(studio.controls[ID["PreviewPane"]]["rect"][3], 100)


if __name__ == "__main__":
    unittest.main()
