/* Loaded into every Wine process of a test through LD_PRELOAD: a write to a
 * file whose name ends in ".scr" waits while the file named by COPY_GATE
 * exists, so the test can look at the installer in the middle of its copy.
 * The first write that waits creates COPY_GATE with ".reached" appended. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

static void wait_at_gate(int fd) {
  const char* gate = getenv("COPY_GATE");
  if (!gate || access(gate, F_OK) != 0) return;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 4) return;
  target[length] = '\0';
  if (strcasecmp(target + length - 4, ".scr") != 0) return;
  char reached[PATH_MAX];
  snprintf(reached, sizeof reached, "%s.reached", gate);
  close(open(reached, O_WRONLY | O_CREAT, 0644));
  while (access(gate, F_OK) == 0) usleep(20000);
}

#define GATED(name, params, args)                                   \
  ssize_t name params {                                             \
    static ssize_t(*real) params;                                   \
    if (!real) real = (ssize_t(*) params)dlsym(RTLD_NEXT, #name);   \
    wait_at_gate(fd);                                               \
    return real args;                                               \
  }

GATED(write, (int fd, const void* buffer, size_t count), (fd, buffer, count))
GATED(pwrite, (int fd, const void* buffer, size_t count, off_t offset), (fd, buffer, count, offset))
GATED(pwrite64, (int fd, const void* buffer, size_t count, off64_t offset), (fd, buffer, count, offset))
