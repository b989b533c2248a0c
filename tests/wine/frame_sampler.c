/* Counts the pictures that reach an X screen, from outside: grabs a region of
 * the root window through MIT-SHM as fast as it can and prints one line per
 * change of the picture (the first grab counts as one):
 *
 *   MS HASH MEAN BLACK
 *
 * MS the milliseconds since the start at the middle of the grab; HASH 64 bits
 * in hex of every STEP-th row of the region, whole; MEAN the mean brightness
 * (0..255, of r + g + b over 3) and BLACK the fraction of pixels whose
 * channels are all below V, both of every STEP-th pixel of those rows. A
 * change is any pixel of the region changed. Last comes
 * "# grabs N seconds S changes C start T", the sampler's own speed and its
 * start on the system's monotonic clock, in seconds.
 *
 *   frame_sampler [--seconds S] [--changes N] [--region X,Y,W,H] [--step N]
 *                 [--black-below V] [--every MS]
 *
 * It stops after S seconds (default 5) or N changes, whichever comes first,
 * or at a SIGTERM, which ends it as its seconds' end would;
 * the region is the whole screen by default, the step 1 and V 16. --every
 * starts a grab only every MS milliseconds (default 0: one after the other),
 * which leaves the processors to the program watched: the X server works
 * for every grab as hard as the sampler does. On an Xvfb
 * a whole 3840x2160 screen is too much to see 60 changes a second (the server
 * copies every grab): a band across it is not.
 * Exit status 0, 1 when the display cannot be read, 2 for a wrong argument. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <inttypes.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

/* Set by SIGTERM: the sampling ends and says what it saw. */
static volatile sig_atomic_t stop_requested = 0;

static void request_stop(int signal_number) {
  (void)signal_number;
  stop_requested = 1;
}

struct options {
  double seconds;
  long changes;
  int x, y, width, height; /* width 0: the whole root window */
  int step;
  int black_below;
  double every_ms;
};

struct grab {
  XImage* image;
  XShmSegmentInfo shm;
  int attached;
};

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_until(double ms) {
  const double left = ms - now_ms();
  if (left <= 0) return;
  const struct timespec wait = {(time_t)(left / 1e3), (long)(fmod(left, 1e3) * 1e6)};
  nanosleep(&wait, NULL);
}

static int parse(int argc, char** argv, struct options* o) {
  *o = (struct options){5.0, 0, 0, 0, 0, 0, 1, 16, 0.0};
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : NULL;
    char* end = NULL;
    if (!value) return 0;
    if (!strcmp(argv[i], "--seconds")) {
      o->seconds = strtod(value, &end);
      if (*end || !(o->seconds > 0)) return 0;
    } else if (!strcmp(argv[i], "--changes")) {
      o->changes = strtol(value, &end, 10);
      if (*end || o->changes < 1) return 0;
    } else if (!strcmp(argv[i], "--region")) {
      if (sscanf(value, "%d,%d,%d,%d", &o->x, &o->y, &o->width, &o->height) != 4 || o->x < 0 || o->y < 0 ||
          o->width < 1 || o->height < 1)
        return 0;
    } else if (!strcmp(argv[i], "--step")) {
      o->step = (int)strtol(value, &end, 10);
      if (*end || o->step < 1) return 0;
    } else if (!strcmp(argv[i], "--every")) {
      o->every_ms = strtod(value, &end);
      if (*end || !(o->every_ms >= 0 && o->every_ms <= 1000)) return 0;
    } else if (!strcmp(argv[i], "--black-below")) {
      o->black_below = (int)strtol(value, &end, 10);
      if (*end || o->black_below < 0 || o->black_below > 256) return 0;
    } else {
      return 0;
    }
    ++i;
  }
  return 1;
}

static int make_grab(Display* display, int width, int height, struct grab* g) {
  const int screen = DefaultScreen(display);
  memset(g, 0, sizeof *g);
  g->image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, NULL,
                             &g->shm, (unsigned)width, (unsigned)height);
  if (!g->image) return 0;
  g->shm.shmid = shmget(IPC_PRIVATE, (size_t)g->image->bytes_per_line * height, IPC_CREAT | 0600);
  if (g->shm.shmid < 0) return 0;
  g->shm.shmaddr = g->image->data = shmat(g->shm.shmid, NULL, 0);
  /* Marked for removal at once, so no segment outlives the process. */
  shmctl(g->shm.shmid, IPC_RMID, NULL);
  if (g->shm.shmaddr == (char*)-1) {
    g->image->data = NULL;
    return 0;
  }
  g->shm.readOnly = False;
  if (!XShmAttach(display, &g->shm)) return 0;
  g->attached = 1;
  return 1;
}

static void free_grab(Display* display, struct grab* g) {
  if (g->attached) XShmDetach(display, &g->shm);
  if (g->image && g->image->data) shmdt(g->shm.shmaddr);
  if (g->image) {
    g->image->data = NULL;
    XDestroyImage(g->image);
  }
}

static unsigned channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long bits = mask >> shift;
  return (unsigned)(((pixel >> shift) & bits) * 255 / bits);
}

static uint64_t mix(uint64_t h) {
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  return h ^ (h >> 31);
}

struct figures {
  uint64_t hash;
  double mean, black;
};

/* One pass over every STEP-th row, hashed whole: reading a 3840x2160 grab
 * twice would take longer than a frame lasts. Four lanes keep the hash's
 * multiplies off one chain, so it goes at about the speed of reading. */
