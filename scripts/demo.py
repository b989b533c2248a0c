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


def main():
    title, slides = make_slides()
    pack(title, slides)
    display = os.environ.get("DISPLAY")
    prefix = os.path.join(DEMO, "wineprefix")
    os.makedirs(SHOTS, exist_ok=True)
    with WineSession("demo", display=display, prefix=prefix) as session:
        installer = session.install(INSTALLER, "C:\\demo\\Diascope Demo.exe")
        saver = session.install(INSTALLER, "C:\\windows\\Diascope Demo.scr")
        runs = [("installer", [installer], None),
                ("configuration", [saver, "/c"], "Configuration"),
                ("change-password", [saver, "/a", "0"], "Change Password"),
                ("full-screen", [saver, "/s"], None)]
        for label, args, title_text in runs:
            print(f"demo: {label}: wine {' '.join(args)}", flush=True)
            run = session.start(*args)
            if display:
                run.wait(timeout=24 * 3600)  # the user closes it
                continue
            if title_text:
                session.find_window(title_text)
            time.sleep(3)
            shot = session.screenshot(os.path.join(SHOTS, f"{label}.png"))
            print(f"demo: screenshot {shot}")
            boxes = run.message_boxes()
            if boxes:
                print(f"demo: message boxes: {boxes}")
            if run.running():
                session.key("Escape")
                try:
                    run.wait(10)
                except TimeoutError:
                    run.kill()
    print(f"demo: installer at {INSTALLER}")


if __name__ == "__main__":
    main()
