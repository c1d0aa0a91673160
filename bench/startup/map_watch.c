/* Reports each top-level window mapped on the display and, for each, its first frame that shows
 * the splash page and, given the service page's colour as RRGGBB (the one argument), its first
 * frame that shows the service page. One line per event, as soon as it happens:
 *   mapped <ns> <pid> <ticks>   its MapNotify arrived
 *   painted <ns> <pid>          the middle of the window first showed the page's marks
 *   service <ns> <pid>          the middle of the window first showed the service page's colour
 * <ns> is the CLOCK_MONOTONIC time in nanoseconds, <pid> the pid the window names in _NET_WM_PID
 * (0 when it names none) and <ticks> the CPU time that process had used by then, in clock ticks
 * (-1 when unknown). The page's marks are its coloured ink (the envelope, the plate): a freshly
 * mapped web view is blank, and the page's background is all but white, so the first strongly
 * coloured pixel in the middle of the window is the page painted. The service page is one flat
 * colour that the splash page never shows across the window's middle. The start-up driver reads
 * these lines. It reaches the display through libX11, as the measured programs do, so it watches
 * the same server even where several private displays share one socket directory. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

/* Windows mapped but not yet painted, sampled every SAMPLE_MS until their marks show and then,
 * with a service colour given, until it shows. */
#define MAX_WATCHED 16
#define SAMPLE_MS 4
/* A channel spread this large is ink, not the page's near-white background or a blank view. */
#define INK_SPREAD 64

struct watched {
  Window window;
  long pid;
  int painted;
};

static struct watched watched[MAX_WATCHED];
static int watched_count = 0;

static long long now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static long window_pid(Display* display, Window window, Atom pid_atom) {
  Atom type;
  int format;
  unsigned long count;
  unsigned long after;
  unsigned char* data = NULL;
  long pid = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != NULL) {
    /* Xlib hands 32-bit items back as longs. */
    if (format == 32 && count == 1) {
      pid = *(long*)data;
    }
    XFree(data);
  }
  return pid;
}

static long long cpu_ticks(long pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE* file = fopen(path, "r");
  if (file == NULL) {
    return -1;
  }
  char line[1024];
  size_t length = fread(line, 1, sizeof line - 1, file);
  fclose(file);
  line[length] = '\0';
  /* The command name may hold spaces and parentheses: the fields start after the last ')'. */
  const char* fields = strrchr(line, ')');
  unsigned long long user;
  unsigned long long system;
  /* State and ten more fields come before utime and stime. */
  if (fields == NULL || sscanf(fields + 1, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu",
                               &user, &system) != 2) {
    return -1;
  }
  return (long long)(user + system);
}

/* True when one of three columns through the middle half of the window (at the centre and 40
 * pixels either side, where the envelope's edges and the plate cross) holds an ink pixel. */
static int shows_marks(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) {
    return 0;
  }
  const int top = attributes.height / 4;
  const int height = attributes.height / 2;
  for (int offset = -40; offset <= 40; offset += 40) {
    const int x = attributes.width / 2 + offset;
    if (x < 0 || x >= attributes.width || height <= 0) {
      continue;
    }
    XImage* image = XGetImage(display, window, x, top, 1, (unsigned)height, AllPlanes, ZPixmap);
    if (image == NULL) {
      continue;
    }
    int found = 0;
    for (int y = 0; y < height && !found; ++y) {
      unsigned long pixel = XGetPixel(image, 0, y);
      int r = (int)((pixel & image->red_mask) >> 16);
      int g = (int)((pixel & image->green_mask) >> 8);
      int b = (int)(pixel & image->blue_mask);
      int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
      int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
      found = high - low >= INK_SPREAD;
    }
    XDestroyImage(image);
    if (found) {
      return 1;
    }
  }
  return 0;
}

/* True when the window's middle row shows `colour` (0xRRGGBB) at the centre and 40 pixels either
 * side. */
static int shows_colour(Display* display, Window window, unsigned long colour) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      attributes.width < 81 || attributes.height < 1) {
    return 0;
  }
  XImage* image = XGetImage(display, window, attributes.width / 2 - 40, attributes.height / 2, 81,
                            1, AllPlanes, ZPixmap);
  if (image == NULL) {
    return 0;
  }
  int found = 1;
  for (int x = 0; x <= 80 && found; x += 40) {
    unsigned long pixel = XGetPixel(image, x, 0);
    unsigned long rgb = ((pixel & image->red_mask) >> 16) << 16 |
                        ((pixel & image->green_mask) >> 8) << 8 | (pixel & image->blue_mask);
    found = rgb == colour;
  }
  XDestroyImage(image);
  return found;
}

/* A window may be gone before its property is read; that is no reason to stop watching. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static void forget(Window window) {
  for (int i = 0; i < watched_count; ++i) {
    if (watched[i].window == window) {
      watched[i] = watched[--watched_count];
      return;
    }
  }
}

static int report(const char* line) {
  fputs(line, stdout);
  return fflush(stdout) == 0;
}

int main(int argc, char** argv) {
  const int watch_service = argc == 2;
  const unsigned long service_colour = watch_service ? strtoul(argv[1], NULL, 16) : 0;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "startup_map_watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);

  char line[128];
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == DestroyNotify) {
        forget(event.xdestroywindow.window);
        continue;
      }
      if (event.type != MapNotify || event.xmap.override_redirect) {
        continue;
      }
      long long at = now_ns();
      long pid = window_pid(display, event.xmap.window, pid_atom);
      snprintf(line, sizeof line, "mapped %lld %ld %lld\n", at, pid,
               pid > 0 ? cpu_ticks(pid) : -1LL);
      if (!report(line)) {
        return 0; /* the driver has gone */
      }
      if (watched_count < MAX_WATCHED) {
        watched[watched_count].window = event.xmap.window;
        watched[watched_count].pid = pid;
        watched[watched_count].painted = 0;
        ++watched_count;
      }
    }
    for (int i = 0; i < watched_count;) {
      const int shown = watched[i].painted
                            ? shows_colour(display, watched[i].window, service_colour)
                            : shows_marks(display, watched[i].window);
      if (!shown) {
        ++i;
        continue;
      }
      snprintf(line, sizeof line, "%s %lld %ld\n", watched[i].painted ? "service" : "painted",
               now_ns(), watched[i].pid);
      if (!report(line)) {
        return 0;
      }
      if (!watched[i].painted && watch_service) {
        watched[i].painted = 1;
        ++i;
      } else {
        watched[i] = watched[--watched_count];
      }
    }
    /* Wait for the next event, or the next sample while a window waits for its marks. */
    int fd = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    struct timeval timeout = {0, SAMPLE_MS * 1000};
    select(fd + 1, &readable, NULL, NULL, watched_count > 0 ? &timeout : NULL);
  }
}