static struct figures measure(const XImage* image, int step, int black_below) {
  const int packed = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                     image->blue_mask == 0xFF;
  const unsigned below = (unsigned)black_below;
  const size_t row_bytes = (size_t)image->width * (size_t)(image->bits_per_pixel / 8);
  uint64_t lane[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0x27D4EB2F165667C5u};
  uint64_t sum = 0, dark = 0, count = 0;
  for (int y = 0; y < image->height; y += step) {
    const unsigned char* row = (const unsigned char*)image->data + (size_t)y * image->bytes_per_line;
    size_t i = 0;
    for (; i + 32 <= row_bytes; i += 32) {
      for (int k = 0; k < 4; ++k) {
        uint64_t word;
        memcpy(&word, row + i + 8 * k, 8);
        lane[k] = (lane[k] ^ word) * 0x100000001B3u;
        lane[k] ^= lane[k] >> 29; /* a product's high bits never reach its low ones */
      }
    }
    for (; i < row_bytes; ++i) lane[0] = (lane[0] ^ row[i]) * 0x100000001B3u;
    uint32_t row_sum = 0, row_dark = 0; /* even 65535 * 765 fits */
    if (packed) {
      const uint32_t* pixels = (const uint32_t*)row; /* rows of 32-bit pixels are aligned */
      for (int x = 0; x < image->width; x += step) {
        const unsigned r = pixels[x] >> 16 & 0xFF, g = pixels[x] >> 8 & 0xFF, b = pixels[x] & 0xFF;
        row_sum += r + g + b;
        row_dark += (r < below) & (g < below) & (b < below);
      }
    } else {
      for (int x = 0; x < image->width; x += step) {
        const unsigned long p = XGetPixel((XImage*)image, x, y);
        const unsigned r = channel(p, image->red_mask), g = channel(p, image->green_mask),
                       b = channel(p, image->blue_mask);
        row_sum += r + g + b;
        row_dark += (r < below) & (g < below) & (b < below);
      }
    }
    sum += row_sum;
    dark += row_dark;
    count += (uint64_t)(image->width + step - 1) / (uint64_t)step;
  }
  uint64_t hash = 0;
  for (int k = 0; k < 4; ++k) hash = mix(hash ^ lane[k]);
  return (struct figures){hash, (double)sum / 3.0 / (double)count, (double)dark / (double)count};
}

int main(int argc, char** argv) {
  struct options o;
  if (!parse(argc, argv, &o)) {
    fprintf(stderr,
            "usage: frame_sampler [--seconds S] [--changes N] [--region X,Y,W,H] [--step N] [--black-below V]"
            " [--every MS]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "frame_sampler: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes root_attributes;
  XGetWindowAttributes(display, root, &root_attributes);
  if (!o.width) o.width = root_attributes.width, o.height = root_attributes.height;
  int status = 1;
  struct grab grabs[2] = {{0}, {0}};
  int made = 0;
  if (!XShmQueryExtension(display)) {
    fprintf(stderr, "frame_sampler: the display has no MIT-SHM\n");
  } else if (o.x > root_attributes.width - o.width || o.y > root_attributes.height - o.height) {
    fprintf(stderr, "frame_sampler: region %d,%d,%d,%d is not inside the %dx%d screen\n", o.x, o.y, o.width,
            o.height, root_attributes.width, root_attributes.height);
    status = 2;
  } else {
    for (; made < 2 && make_grab(display, o.width, o.height, &grabs[made]); ++made) {}
    if (made < 2) fprintf(stderr, "frame_sampler: cannot make a shared-memory image of %dx%d\n", o.width, o.height);
  }
  if (made == 2) {
    /* Two images in turn: the newest is compared with the one before, and only
     * a change is hashed and measured. */
    const size_t bytes = (size_t)grabs[0].image->bytes_per_line * o.height;
    struct sigaction stop;
    memset(&stop, 0, sizeof(stop));
    stop.sa_handler = request_stop;
    sigaction(SIGTERM, &stop, NULL);
    const double start = now_ms();
    long grab_count = 0, changes = 0;
    int current = 0;
    double elapsed = 0;
    status = 0;
    while (elapsed < o.seconds * 1e3 && (!o.changes || changes < o.changes) && !stop_requested) {
      const double before = now_ms();
      if (!XShmGetImage(display, root, grabs[current].image, o.x, o.y, AllPlanes)) {
        fprintf(stderr, "frame_sampler: XShmGetImage failed\n");
        status = 1;
        break;
      }
      const double after = now_ms();
      ++grab_count;
      if (grab_count == 1 || memcmp(grabs[current].image->data, grabs[!current].image->data, bytes) != 0) {
        const struct figures f = measure(grabs[current].image, o.step, o.black_below);
        printf("%.1f %016" PRIx64 " %.2f %.4f\n", (before + after) / 2 - start, f.hash, f.mean, f.black);
        ++changes;
        current = !current;
      }
      elapsed = after - start;
      sleep_until(before + o.every_ms);
    }
    printf("# grabs %ld seconds %.3f changes %ld start %.4f\n", grab_count, elapsed / 1e3, changes, start / 1e3);
  }
  /* A half-made image is freed as well. */
  for (int i = 0; i < 2; ++i) free_grab(display, &grabs[i]);
  XCloseDisplay(display);
  return status;
}
