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
from harness import BUILD, PACKER, PLAYER, WineSession  # noqa: E402

DEMO = os.path.join(BUILD, "demo")
SLIDES = os.path.join(DEMO, "slides")
SHOTS = os.path.join(DEMO, "screenshots")
INSTALLER = os.path.join(DEMO, "Diascope Demo.exe")

# ImageMagick recipes: name, size, generator arguments.
SAMPLES = [
    ("01-sunset.jpg", "800x600", ["gradient:#1a2a6c-#fdbb2d"]),
    ("02-plasma.jpg", "1024x768", ["plasma:fractal", "-blur", "0x2"]),
    ("03-rings.bmp", "640x480", ["radial-gradient:#ffffff-#203060", "-type", "Palette", "-colors", "64"]),
    ("04-checks.bmp", "400x300", ["pattern:checkerboard", "-scale", "400%", "-fill", "#3060c0", "-opaque", "black"]),
    ("05-dusk.jpg", "1280x720", ["gradient:#0f2027-#2c5364", "-swirl", "180"]),
]


def make_slides():
    os.makedirs(SLIDES, exist_ok=True)
    paths = []
    for name, size, recipe in SAMPLES:
        path = os.path.join(SLIDES, name)
        if not os.path.exists(path):
            target = ("BMP3:" + path) if name.endswith(".bmp") else path
            subprocess.run(["convert", "-size", size, *recipe, target], check=True)
        paths.append(path)
    title = os.path.join(SLIDES, "title.bmp")
    if not os.path.exists(title):
        subprocess.run(["convert", "-size", "249x25", "gradient:#203060-#4080ff", "BMP3:" + title], check=True)
    return title, paths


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
    """Screenshots at half-second steps, each named after what it shows: a
    picture that the next half second changes is in a transition."""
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
    kinds = {"transition": 0, "rest": 0}
    for number, (frame, after) in enumerate(zip(frames, frames[1:]), 1):
        kind = "rest" if frame.raw == after.raw else "transition"
        kinds[kind] += 1
        path = os.path.join(SHOTS, f"full-screen-{number:02d}-{kind}.png")
        frame.save(path)
    print(f"demo: {len(frames) - 1} full-screen screenshots in {SHOTS}: "
          f"{kinds['transition']} in the middle of a transition, {kinds['rest']} at rest "
          f"(full-screen-NN-transition.png, full-screen-NN-rest.png)", flush=True)
    end(run, session, "x")
    print(f"demo: the saver {'still runs' if run.running() else 'ended on a key'}", flush=True)


def main():
    title, slides = make_slides()
    pack(title, slides)
    display = os.environ.get("DISPLAY")
    prefix = os.path.join(DEMO, "wineprefix")
    shutil.rmtree(SHOTS, ignore_errors=True)
    os.makedirs(SHOTS, exist_ok=True)
    with WineSession("demo", display=display, prefix=prefix) as session:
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
