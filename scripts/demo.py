"""The demo: packs sample slides made here into an installer under build/demo/
and runs the screen saver under Wine, on $DISPLAY when there is one, otherwise on
a virtual display with screenshots saved in build/demo/screenshots/."""
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
from harness import BUILD, PLAYER, WineSession, ensure_template  # noqa: E402

# The packer users run, not the tests' sanitizer build.
PACKER = os.path.join(BUILD, "release", "diascope-pack")
DEMO = os.path.join(BUILD, "demo")
SLIDES = os.path.join(DEMO, "slides")
SHOTS = os.path.join(DEMO, "screenshots")
INSTALLER = os.path.join(DEMO, "Diascope Demo.exe")

# ImageMagick recipes: name, size, generator arguments, and a colour the slide
# shows over a large part of it (None for the plasma, whose colours are random).
SAMPLES = [
    ("01-sunset.jpg", "800x600", ["gradient:#1a2a6c-#fdbb2d"], "#fdbb2d"),
    ("02-plasma.jpg", "1024x768", ["plasma:fractal", "-blur", "0x2"], None),
    ("03-rings.bmp", "640x480", ["radial-gradient:#ffffff-#203060", "-type", "Palette", "-colors", "64"], "#203060"),
    # The checkerboard pattern is grey40 and grey60; no black in it to recolour.
    ("04-checks.bmp", "100x75", ["pattern:checkerboard", "-scale", "400%", "-fill", "#3060c0", "-opaque", "grey40",
                                 "-fill", "#e8eef8", "-opaque", "grey60", "-type", "Palette"], "#3060c0"),
    ("05-dusk.jpg", "1280x720", ["gradient:#0f2027-#2c5364", "-swirl", "180"], "#2c5364"),
]


def make_slides(folder=SLIDES):
    """Makes the samples (anew each time, so a changed recipe shows); returns
    the title's path and the slides'."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for name, size, recipe, _ in SAMPLES:
        path = os.path.join(folder, name)
        target = ("BMP3:" + path) if name.endswith(".bmp") else path
        subprocess.run(["convert", "-size", size, *recipe, target], check=True)
        paths.append(path)
    title = os.path.join(folder, "title.bmp")
    subprocess.run(["convert", "-size", "249x25", "gradient:#203060-#4080ff", "BMP3:" + title], check=True)
    return title, paths


def frame_kinds(frames):
    """Names each frame "rest" or "transition". A frame equal to a neighbour is a
    slide at rest; another is a transition when it differs from the nearest rest
    frames before and after it (so the last frame before a change, equal to the
    rest before it, is at rest)."""
    count = len(frames)
    steady = [any(0 <= j < count and frames[j] == frames[i] for j in (i - 1, i + 1)) for i in range(count)]

    def nearest_rest(i, step):
        j = i + step
        while 0 <= j < count and not steady[j]:
            j += step
        return j if 0 <= j < count else None

    kinds = []
    for i in range(count):
        rests = [j for j in (nearest_rest(i, -1), nearest_rest(i, 1)) if j is not None]
        at_rest = steady[i] or any(frames[j] == frames[i] for j in rests)
        kinds.append("rest" if at_rest else "transition")
    return kinds


def pack(title, slides):
    subprocess.run([PACKER, "-p", PLAYER, "-o", INSTALLER, "-n", "Diascope Demo", "-t", title,
                    "-u", "http://localhost/", "-e", "random", "-s", "scale-to-fit", "--transition", "15",
                    "--sustain", "4", *slides], check=True)
    subprocess.run([PACKER, "inspect", INSTALLER], check=True)


SAVER = "C:\\windows\\Diascope Demo.scr"


def shoot(session, name):
    shot = session.screenshot(os.path.join(SHOTS, name))
    print(f"demo: screenshot {shot}", flush=True)


def end(run, session, key="Escape"):
    if run.running():
        session.key(key)
        try:
            run.wait(10)
        except TimeoutError:
            run.kill()


def install(session, installer):
    """Runs the installer; on the virtual display it presses Install and
    answers the control panel's message."""
    target = session.host_path(SAVER)
    if os.path.exists(target):
        os.remove(target)  # a demo prefix kept from an earlier run
    print(f"demo: installer: wine {installer}", flush=True)
    run = session.start(installer)
    window = session.find_window("Install / Uninstall")
    if session.display_is_users:
        run.wait(timeout=24 * 3600)  # the user installs, or not
    else:
        time.sleep(1)
        shoot(session, "installer.png")
        geometry = session.xdotool("getwindowgeometry", window)
        x, y = map(int, geometry.split("Position: ")[1].split()[0].split(","))
        w, h = map(int, geometry.split("Geometry: ")[1].split()[0].split("x"))
        session.click(x + w - 3, y + h - 3)  # gives the dialog the keyboard
        session.key("Return")  # Install has the focus
        boxes = run.wait_for_message_box()
        print(f"demo: installer says: {boxes}", flush=True)
        time.sleep(1)
        shoot(session, "installed.png")
        run.dismiss_message_boxes()
    if not os.path.exists(target):
        print("demo: the saver was not installed; copying it there instead", flush=True)
        session.install(INSTALLER, SAVER)


def full_screen(session):
    """Screenshots at half-second steps, each named after what it shows."""
    print(f"demo: full screen: wine {SAVER} /s", flush=True)
    session.mouse_to(session.width // 2, session.height // 2)
    run = session.start(SAVER, "/s")
    session.find_window("Screen Saver Window")
    if session.display_is_users:
        run.wait(timeout=24 * 3600)
        return
    frames = []
    for _ in range(40):
        frames.append(session.screen())
        time.sleep(0.5)
    kinds = frame_kinds([frame.raw for frame in frames])
    for number, (frame, kind) in enumerate(zip(frames, kinds), 1):
        frame.save(os.path.join(SHOTS, f"full-screen-{number:02d}-{kind}.png"))
    print(f"demo: {len(frames)} full-screen screenshots in {SHOTS}: "
          f"{kinds.count('transition')} in the middle of a transition, {kinds.count('rest')} at rest "
          f"(full-screen-NN-transition.png, full-screen-NN-rest.png)", flush=True)
    end(run, session, "x")
    print(f"demo: the saver {'still runs' if run.running() else 'ended on a key'}", flush=True)


def main():
    print("demo: making sample slides", flush=True)
    title, slides = make_slides()
    print("demo: packing them", flush=True)
    pack(title, slides)
    print("demo: preparing Wine (the first time takes about a minute)", flush=True)
    ensure_template()
    display = os.environ.get("DISPLAY")
    prefix = os.path.join(DEMO, "wineprefix")
    shutil.rmtree(SHOTS, ignore_errors=True)
    os.makedirs(SHOTS, exist_ok=True)
    with WineSession("demo", display=display, prefix=prefix) as session:
        # As a user's system runs it: the tests' prefixes keep smooth frames off the card.
        session.software_frames(False)
        install(session, session.install(INSTALLER, "C:\\demo\\Diascope Demo.exe"))
        for label, args, title_text in [("configuration", [SAVER, "/c"], "Configuration"),
                                        ("change-password", [SAVER, "/a", "0"], "Change Password")]:
            print(f"demo: {label}: wine {' '.join(args)}", flush=True)
            run = session.start(*args)
            session.find_window(title_text)
            if display:
                run.wait(timeout=24 * 3600)  # the user closes it
                continue
            time.sleep(2)
            shoot(session, f"{label}.png")
            end(run, session)
        full_screen(session)
    print(f"demo: installer at {INSTALLER}")


if __name__ == "__main__":
    main()
