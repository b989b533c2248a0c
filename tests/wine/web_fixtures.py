"""Fixtures for the web jump under Wine: a stand-in for the online service's
client, a browser that records what it was asked to open, and a test copy of
the hyperlink library (tests/win/dll/urlmon.cpp) that records being loaded."""
import contextlib
import os
import shutil
import time

import harness

DRIVER = os.path.join(harness.WIN_BUILD, "web_jump_driver.exe")
FAKE_AOL = os.path.join(harness.WIN_BUILD, "fake_aol.exe")
FAKE_URLMON = os.path.join(harness.WIN_BUILD, "urlmon.dll")
AOL_DIR = "C:\\AOL test"
BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"


def install_fake_aol(session, directory=AOL_DIR):
    """Puts the stand-in client at DIRECTORY\\AOL.EXE; returns that path."""
    return session.install(FAKE_AOL, directory + "\\AOL.EXE")


def aol_runs(session, directory=AOL_DIR):
    """The command lines the stand-in client in DIRECTORY was started with."""
    return _lines(session.host_path(directory + "\\ran.txt"))


def wait_for_aol_runs(session, count, directory=AOL_DIR, timeout=20):
    """The client writes its record after its starter has gone on."""
    deadline = time.monotonic() + timeout
    while len(aol_runs(session, directory)) < count and time.monotonic() < deadline:
        time.sleep(0.2)
    return aol_runs(session, directory)


class RecordingBrowser:
    """Wine's browser command pointed at a script that records each address."""

    def __init__(self, session):
        self.log = os.path.join(session.prefix, "browser.log")
        script = os.path.join(session.prefix, "browser.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n" % self.log)
        os.chmod(script, 0o755)
        session.reg_add(BROWSER_KEY, "Browsers", "REG_SZ", script)

    def addresses(self):
        """What the browser was asked to open so far (UTF-8 decoded)."""
        return _lines(self.log, "utf-8")

    def wait_for_addresses(self, timeout=20):
        """The browser is started by another process after the jump returns."""
        deadline = time.monotonic() + timeout
        while not self.addresses() and time.monotonic() < deadline:
            time.sleep(0.2)
        return self.addresses()

    def clear(self):
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.log)


def plant_urlmon(host_dir):
    """Puts the test urlmon.dll into a Linux directory; returns its path."""
    os.makedirs(host_dir, exist_ok=True)
    target = os.path.join(host_dir, "urlmon.dll")
    shutil.copyfile(FAKE_URLMON, target)
    return target


def urlmon_loaded(host_dir):
    return os.path.exists(os.path.join(host_dir, "urlmon.dll.loaded"))


def urlmon_calls(host_dir):
    """One line per HlinkNavigateString call: "null=N busy=N" and UTF-16 units."""
    return _lines(os.path.join(host_dir, "urlmon.dll.navigated"))


@contextlib.contextmanager
def system_urlmon(session):
    """The test urlmon.dll in place of the system's, for programs started with
    dll_overrides(session, "urlmon=n,b"); yields the system directory."""
    system = session.host_path("C:\\windows\\system32")
    original = os.path.join(system, "urlmon.dll")
    saved = original + ".saved"
    shutil.move(original, saved)
    try:
        plant_urlmon(system)
        yield system
    finally:
        os.replace(saved, original)
        for suffix in (".loaded", ".navigated"):
            with contextlib.suppress(FileNotFoundError):
                os.remove(original + suffix)


@contextlib.contextmanager
def dll_overrides(session, overrides):
    """Programs started inside get these WINEDLLOVERRIDES entries as well."""
    before = session.env["WINEDLLOVERRIDES"]
    if overrides:
        session.env["WINEDLLOVERRIDES"] = before + ";" + overrides
    try:
        yield
    finally:
        session.env["WINEDLLOVERRIDES"] = before


def _lines(path, encoding="latin-1"):
    if not os.path.exists(path):
        return []
    with open(path, "rb") as f:
        return f.read().decode(encoding).splitlines()
