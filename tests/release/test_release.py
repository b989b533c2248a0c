"""The authors' downloads as scripts/release.sh wrote them (in DIASCOPE_DIST,
default dist/). Under Wine: the Studio's package installs into the account's
own programs folder without asking for an administrator, with a Start-menu
shortcut to the Studio; the installed Studio builds the native packer's bytes
and its Help opens the README page at its section; a newer package replaces an older one in
place; uninstalling leaves nothing of ours but the Studio's remembered
settings; an administrator's ALLUSERS=1 installs into Program Files. On this
machine: the Debian package installs, its packer packs from the PATH in any
folder a show the player plays under Wine, its manual page and completion
work, lintian finds no error, and removing it leaves none of its files."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "wine"))

from harness import PACKER, ROOT, WineSession, wait_until  # noqa: E402
from payload_files import make_picture  # noqa: E402
from test_studio import ID, Studio, near, show_text  # noqa: E402
from web_fixtures import RecordingBrowser  # noqa: E402

DIST = os.environ.get("DIASCOPE_DIST", os.path.join(ROOT, "dist"))
with open(os.path.join(ROOT, "CMakeLists.txt")) as _f:
    VERSION = re.search(r"^project\(Diascope VERSION (\d+\.\d+\.\d+)", _f.read(), re.M).group(1)
MSI = os.path.join(DIST, "Diascope-Studio-%s.msi" % VERSION)
ZIP = os.path.join(DIST, "diascope-studio-%s-portable.zip" % VERSION)
DEB = os.path.join(DIST, "diascope-pack_%s_amd64.deb" % VERSION)
PROGRAMS = ("diascope-studio.exe", "diascope.exe", "diascope-pack.exe", "README.html", "docs\\studio.png")
UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
RED, LIME = (255, 0, 0), (0, 255, 0)

session = None
portable = None  # the zip's files, unpacked: what every package holds


def setUpModule():
    global session, portable
    for path in (MSI, ZIP, DEB):
        if not os.path.exists(path):
            raise unittest.SkipTest(path + " is missing: run scripts/release.sh first")
    portable = tempfile.mkdtemp(prefix="diascope-release-")
    subprocess.run(["unzip", "-q", ZIP, "-d", portable], check=True)
    portable = os.path.join(portable, "diascope-studio-" + VERSION)
    session = WineSession("release", 1280, 800).__enter__()
    # Windows opens a page in its browser; a fresh Wine prefix knows no .html.
    session.reg_add("HKCR\\.html", "", "REG_SZ", "htmlfile")


def tearDownModule():
    if session:
        session.__exit__(None, None, None)
    if portable:
        shutil.rmtree(os.path.dirname(portable), ignore_errors=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def msi_property(msi, name):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], check=True, stdout=subprocess.PIPE).stdout
    for line in table.decode().splitlines():
        if line.startswith(name + "\t"):
            return line.split("\t", 1)[1]
    return None


def packed_guid(guid):
    """A code as Windows Installer writes it in key names: each group's hex
    digits reversed, the last two groups by pairs."""
    g = guid.strip("{}").replace("-", "")
    return (g[:8][::-1] + g[8:12][::-1] + g[12:16][::-1] +
            "".join(g[i:i + 2][::-1] for i in range(16, 32, 2)))


def registry_sections():
    """Every key of the registry as regedit exports it: {key name: its text}."""
    sections = {}
    for root in ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"):
        exported = "C:\\packages\\%s.reg" % root
        host = session.host_path(exported)
        os.makedirs(os.path.dirname(host), exist_ok=True)
        session.wine("regedit", "/E", exported, root, timeout=120)
        with open(host, encoding="utf-16") as f:
            text = f.read()
        os.remove(host)
        for block in text.split("\n\n"):
            m = re.match(r"\[([^\]]+)\]", block.strip())
            if m:
                sections[m.group(1)] = block
    return sections


def ours(sections, words):
    """The keys whose name or values hold any of words, without regard to case."""
    words = [w.lower() for w in words]
    return {key for key, text in sections.items() if any(w in text.lower() for w in words)}


def drive_files():
    """Every file and folder of the prefix's C: drive but the test's own."""
    top = session.host_path("C:\\")
    found = set()
    for folder, dirs, files in os.walk(top):
        relative = os.path.relpath(folder, top)
        if relative.split(os.sep)[0] in ("packages", "show", "out", "savers"):
            continue
        found.update(os.path.join(relative, name) for name in dirs + files)
    return found


def listed_studios(sections):
    """(key, version) of each "Diascope Studio" in the lists of installed programs."""
    listed = []
    for key, text in sections.items():
        if UNINSTALL.lower() in key.lower() and '"DisplayName"="Diascope Studio"' in text:
            m = re.search(r'"DisplayVersion"="([^"]*)"', text)
            listed.append((key, m and m.group(1)))
    return listed


def msiexec(*args):
    code, output = session.run("msiexec", *args, "/qn", timeout=180)
    return code, output


class StudioPackageTest(unittest.TestCase):
    def older_package(self):
        """The same programs as a package of an earlier version, as the
        release would have made it."""
        stage = tempfile.mkdtemp(prefix="diascope-older-")
        self.addCleanup(shutil.rmtree, stage, True)
        shutil.copytree(portable, os.path.join(stage, "files"))
        shutil.copy(os.path.join(ROOT, "packaging", "studio.wxs"), os.path.join(stage, "files"))
        older = os.path.join(stage, "older.msi")
        subprocess.run(["wixl", "--arch", "x64", "-D", "Version=0.9.0", "-D",
                        "ProductCode={0D5C1F04-5E8B-4E43-9F6A-3C1A2B4D5E6F}", "-o", older, "studio.wxs"],
                       cwd=os.path.join(stage, "files"), check=True, stderr=subprocess.DEVNULL)
        return session.install(older, "C:\\packages\\older.msi")

    def test_installs_per_user_builds_helps_upgrades_and_uninstalls_clean(self):
        # The package asks for no administrator: per user (no ALLUSERS) and
        # marked as needing no elevation (word count bit 8).
        self.assertIsNone(msi_property(MSI, "ALLUSERS"))
        word_count = subprocess.run(["msiinfo", "suminfo", MSI], check=True, stdout=subprocess.PIPE).stdout.decode()
        self.assertTrue(int(re.search(r"^Source: (\d+)", word_count, re.M).group(1)) & 8, word_count)
        product, upgrade = msi_property(MSI, "ProductCode"), msi_property(MSI, "UpgradeCode")
        codes = [product, upgrade, packed_guid(product), packed_guid(upgrade), "diascope"]
        keys_before, files_before = ours(registry_sections(), codes), drive_files()

        code, output = msiexec("/i", self.older_package())
        self.assertEqual(code, 0, output)
        code, output = msiexec("/i", session.install(MSI, "C:\\packages\\" + os.path.basename(MSI)))
        self.assertEqual(code, 0, output)
        self.assertEqual([v for _, v in listed_studios(registry_sections())], [VERSION],
                         "the newer package did not replace the older one in the list")

        local = session.wine("cmd", "/c", "echo %LOCALAPPDATA%").strip().splitlines()[-1]
        folder = local + "\\Programs\\Diascope Studio"
        for name in PROGRAMS:
            self.assertEqual(read(session.host_path(folder + "\\" + name)),
                             read(os.path.join(portable, *name.split("\\"))), name)
        self.assertFalse(os.path.exists(session.host_path("C:\\Program Files\\Diascope Studio")))
        # Its file's properties show the release's version.
        field = "FileVersion".encode("utf-16-le") + b"(?:\0\0)+" + VERSION.encode("utf-16-le") + b"\0\0"
        self.assertRegex(read(os.path.join(portable, "diascope-studio.exe")), re.compile(field))
        roaming = session.wine("cmd", "/c", "echo %APPDATA%").strip().splitlines()[-1]
        shortcut = read(session.host_path(roaming + "\\Microsoft\\Windows\\Start Menu\\Programs\\Diascope Studio.lnk"))
        target = (folder + "\\diascope-studio.exe").lower()
        self.assertTrue(target.encode() in shortcut.lower() or target.encode("utf-16-le") in shortcut.lower(),
                        "the shortcut does not name " + target)

        # The installed Studio opens a show and builds the native packer's bytes.
        pictures = {"red.jpg": make_picture("release-red.jpg", "xc:red"),
                    "lime.bmp": make_picture("release-lime.bmp", "xc:lime", "200x300")}
        for name, path in pictures.items():
            session.install(path, "C:\\show\\" + name)
        show = "C:\\show\\release.toml"
        with open(session.host_path(show), "w") as f:
            f.write(show_text(list(pictures)))
        os.makedirs(session.host_path("C:\\out"), exist_ok=True)
        session.studio = folder + "\\diascope-studio.exe"
        studio = Studio(session, show)
        studio.wait(lambda w: w.rows == 2)
        session.key("ctrl+b")
        studio.choose_file("C:\\out\\release.exe")
        studio.wait(lambda w: w.text("StatusLabel").startswith("Built ") and w.controls[ID["TryBtn"]]["enabled"], 60)
        expected = os.path.join(tempfile.gettempdir(), "diascope-release-expected-%d.exe" % os.getpid())
        self.addCleanup(lambda: os.path.exists(expected) and os.remove(expected))
        subprocess.run([PACKER, "-q", "-p", os.path.join(portable, "diascope.exe"), "-o", expected,
                        session.host_path(show)], check=True)
        self.assertTrue(read(session.host_path("C:\\out\\release.exe")) == read(expected),
                        "the installed Studio and the native packer wrote different bytes")

        # Help opens the installed README page in the browser at the Studio's
        # section, whose heading has that id.
        browser = RecordingBrowser(session)
        session.key("F1")
        pages = [urllib.parse.unquote(a).replace("\\", "/").lower() for a in browser.wait_for_addresses()]
        self.assertTrue(pages and pages[0].endswith("/programs/diascope studio/readme.html#diascope-studio"), pages)
        with open(os.path.join(portable, "README.html"), encoding="utf-8") as f:
            self.assertIn('<h2 id="diascope-studio">Diascope Studio</h2>', f.read())
        session.key("alt+F4")
        self.assertEqual(studio.run.wait(30), 0, studio.run.output())
        self.assertIsNotNone(session.reg_query(r"HKCU\Software\Diascope\Studio", "Window"))

        code, output = msiexec("/x", "C:\\packages\\" + os.path.basename(MSI))
        self.assertEqual(code, 0, output)
        left_files = {f for f in drive_files() - files_before if "diascope" in f.lower()}
        self.assertEqual(left_files, set())
        remembered = {"HKEY_CURRENT_USER\\Software\\Diascope", "HKEY_CURRENT_USER\\Software\\Diascope\\Studio"}
        self.assertEqual(ours(registry_sections(), codes) - keys_before - remembered, set())

    def test_an_administrator_installs_for_every_account(self):
        windows_path = session.install(MSI, "C:\\packages\\" + os.path.basename(MSI))
        code, output = msiexec("/i", windows_path, "ALLUSERS=1")
        self.assertEqual(code, 0, output)
        studio = session.host_path("C:\\Program Files\\Diascope Studio\\diascope-studio.exe")
        self.assertEqual(read(studio), read(os.path.join(portable, "diascope-studio.exe")))
        code, output = msiexec("/x", windows_path, "ALLUSERS=1")
        self.assertEqual(code, 0, output)
        self.assertFalse(os.path.exists(os.path.dirname(studio)))


@unittest.skipUnless(os.geteuid() == 0, "dpkg -i needs root")
class DebianPackageTest(unittest.TestCase):
    def test_installs_packs_from_the_path_and_removes_every_file(self):
        listed = subprocess.run(["dpkg-deb", "-c", DEB], check=True, stdout=subprocess.PIPE).stdout.decode()
        files = [line.split(None, 5)[5][1:] for line in listed.splitlines() if line.startswith("-")]
        self.assertIn("/usr/lib/diascope/diascope.exe", files)
        lint = subprocess.run(["lintian", "--fail-on", "error", DEB], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(lint.returncode, 0, lint.stdout.decode())

        subprocess.run(["dpkg", "-i", DEB], check=True, stdout=subprocess.DEVNULL)
        try:
            # From a folder of the author's, with nothing of the build around.
            work = tempfile.mkdtemp(prefix="diascope-deb-")
            self.addCleanup(shutil.rmtree, work, True)
            shutil.copy(make_picture("deb-red.jpg", "xc:red"), os.path.join(work, "red.jpg"))
            env = {"PATH": "/usr/bin:/bin", "HOME": work, "LANG": "C.UTF-8"}
            packed = subprocess.run(["diascope-pack", "-q", "-n", "Deb Show", "--sustain", "60", "-o", "Deb Show.exe",
                                     "red.jpg"], cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(packed.returncode, 0, packed.stdout.decode())
            saver = session.install(os.path.join(work, "Deb Show.exe"), "C:\\savers\\Deb Show.scr")
            session.mouse_to(10, 10)
            run = session.start(saver, "/s")
            session.find_window("Screen Saver Window")
            self.assertTrue(wait_until(lambda: near(session.screen()[640, 400], RED), 20),
                            "the packed saver did not show its slide")
            session.key("x")
            self.assertEqual(run.wait(15), 0, run.output())

            page = subprocess.run(["man", "-P", "cat", "diascope-pack"], env=dict(env, MANWIDTH="80"),
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
            self.assertIn("--fit", page)
            self.assertIn(VERSION, page)
            completed = subprocess.run(
                ["bash", "-c", "source /usr/share/bash-completion/completions/diascope-pack; "
                 "COMP_WORDS=(diascope-pack --mot); COMP_CWORD=1; _diascope_pack; echo ${COMPREPLY[*]}"],
                env=env, stdout=subprocess.PIPE, check=True).stdout.decode()
            self.assertEqual(completed.split(), ["--motion"])
        finally:
            subprocess.run(["dpkg", "-r", "diascope-pack"], check=True, stdout=subprocess.DEVNULL)
        self.assertEqual([f for f in files if os.path.lexists(f)], [])
        self.assertFalse(os.path.exists("/usr/lib/diascope"))


if __name__ == "__main__":
    unittest.main()
