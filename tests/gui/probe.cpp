// The real-window scenarios' eyes: reads the X display for them in one
// process where a shell loop would start several tools per look, and
// waits inside itself, so a scenario costs the machine little while it
// waits.
//
// Rectangles are pixels; with --window W they are counted from the client
// origin of window W, else from the screen's. The part outside the screen
// is left out. COLOR is #RRGGBB. FUZZ is a share (%) of the colour cube's
// diagonal, as image tools take it.
//
//   probe shot FILE                      the whole screen as PNG
//   probe box COLOR FUZZ X Y W H         box around those pixels, WxH+X+Y
//                                        from X,Y ("1x1-1-1" when none)
//   probe dark PERCENT X Y W H           pixels whose luma is at most PERCENT
//   probe column X Y H                   "y #RRGGBB" a pixel, downwards
//   probe sum X Y W H                    a checksum of the pixels
//   probe geom W                         "X Y W H": the client area on screen
//   probe focus                          the window holding the input focus
//   probe name W                         the window's title
//   probe windows [NAME]                 shown windows of the program (of
//                                        that title)
//   probe --focus-is W exec PROGRAM ARGS...
//                                        runs the program in its place when W
//                                        holds the focus, else exits 4: keys
//                                        go only where they are meant to
//
// Waits, each bounded by --seconds S; with --pid P they end as soon as
// process P is gone. Exit 0 when the condition holds, 1 when the bound
// passed (the last state seen on standard output), 3 when P ended.
//
//   probe [--prefix] wait-focused NAME   the focused window is shown and has
//                                        that title (or one that begins so);
//                                        prints its id
//   probe [--prefix] wait-focused-not NAME
//                                        the focused window is a shown window
//                                        of the program whose title is not
//                                        NAME (nor begins so); prints its id
//   probe wait-focus W                   W holds the focus
//   probe wait-window NAME               a shown window of that title; its id
//   probe wait-gone W                    W is not shown
//   probe wait-popup                     a menu or tip of the program is shown
//   probe wait-no-popup                  no menu or tip of the program is shown
//   probe wait-ring W COLOR FUZZ X Y W H MIN
//                                        W holds the focus and the rectangle
//                                        has at least MIN pixels of COLOR
//                                        along its edges, its inside (5
//                                        pixels in) next to none: an outline
//                                        drawn, not an area of that colour
//                                        left on the screen by another window
//   probe wait-outline W COLOR FUZZ X Y W H
//                                        W holds the focus and the box around
//                                        COLOR lies inside the rectangle, an
//                                        outline: at most half the box holds
//                                        COLOR
//   probe wait-color W COLOR FUZZ X Y W H MIN
//                                        W holds the focus and the rectangle
//                                        has at least MIN pixels of COLOR
//   probe wait-change X Y W H SUM        the rectangle's checksum is not SUM
//   probe wait-dark PERCENT MIN X Y W H  at least MIN pixels of the rectangle
//                                        have a luma of at most PERCENT (text
//                                        is drawn there)
//   probe wait-light PERCENT MIN X Y W H at least MIN pixels have a luma of at
//                                        least PERCENT (a white field is
//                                        drawn there)
//   probe cursor                         a checksum of the pointer's image
//   probe wait-cursor-not SUM            the pointer shows another image
//                                        (told by the server as it changes,
//                                        a change too short for its image to
//                                        be read known by its serial; a blank
//                                        1x1 pointer does not count)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

Display *dpy = nullptr;
bool xFailed = false;

int xError(Display *, XErrorEvent *) {
  xFailed = true;
  return 0;
}

struct Rgb {
  int r, g, b;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Grab {
  Rect on;                   // the part of the request on the screen
  std::vector<uint8_t> rgb;  // three bytes a pixel, row after row
  Rgb at(int i, int j) const {
    const uint8_t *p = &rgb[(size_t(j) * size_t(on.w) + size_t(i)) * 3];
    return {p[0], p[1], p[2]};
  }
};

int usage() {
  std::fprintf(stderr, "probe: bad arguments (see probe.cpp)\n");
  return 2;
}

int shiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const unsigned long max = mask >> shiftOf(mask);
  return uint8_t(((pixel & mask) >> shiftOf(mask)) * 255 / max);
}

