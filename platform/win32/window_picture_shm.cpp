// A window's picture in an image shared with the X server. The server is asked to show it and
// tells when it has read it; the image is written again only once that word has come (the
// window's event pump reads it), so a frame never waits for a reply of the server. Kept apart:
// the X headers' macros must not reach the rest of the platform. The X libraries are the ones
// SDL has loaded; they are looked up rather than linked.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/win32/window_picture.h"

namespace platform::win {

namespace {

// A segment made ahead of the first picture, on a thread of its own: the system fills a new
// segment's pages on first touch, which for a full-screen picture took the first frame some
// twenty milliseconds. It is marked for removal at once (this system lets the server attach a
// segment so marked), so it goes with the process whatever becomes of it.
struct Spare {
  std::mutex lock;
  std::condition_variable made;
  bool making = false;
  int id = -1;
  char* address = nullptr;
  size_t bytes = 0;
};

// Never destroyed: its thread may still be filling pages as the process ends.
Spare& TheSpare() {
  static Spare* spare = new Spare;
  return *spare;
}

}  // namespace

void PrepareSharedSegment(size_t bytes) {
  Spare& spare = TheSpare();
  {
    std::lock_guard<std::mutex> hold(spare.lock);
    if (bytes == 0 || spare.making || spare.address) return;
    spare.making = true;
  }
  std::thread([bytes, &spare] {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    char* address = nullptr;
    if (id >= 0) {
      void* at = shmat(id, nullptr, 0);
      shmctl(id, IPC_RMID, nullptr);
      if (at != reinterpret_cast<void*>(-1)) {
        address = static_cast<char*>(at);
        for (size_t i = 0; i < bytes; i += 4096) static_cast<volatile char*>(address)[i] = 0;
      }
    }
    std::lock_guard<std::mutex> hold(spare.lock);
    spare.id = address ? id : -1;
    spare.address = address;
    spare.bytes = address ? bytes : 0;
    spare.making = false;
    spare.made.notify_all();
  }).detach();
}

bool TakeSharedSegment(size_t bytes, int* id, char** address) {
  Spare& spare = TheSpare();
  std::unique_lock<std::mutex> hold(spare.lock);
  spare.made.wait(hold, [&] { return !spare.making; });
  if (!spare.address) return false;
  // One far larger than the picture would hold memory for nothing: it is let go instead.
  const bool fits = spare.bytes >= bytes && spare.bytes / 2 <= bytes;
  if (fits) {
    *id = spare.id;
    *address = spare.address;
  } else {
    shmdt(spare.address);
  }
  spare.id = -1;
  spare.address = nullptr;
  spare.bytes = 0;
  return fits;
}

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct XCalls {
  Status (*getAttributes)(Display*, ::Window, XWindowAttributes*) = nullptr;
  GC (*createGc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
  int (*freeGc)(Display*, GC) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*eventsQueued)(Display*, int) = nullptr;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
  Bool (*queryShm)(Display*) = nullptr;
  XImage* (*createImage)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*,
                         unsigned int, unsigned int) = nullptr;
  Bool (*attach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*detach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*put)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int,
              Bool) = nullptr;
};

// The calls, once the libraries are found among those loaded; false where one is missing.
bool Resolve(XCalls* c) {
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* ext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
  bool ok = false;
  if (x11 && ext) {
    auto take = [](void* lib, const char* name, auto* to) {
      *to = reinterpret_cast<std::remove_pointer_t<decltype(to)>>(dlsym(lib, name));
      return *to != nullptr;
    };
    ok = take(x11, "XGetWindowAttributes", &c->getAttributes) &&
         take(x11, "XCreateGC", &c->createGc) && take(x11, "XFreeGC", &c->freeGc) &&
         take(x11, "XSync", &c->sync) && take(x11, "XFlush", &c->flush) &&
         take(x11, "XEventsQueued", &c->eventsQueued) &&
         take(x11, "XSetErrorHandler", &c->setErrorHandler) &&
         take(ext, "XShmQueryExtension", &c->queryShm) &&
         take(ext, "XShmCreateImage", &c->createImage) && take(ext, "XShmAttach", &c->attach) &&
         take(ext, "XShmDetach", &c->detach) && take(ext, "XShmPutImage", &c->put);
  }
  // SDL holds both libraries open for as long as its display exists.
  if (ext) dlclose(ext);
  if (x11) dlclose(x11);
  return ok;
}

bool g_attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}

}  // namespace

