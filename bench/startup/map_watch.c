/* Reports each top-level window mapped on the display, one line as soon as its MapNotify
 * arrives: the CLOCK_MONOTONIC time in nanoseconds, the pid the window names in _NET_WM_PID
 * (0 when it names none) and the CPU time that process had used by then, in clock ticks (-1 when
 * unknown). The start-up driver reads these lines. It reaches the display through libX11, as the
 * measured programs do, so it watches the same server even where several private displays share
 * one socket directory. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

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

/* A window may be gone before its property is read; that is no reason to stop watching. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

int main(void) {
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

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify || event.xmap.override_redirect) {
      continue;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long pid = window_pid(display, event.xmap.window, pid_atom);
    printf("%lld %ld %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, pid,
           pid > 0 ? cpu_ticks(pid) : -1LL);
    if (fflush(stdout) != 0) {
      return 0; /* the driver has gone */
    }
  }
}