// The client area of a window on the screen; nothing when it is gone.
std::optional<Rect> geometry(Window w) {
  xFailed = false;
  Window root, child;
  int x, y, sx, sy;
  unsigned width, height, border, depth;
  if (!XGetGeometry(dpy, w, &root, &x, &y, &width, &height, &border, &depth) || xFailed) return {};
  if (!XTranslateCoordinates(dpy, w, root, 0, 0, &sx, &sy, &child) || xFailed) return {};
  return Rect{sx, sy, int(width), int(height)};
}

void copyPixels(const XImage *img, Grab &g) {
  g.rgb.resize(size_t(g.on.w) * size_t(g.on.h) * 3);
  const bool direct32 = img->bits_per_pixel == 32 && img->red_mask == 0xff0000 && img->green_mask == 0xff00 &&
                        img->blue_mask == 0xff && img->byte_order == LSBFirst;
  for (int j = 0; j < g.on.h; ++j) {
    const auto *row = reinterpret_cast<const uint8_t *>(img->data + size_t(j) * size_t(img->bytes_per_line));
    uint8_t *out = &g.rgb[size_t(j) * size_t(g.on.w) * 3];
    for (int i = 0; i < g.on.w; ++i, out += 3) {
      if (direct32) {
        out[0] = row[4 * i + 2];
        out[1] = row[4 * i + 1];
        out[2] = row[4 * i];
      } else {
        const unsigned long v = XGetPixel(const_cast<XImage *>(img), i, j);
        out[0] = channel(v, img->red_mask);
        out[1] = channel(v, img->green_mask);
        out[2] = channel(v, img->blue_mask);
      }
    }
  }
}

// Large reads go through shared memory when the server offers it: a whole
// screen through the socket costs the server several times as much.
bool grabShared(const Rect &r, Grab &g) {
  if (!XShmQueryExtension(dpy)) return false;
  const int scr = DefaultScreen(dpy);
  XShmSegmentInfo si{};
  XImage *img = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap, nullptr,
                                &si, unsigned(r.w), unsigned(r.h));
  if (!img) return false;
  si.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * size_t(img->height), IPC_CREAT | 0600);
  if (si.shmid < 0) {
    XDestroyImage(img);
    return false;
  }
  si.shmaddr = img->data = static_cast<char *>(shmat(si.shmid, nullptr, 0));
  shmctl(si.shmid, IPC_RMID, nullptr);  // gone once both sides let go
  bool ok = si.shmaddr != reinterpret_cast<char *>(-1);
  if (ok) {
    si.readOnly = False;
    xFailed = false;
    ok = XShmAttach(dpy, &si) && XShmGetImage(dpy, DefaultRootWindow(dpy), img, r.x, r.y, AllPlanes);
    XSync(dpy, False);
    ok = ok && !xFailed;
    if (ok) copyPixels(img, g);
    XShmDetach(dpy, &si);
    XSync(dpy, False);
    shmdt(si.shmaddr);
  }
  img->data = nullptr;
  XDestroyImage(img);
  return ok;
}

// The rectangle's pixels; false when the display cannot be read.
bool grab(Rect r, Grab &g) {
  const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, sw), y1 = std::min(r.y + r.h, sh);
  g.on = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  g.rgb.clear();
  if (g.on.w == 0 || g.on.h == 0) return true;
  if (size_t(g.on.w) * size_t(g.on.h) >= 100000 && grabShared(g.on, g)) return true;
  xFailed = false;
  XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), g.on.x, g.on.y, unsigned(g.on.w), unsigned(g.on.h),
                          AllPlanes, ZPixmap);
  if (!img || xFailed) return false;
  copyPixels(img, g);
  XDestroyImage(img);
  return true;
}

bool parseColor(const char *s, Rgb &c) {
  unsigned r, g, b;
  if (std::strlen(s) != 7 || s[0] != '#' || std::sscanf(s + 1, "%2x%2x%2x", &r, &g, &b) != 3) return false;
  c = {int(r), int(g), int(b)};
  return true;
}

bool parseLong(const char *s, long &v) {
  char *end = nullptr;
  v = std::strtol(s, &end, 0);
  return *s && !*end;
}