struct SharedImage {
  XCalls x;
  Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;
  unsigned long pendingRequest = 0;  // the last put the server has not yet said it has read
  bool pending = false;
};

namespace {

void Release(SharedImage* s) {
  if (s->attached) {
    s->x.detach(s->display, &s->segment);
    s->x.sync(s->display, False);
  }
  if (s->segment.shmaddr && s->segment.shmaddr != reinterpret_cast<char*>(-1))
    shmdt(s->segment.shmaddr);
  if (s->image) {
    s->image->data = nullptr;
    XDestroyImage(s->image);
  }
  if (s->gc) s->x.freeGc(s->display, s->gc);
  delete s;
}

}  // namespace

SharedImage* CreateSharedImage(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  auto* s = new SharedImage;
  s->display = info.info.x11.display;
  s->window = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!Resolve(&s->x) || !s->x.queryShm(s->display) ||
      !s->x.getAttributes(s->display, s->window, &attributes) || !attributes.visual ||
      attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
      attributes.visual->blue_mask != 0xFF) {
    delete s;
    return nullptr;
  }
  s->image = s->x.createImage(s->display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                              &s->segment, width, height);
  if (!s->image || s->image->bits_per_pixel != 32 || s->image->byte_order != LSBFirst) {
    Release(s);
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(s->image->bytes_per_line) * height;
  s->segment.readOnly = False;
  if (!TakeSharedSegment(bytes, &s->segment.shmid, &s->segment.shmaddr)) {
    s->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s->segment.shmid < 0) {
      Release(s);
      return nullptr;
    }
    s->segment.shmaddr = static_cast<char*>(shmat(s->segment.shmid, nullptr, 0));
    if (s->segment.shmaddr == reinterpret_cast<char*>(-1)) {
      shmctl(s->segment.shmid, IPC_RMID, nullptr);
      Release(s);
      return nullptr;
    }
  }
  s->image->data = s->segment.shmaddr;
  // A server on another machine cannot see the segment: its refusal comes back as an error,
  // which is caught here instead of ending the process.
  g_attachFailed = false;
  const XErrorHandler before = s->x.setErrorHandler(NoteAttachError);
  s->attached = s->x.attach(s->display, &s->segment) != 0;
  s->x.sync(s->display, False);
  s->x.setErrorHandler(before);
  // Marked for removal now (a spare already is): it goes when both sides have let go of it,
  // also after a crash.
  shmctl(s->segment.shmid, IPC_RMID, nullptr);
  if (!s->attached || g_attachFailed) {
    s->attached = s->attached && !g_attachFailed;
    Release(s);
    return nullptr;
  }
  s->gc = s->x.createGc(s->display, s->window, 0, nullptr);
  if (!s->gc) {
    Release(s);
    return nullptr;
  }
  return s;
}

namespace {

bool Done(const SharedImage* s) {
  return static_cast<long>(LastKnownRequestProcessed(s->display) - s->pendingRequest) >= 0;
}

}  // namespace

uint8_t* SharedImagePixels(SharedImage* s, int* width, int* height, int* pitch) {
  if (s->pending) {
    // The server's word is an event. It may wait unread in the connection's buffers, where the
    // window's pump does not look (the pump asks only whether the socket has more): it is read
    // here without waiting, and only a server still busy with the image costs a round trip.
    if (!Done(s)) {
      s->x.eventsQueued(s->display, QueuedAfterReading);
      if (!Done(s)) s->x.sync(s->display, False);
    }
    s->pending = false;
  }
  *width = s->image->width;
  *height = s->image->height;
  *pitch = s->image->bytes_per_line;
  return reinterpret_cast<uint8_t*>(s->image->data);
}

bool ShowSharedImage(SharedImage* s) {
  if (!s->x.put(s->display, s->window, s->gc, s->image, 0, 0, 0, 0,
                static_cast<unsigned>(s->image->width), static_cast<unsigned>(s->image->height),
                True))
    return false;
  s->pendingRequest = NextRequest(s->display) - 1;  // the put itself
  s->pending = true;
  s->x.flush(s->display);
  return true;
}

void DropSharedImage(SharedImage* s) {
  if (s) Release(s);
}

#else

struct SharedImage {};
SharedImage* CreateSharedImage(SDL_Window*, int, int) { return nullptr; }
uint8_t* SharedImagePixels(SharedImage*, int*, int*, int*) { return nullptr; }
bool ShowSharedImage(SharedImage*) { return false; }
void DropSharedImage(SharedImage*) {}

#endif

}  // namespace platform::win