bool parseDouble(const char *s, double &v) {
  char *end = nullptr;
  v = std::strtod(s, &end);
  return *s && !*end;
}

bool parseRect(char **argv, Rect &r) {
  long v[4];
  for (int i = 0; i < 4; ++i)
    if (!parseLong(argv[i], v[i])) return false;
  r = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
  return true;
}

// Within fuzz: the distance in the RGB cube at most fuzz × its diagonal
// (255·√3), as ImageMagick's -fuzz N% compares.
struct ColorMatch {
  Rgb c;
  double limit2;
  ColorMatch(Rgb color, double percent) : c(color) {
    const double f = percent / 100.0 * 255.0;
    limit2 = 3.0 * f * f;
  }
  bool operator()(const Rgb &p) const {
    const double dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
    return dr * dr + dg * dg + db * db <= limit2;
  }
};

struct Found {
  long n = 0;
  int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
};

Found find(const Grab &g, const ColorMatch &match) {
  Found f;
  for (int j = 0; j < g.on.h; ++j)
    for (int i = 0; i < g.on.w; ++i)
      if (match(g.at(i, j))) {
        ++f.n;
        f.minx = std::min(f.minx, i);
        f.miny = std::min(f.miny, j);
        f.maxx = std::max(f.maxx, i);
        f.maxy = std::max(f.maxy, j);
      }
  return f;
}

// The box from the rectangle asked for, as a crop of it and a trim would
// give it.
std::string boxText(const Found &f, const Grab &g, const Rect &asked) {
  if (f.n == 0) return "1x1-1-1";
  char b[96];
  std::snprintf(b, sizeof b, "%dx%d+%d+%d", f.maxx - f.minx + 1, f.maxy - f.miny + 1, f.minx + g.on.x - asked.x,
                f.miny + g.on.y - asked.y);
  return b;
}

std::string sumText(const Grab &g) {
  const uLong a = adler32(adler32(0, nullptr, 0), g.rgb.data(), uInt(g.rgb.size()));
  const uLong c = crc32(crc32(0, nullptr, 0), g.rgb.data(), uInt(g.rgb.size()));
  char b[96];
  std::snprintf(b, sizeof b, "%dx%d %08lx%08lx", g.on.w, g.on.h, a, c);
  return b;
}

uint32_t be32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); }

void chunk(std::FILE *f, const char *type, const std::vector<uint8_t> &data) {
  const uint32_t len = be32(uint32_t(data.size()));
  std::fwrite(&len, 4, 1, f);
  std::fwrite(type, 1, 4, f);
  uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
  if (!data.empty()) {
    std::fwrite(data.data(), 1, data.size(), f);
    crc = crc32(crc, data.data(), uInt(data.size()));
  }
  const uint32_t c = be32(uint32_t(crc));
  std::fwrite(&c, 4, 1, f);
}

bool writePng(const char *path, const Grab &g) {
  const size_t line = size_t(g.on.w) * 3;
  std::vector<uint8_t> raw(size_t(g.on.h) * (line + 1), 0);  // each row led by "no filter"
  for (int j = 0; j < g.on.h; ++j) std::memcpy(&raw[size_t(j) * (line + 1) + 1], &g.rgb[size_t(j) * line], line);
  uLongf size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), uLong(raw.size()), 1) != Z_OK) return false;
  z.resize(size);
  std::FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::fwrite(sig, 1, 8, f);
  std::vector<uint8_t> ihdr(13, 0);
  const uint32_t w = be32(uint32_t(g.on.w)), h = be32(uint32_t(g.on.h));
  std::memcpy(&ihdr[0], &w, 4);
  std::memcpy(&ihdr[4], &h, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 2;  // truecolour
  chunk(f, "IHDR", ihdr);
  chunk(f, "IDAT", z);
  chunk(f, "IEND", {});
  return std::fclose(f) == 0;
}

// --- windows -------------------------------------------------------------------

Window focused() {
  Window w = None;
  int revert;
  XGetInputFocus(dpy, &w, &revert);
  return w;
}

bool viewable(Window w) {
  xFailed = false;
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, w, &a) && !xFailed && a.map_state == IsViewable;
}

bool overrideRedirect(Window w) {
  xFailed = false;
  XWindowAttributes a;
  return XGetWindowAttributes(dpy, w, &a) && !xFailed && a.override_redirect;
}

std::string title(Window w) {
  static const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
  static const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  for (Atom prop : {netName, Atom(XA_WM_NAME)}) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    xFailed = false;
    if (XGetWindowProperty(dpy, w, prop, 0, 4096, False, prop == netName ? utf8 : AnyPropertyType, &type, &format,
                           &n, &after, &data) == Success &&
        !xFailed && data && format == 8) {
      std::string s(reinterpret_cast<char *>(data), n);
      XFree(data);
      return s;
    }
    if (data) XFree(data);
  }
  return "";
}

bool programWindow(Window w) {
  XClassHint h{};
  xFailed = false;
  if (!XGetClassHint(dpy, w, &h) || xFailed) return false;
  const bool ours = h.res_class && strcasecmp(h.res_class, "vidrol") == 0;
  if (h.res_name) XFree(h.res_name);
  if (h.res_class) XFree(h.res_class);
  return ours;
}

void walk(Window w, std::vector<Window> &out) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  xFailed = false;
  if (!XQueryTree(dpy, w, &root, &parent, &kids, &n) || xFailed) return;
  for (unsigned i = 0; i < n; ++i) {
    out.push_back(kids[i]);
    walk(kids[i], out);
  }
  if (kids) XFree(kids);
}

// Shown windows of the program, in stacking order from the bottom.
std::vector<Window> programWindows(const char *name, bool popupsOnly) {
  std::vector<Window> all, out;
  walk(DefaultRootWindow(dpy), all);
  for (Window w : all)
    if (viewable(w) && programWindow(w) && (!popupsOnly || overrideRedirect(w)) && (!name || title(w) == name))
      out.push_back(w);
  return out;
}

// --- waiting -------------------------------------------------------------------

long pidToWatch = 0;
double seconds = 10;
bool namePrefix = false;

// A process that has ended, reaped or not.
bool ended(long pid) {
  if (kill(pid_t(pid), 0) != 0) return errno == ESRCH;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  std::FILE *f = std::fopen(path, "r");
  if (!f) return true;
  char buf[512];
  const size_t len = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[len] = 0;
  const char *close = std::strrchr(buf, ')');
  return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the check until it holds, the bound passes or the program ends.
// The check says what it saw last, for the caller's message.
int waitFor(const std::function<bool(std::string &)> &check) {
  const double end = now() + seconds;
  std::string seen;
  for (;;) {
    if (check(seen)) {
      if (!seen.empty()) std::printf("%s\n", seen.c_str());
      return 0;
    }
    if (pidToWatch > 0 && ended(pidToWatch)) {
      std::printf("%s\n", seen.c_str());
      return 3;
    }
    if (now() >= end) {
      std::printf("%s\n", seen.c_str());
      return 1;
    }
    const timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// A checksum of the pointer's image as the server shows it now: its size,
// hot spot and pixels; empty when the server cannot tell.
std::string cursorSum(unsigned long *serial = nullptr) {
  XFixesCursorImage *c = XFixesGetCursorImage(dpy);
  if (!c) return {};
  if (serial) *serial = c->cursor_serial;
  std::vector<uint8_t> px;
  px.reserve(size_t(c->width) * c->height * 4);
  for (size_t i = 0; i < size_t(c->width) * c->height; ++i) {
    const uint32_t v = uint32_t(c->pixels[i]);
    for (int k = 0; k < 4; ++k) px.push_back(uint8_t(v >> (8 * k)));
  }
  const uLong a = adler32(adler32(0, nullptr, 0), px.data(), uInt(px.size()));
  char b[96];
  std::snprintf(b, sizeof b, "%dx%d@%d,%d-%08lx", c->width, c->height, c->xhot, c->yhot, a);
  XFree(c);
  return b;
}

// The rectangle on the screen: from the window's client origin when one
// is given. Nothing when that window is gone.
std::optional<Rect> onScreen(Window base, Rect r) {
  if (base == None) return r;
  const auto g = geometry(base);
  if (!g) return {};
  return Rect{g->x + r.x, g->y + r.y, r.w, r.h};
}

}  // namespace

int main(int argc, char **argv) {
  Window base = None, focusIs = None;
  int a = 1;
  for (; a < argc && std::strncmp(argv[a], "--", 2) == 0; ++a) {
    const std::string opt = argv[a];
    long v;
    if (opt == "--prefix") {
      namePrefix = true;
    } else if (a + 1 < argc && opt == "--window" && parseLong(argv[a + 1], v)) {
      base = Window(v);
      ++a;
    } else if (a + 1 < argc && opt == "--focus-is" && parseLong(argv[a + 1], v)) {
      focusIs = Window(v);
      ++a;
    } else if (a + 1 < argc && opt == "--pid" && parseLong(argv[a + 1], v)) {
      pidToWatch = v;
      ++a;
    } else if (a + 1 < argc && opt == "--seconds" && parseDouble(argv[a + 1], seconds)) {
      ++a;
    } else {
      return usage();
    }
  }
  if (a >= argc) return usage();
  const std::string cmd = argv[a];
  char **arg = argv + a + 1;
  const int n = argc - a - 1;

  dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "probe: no display\n");
    return 2;
  }
  XSetErrorHandler(xError);
  Grab g;
  Rect r;
  Rgb color;
  double d;
  long v;

  auto grabAt = [&](Rect asked, Grab &into) {
    const auto s = onScreen(base, asked);
    return s && grab(*s, into);
  };

  if (cmd == "exec" && n >= 1 && focusIs != None) {
    if (focused() != focusIs) return 4;
    XCloseDisplay(dpy);
    std::fflush(stdout);
    execvp(arg[0], arg);
    std::perror(arg[0]);
    return 2;
  }
  if (cmd == "shot" && n == 1) {
    if (!grab({0, 0, 1 << 15, 1 << 15}, g)) return 2;
    return writePng(arg[0], g) ? 0 : 2;
  }
  if (cmd == "box" && n == 6) {
    if (!parseColor(arg[0], color) || !parseDouble(arg[1], d) || !parseRect(arg + 2, r)) return usage();
    const auto s = onScreen(base, r);
    if (!s || !grab(*s, g)) return 2;
    const Found f = find(g, ColorMatch(color, d));
    std::printf("%s\n", boxText(f, g, *s).c_str());
    return 0;
  }
  // Pixels of the grab whose luma is at most (or, light, at least) that
  // share of white.
  auto darkIn = [](const Grab &from, double percent, bool light = false) {
    const double limit = percent / 100.0 * 255.0;
    long n = 0;
    for (size_t k = 0; k + 2 < from.rgb.size(); k += 3) {
      const double luma = 0.212656 * from.rgb[k] + 0.715158 * from.rgb[k + 1] + 0.072186 * from.rgb[k + 2];
      if (light ? luma >= limit : luma <= limit) ++n;
    }
    return n;
  };
  if (cmd == "dark" && n == 5) {
    if (!parseDouble(arg[0], d) || !parseRect(arg + 1, r)) return usage();
    if (!grabAt(r, g)) return 2;
    std::printf("%ld\n", darkIn(g, d));
    return 0;
  }
  if (cmd == "column" && n == 3) {
    long x, y, h;
    if (!parseLong(arg[0], x) || !parseLong(arg[1], y) || !parseLong(arg[2], h)) return usage();
    const auto s = onScreen(base, {int(x), int(y), 1, int(h)});
    if (!s || !grab(*s, g)) return 2;
    for (int j = 0; j < g.on.h; ++j) {
      const Rgb p = g.at(0, j);
      std::printf("%d #%02X%02X%02X\n", g.on.y + j - s->y, p.r, p.g, p.b);
    }
    return 0;
  }
  if (cmd == "sum" && n == 4) {
    if (!parseRect(arg, r)) return usage();
    if (!grabAt(r, g)) return 2;
    std::printf("%s\n", sumText(g).c_str());
    return 0;
  }
  if (cmd == "geom" && n == 1) {
    if (!parseLong(arg[0], v)) return usage();
    const auto s = geometry(Window(v));
    if (!s) return 1;
    std::printf("%d %d %d %d\n", s->x, s->y, s->w, s->h);
    return 0;
  }
  if (cmd == "focus" && n == 0) {
    std::printf("%lu\n", focused());
    return 0;
  }
  if (cmd == "name" && n == 1) {
    if (!parseLong(arg[0], v)) return usage();
    std::printf("%s\n", title(Window(v)).c_str());
    return 0;
  }
  if (cmd == "windows" && n <= 1) {
    for (Window w : programWindows(n ? arg[0] : nullptr, false)) std::printf("%lu\n", w);
    return 0;
  }

  // Waits.
  if (cmd == "wait-focused" && n == 1) {
    const std::string name = arg[0];
    return waitFor([&](std::string &seen) {
      const Window f = focused();
      const std::string t = f > PointerRoot ? title(f) : "";
      if ((namePrefix ? t.rfind(name, 0) == 0 : t == name) && viewable(f)) {
        seen = std::to_string(f);
        return true;
      }
      seen = "focus: \"" + t + "\"";
      return false;
    });
  }
  if (cmd == "wait-focused-not" && n == 1) {
    const std::string name = arg[0];
    return waitFor([&](std::string &seen) {
      const Window f = focused();
      const std::string t = f > PointerRoot ? title(f) : "";
      seen = "focus: \"" + t + "\"";
      if (f <= PointerRoot || t.empty() || (namePrefix ? t.rfind(name, 0) == 0 : t == name)) return false;
      if (!viewable(f) || !programWindow(f)) return false;
      seen = std::to_string(f);
      return true;
    });
  }
  if ((cmd == "wait-focus" || cmd == "wait-gone") && n == 1) {
    if (!parseLong(arg[0], v)) return usage();
    const Window w = Window(v);
    return waitFor([&](std::string &seen) {
      if (cmd == "wait-gone") return !viewable(w);
      const Window f = focused();
      seen = "focus: \"" + (f > PointerRoot ? title(f) : std::string()) + "\"";
      if (f != w) return false;
      seen.clear();
      return true;
    });
  }
  if (cmd == "wait-no-popup" && n == 0) {
    return waitFor([&](std::string &seen) {
      const auto ws = programWindows(nullptr, true);
      seen = ws.empty() ? std::string() : "a popup is shown: " + std::to_string(ws.front());
      return ws.empty();
    });
  }
  if ((cmd == "wait-window" && n == 1) || (cmd == "wait-popup" && n == 0)) {
    return waitFor([&](std::string &seen) {
      const auto ws = programWindows(n ? arg[0] : nullptr, cmd == "wait-popup");
      if (ws.empty()) return false;
      seen = std::to_string(ws.front());
      return true;
    });
  }
  if (((cmd == "wait-ring" || cmd == "wait-color") && n == 8) || (cmd == "wait-outline" && n == 7)) {
    long min = 0;
    const bool inRect = cmd != "wait-outline";
    if (!parseLong(arg[0], v) || !parseColor(arg[1], color) || !parseDouble(arg[2], d) || !parseRect(arg + 3, r) ||
        (inRect && !parseLong(arg[7], min)))
      return usage();
    const Window w = Window(v);
    const ColorMatch match(color, d);
    return waitFor([&](std::string &seen) {
      if (focused() != w) {
        seen = "focus elsewhere";
        return false;
      }
      // The outline is looked for in the whole window, then placed.
      const auto whole = geometry(w);
      if (!whole) return false;
      const Rect area = inRect ? Rect{whole->x + r.x, whole->y + r.y, r.w, r.h} : *whole;
      if (!grab(area, g)) return false;
      const Found f = find(g, match);
      if (cmd == "wait-color") {
        seen = std::to_string(f.n) + " pixels of the colour";
        return f.n >= min;
      }
      if (cmd == "wait-ring") {
        long inside = 0, insideArea = 0;
        for (int j = 5; j < g.on.h - 5; ++j)
          for (int i = 5; i < g.on.w - 5; ++i, ++insideArea)
            if (match(g.at(i, j))) ++inside;
        seen = std::to_string(f.n) + " outline pixels, " + std::to_string(inside) + " inside";
        return f.n >= min && inside * 10 <= insideArea;
      }
      seen = boxText(f, g, area);
      if (f.n == 0) return false;
      const int bx = f.minx + g.on.x - area.x, by = f.miny + g.on.y - area.y;
      const int bw = f.maxx - f.minx + 1, bh = f.maxy - f.miny + 1;
      return bw > 4 && f.n * 2 <= long(bw) * bh && bx >= r.x && by >= r.y && bx + bw <= r.x + r.w &&
             by + bh <= r.y + r.h;
    });
  }
  if (cmd == "wait-change" && n == 5) {
    if (!parseRect(arg, r)) return usage();
    const std::string before = arg[4];
    return waitFor([&](std::string &seen) {
      if (!grabAt(r, g)) return false;
      seen = sumText(g);
      if (seen == before) return false;
      seen.clear();
      return true;
    });
  }
  if ((cmd == "wait-dark" || cmd == "wait-light") && n == 6) {
    long min = 0;
    if (!parseDouble(arg[0], d) || !parseLong(arg[1], min) || !parseRect(arg + 2, r)) return usage();
    const bool light = cmd == "wait-light";
    return waitFor([&](std::string &seen) {
      if (!grabAt(r, g)) return false;
      const long found = darkIn(g, d, light);
      seen = std::to_string(found) + (light ? " light pixels" : " dark pixels");
      if (found < min) return false;
      seen.clear();
      return true;
    });
  }
  if (cmd == "cursor" && n == 0) {
    const std::string c = cursorSum();
    if (c.empty()) return 1;
    std::printf("%s\n", c.c_str());
    return 0;
  }
  if (cmd == "wait-cursor-not" && n == 1) {
    int event = 0, error = 0;
    if (!XFixesQueryExtension(dpy, &event, &error)) return 2;
    const std::string before = arg[0];
    XFixesSelectCursorInput(dpy, DefaultRootWindow(dpy), XFixesDisplayCursorNotifyMask);
    XSync(dpy, False);
    // Woken by each change the server tells, the image read at once. A
    // blank pointer (1x1), shown for a moment while windows change, is no
    // image of its own.
    const double end = now() + seconds;
    auto blank = [](const std::string &c) { return c.rfind("1x1@", 0) == 0; };
    auto other = [&](const std::string &c) { return !c.empty() && c != before && !blank(c); };
    // Each image the server shows has a serial, told with its change: a
    // pointer shown and taken back before its image could be read (set and
    // restored in one go by a busy program) is known by a serial that is
    // neither the one looked for nor one seen blank.
    std::vector<unsigned long> known;   // serials of the image looked for
    std::vector<unsigned long> blanks;  // serials seen blank
    auto has = [](const std::vector<unsigned long> &v, unsigned long x) {
      return std::find(v.begin(), v.end(), x) != v.end();
    };
    unsigned long serial = 0;
    std::string seen = cursorSum(&serial);
    auto learn = [&](const std::string &c, unsigned long sn) {
      if (c == before && !has(known, sn)) known.push_back(sn);
      if (blank(c) && !has(blanks, sn)) blanks.push_back(sn);
    };
    learn(seen, serial);
    bool flashed = false;
    while (!other(seen) && !flashed) {
      if (pidToWatch > 0 && ended(pidToWatch)) {
        std::printf("%s\n", seen.c_str());
        return 3;
      }
      const double left = end - now();
      if (left <= 0) {
        std::printf("%s\n", seen.c_str());
        return 1;
      }
      if (!XPending(dpy)) {
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        const double step = std::min(left, 0.2);
        timeval tv{long(step), long((step - double(long(step))) * 1e6)};
        select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &tv);
      }
      std::vector<unsigned long> told;
      while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == event + XFixesCursorNotify)
          told.push_back(reinterpret_cast<XFixesCursorNotifyEvent *>(&e)->cursor_serial);
      }
      seen = cursorSum(&serial);
      learn(seen, serial);
      for (unsigned long t : told)
        if (t != serial && !has(known, t) && !has(blanks, t)) {
          flashed = true;
          seen = "serial " + std::to_string(t) + " shown for a moment";
        }
    }
    std::printf("%s\n", seen.c_str());
    return 0;
  }
  return usage();
}
