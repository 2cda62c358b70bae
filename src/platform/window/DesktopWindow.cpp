#include "platform/window/DesktopWindow.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Overlays.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/window/Keys.h"
#include "platform/window/Pointer.h"
#include "platform/window/XErrors.h"

// Last: the X11 headers SDL brings define macros (None, Bool, Status...) that would break
// names of the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace window {

namespace {

// After typing, an input method may answer on a connection of its own (not the display's):
// the window looks for its answer a little later, twice.
constexpr double kInputMethodLooks[] = {0.03, 0.15};
// How often input held back during a blocking call looks whether the call is over.
constexpr double kDeferredLook = 0.05;
// SDL tells of a window's gain of the keyboard 0.2 s after the display did, and only when it
// is asked next: the window asks once more a little later than that.
constexpr double kFocusLook = 0.25;
// Whether an input is the keyboard's (a key, text, a clipboard key) and reached the program
// before the alert or sheet that takes the keys now was shown.
bool typedBefore(Input::Kind kind, fnd::MonoTime arrived, std::optional<fnd::MonoTime> overlayShownAt) {
    const bool typed = kind == Input::Kind::Text || kind == Input::Kind::Compose || kind == Input::Kind::Key ||
                       kind == Input::Kind::SelectAll || kind == Input::Kind::Copy || kind == Input::Kind::Cut ||
                       kind == Input::Kind::Paste;
    return typed && overlayShownAt && arrived < *overlayShownAt;
}

bool sameLayout(const SDL_PixelFormat* f) {
    // Cairo's ARGB32: one native 32-bit word a pixel, red in bits 16-23, blue in 0-7.
    return f->BytesPerPixel == 4 && f->Rmask == 0x00ff0000 && f->Gmask == 0x0000ff00 && f->Bmask == 0x000000ff;
}

// Waits on the display's connection in a thread of its own and wakes the main thread when
// there is something to read; then waits until the main thread has read it.
class DisplayWatch {
public:
    DisplayWatch(int fd, std::function<void()> wake) : fd_(fd), wake_(std::move(wake)) {
        if (::pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
        thread_ = std::thread([this] { run(); });
    }
    ~DisplayWatch() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        if (stop_[1] >= 0) (void)::write(stop_[1], "x", 1);
        thread_.join();
        for (int fd : stop_)
            if (fd >= 0) ::close(fd);
    }
    // The main thread has read what there was.
    void pumped() {
        {
            std::lock_guard lock(mutex_);
            waiting_ = false;
        }
        cv_.notify_all();
    }
    // When the connection was found readable, if the main thread has not read it since.
    std::optional<fnd::MonoTime> readableSince() {
        std::lock_guard lock(mutex_);
        if (!waiting_) return std::nullopt;
        return readable_;
    }

private:
    void run() {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            const int n = ::poll(fds, stop_[0] >= 0 ? 2 : 1, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (fds[1].revents != 0)) return;
            if (fds[0].revents == 0) continue;
            const fnd::MonoTime readable = fnd::Clock::current().monotonic();
            std::unique_lock lock(mutex_);
            if (stopping_) return;
            // Still unread after a while: it came when first found readable.
            if (!waiting_) readable_ = readable;
            waiting_ = true;
            lock.unlock();
            wake_();
            lock.lock();
            // A main thread held elsewhere for long is asked again now and then.
            cv_.wait_for(lock, std::chrono::seconds(1), [this] { return !waiting_ || stopping_; });
            if (stopping_) return;
        }
    }

    int fd_;
    int stop_[2] = {-1, -1};
    std::function<void()> wake_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool waiting_ = false, stopping_ = false;
    fnd::MonoTime readable_{};
    std::thread thread_;
};

// The display's connection, for the watch: X11's socket, or Wayland's.
int displayConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        // SDL loads the Wayland client library itself; the program does not link it.
        if (void* lib = ::dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD)) {
            using GetFd = int (*)(struct wl_display*);
            auto getFd = reinterpret_cast<GetFd>(::dlsym(lib, "wl_display_get_fd"));
            const int fd = getFd ? getFd(info.info.wl.display) : -1;
            ::dlclose(lib);
            return fd;
        }
    }
#endif
    return -1;
}

#if defined(SDL_VIDEO_DRIVER_X11)

// A connection to the display named. An X server left without clients starts afresh and
// drops the connections still in their handshake: a program that connects just as another
// leaves (a second start that looked for this window, any X client of a moment) finds no
// display. Such a connection is made again, as the server is soon back: a few times over a
// second and a quarter, which is what a display that is not there costs.
::Display* openDisplay(const char* name) {
    XInitThreads();  // before any other Xlib call, as SDL's, whose connections follow
    ::Display* display = XOpenDisplay(name);
    for (int wait = 10; !display && wait <= 640; wait *= 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        display = XOpenDisplay(name);
    }
    return display;
}

// Whether a window manager runs on the display: it gives the keyboard to the window one
// clicks and places windows itself. (A manager that ended leaves a stale check window id.)
bool managerRuns(::Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    auto checkWindowOf = [&](::Window w) {
        ::Window found = 0;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            data && count == 1 && format == 32)
            found = *reinterpret_cast<::Window*>(data);
        if (data) XFree(data);
        return found;
    };
    const ::Window manager = checkWindowOf(DefaultRootWindow(display));
    bool alive = false;
    if (manager != 0) xErrorOf(display, [&] { alive = checkWindowOf(manager) == manager; });
    return alive;
}

// The selection a window owns while it answers to the instance's name: the X server lets it
// go with the window and with its program's connection, so a program that ended, killed
// too, leaves none behind. None when it does not exist (and `create` is false).
Atom instanceSelection(::Display* display, const std::string& instance, bool create) {
    return XInternAtom(display, ("_CAMPUS_WINDOW_" + instance).c_str(), create ? False : True);
}

// Where the client area of the first other window on show titled `title` is, in the
// display's pixels: a top-level window, or one a manager's frame holds.
std::optional<Placement> windowTitled(::Display* display, ::Window own, const std::string& title) {
    std::optional<Placement> found;
    auto titled = [&](::Window w) {
        XTextProperty name{};
        bool same = false;
        if (XGetWMName(display, w, &name) && name.value) {
            same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
            XFree(name.value);
        }
        return same;
    };
    auto shown = [&](::Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
    };
    auto place = [&](::Window w) {
        XWindowAttributes a{};
        ::Window child = 0;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(display, w, &a) || !XTranslateCoordinates(display, w, a.root, 0, 0, &x, &y, &child))
            return;
        found = Placement{x, y, a.width, a.height};
    };
    auto children = [&](::Window w) {
        ::Window root = 0, parent = 0, *list = nullptr;
        unsigned count = 0;
        std::vector<::Window> out;
        if (XQueryTree(display, w, &root, &parent, &list, &count) && list) out.assign(list, list + count);
        if (list) XFree(list);
        return out;
    };
    xErrorOf(display, [&] {
        for (::Window top : children(DefaultRootWindow(display))) {
            if (found) break;
            if (top == own || !shown(top)) continue;
            if (titled(top)) {
                place(top);
                continue;
            }
            for (::Window inner : children(top))
                if (inner != own && titled(inner) && shown(inner)) {
                    place(inner);
                    break;
                }
        }
    });
    return found;
}

// The window's pixels in memory shared with the X server, one segment for every size the
// window takes. SDL makes a new segment for each size, whose pages are new to the process:
// each one's first touch is a fault (ten megabytes at 4K, tens of milliseconds on a virtual
// machine), paid by the first frame at the size. This one is as large as the display and is
// touched only as far as the window's sizes reach; it grows only for a larger window.
class SharedPixels {
public:
    // None, and *why, when the server shares no memory (no MIT-SHM; a remote display, which
    // refuses the attach) or lays its pixels out otherwise than cairo (32-bit words, red in
    // bits 16-23, blue in 0-7).
    static std::unique_ptr<SharedPixels> open(::Display* display, ::Window window, std::size_t displayBytes,
                                              std::string* why) {
        if (!XShmQueryExtension(display)) {
            *why = "the X server has no MIT-SHM";
            return nullptr;
        }
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, window, &a) || !a.visual || a.visual->red_mask != 0x00ff0000 ||
            a.visual->green_mask != 0x0000ff00 || a.visual->blue_mask != 0x000000ff) {
            *why = "the window's pixels are laid out otherwise";
            return nullptr;
        }
        auto shared = std::unique_ptr<SharedPixels>(new SharedPixels(display, window, a.visual, a.depth));
        // The server's layout of an image in that visual.
        XImage* probe = XShmCreateImage(display, a.visual, a.depth, ZPixmap, nullptr, &shared->segment_, 1, 1);
        const bool same = probe && probe->bits_per_pixel == 32 &&
                          probe->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
        if (probe) XDestroyImage(probe);
        if (!same) {
            *why = "the window's pixels are laid out otherwise";
            return nullptr;
        }
        if (!shared->grow(displayBytes, why)) return nullptr;
        return shared;
    }
    ~SharedPixels() {
        if (image_) XDestroyImage(image_);  // the image only: the segment is ours
        release();
        XFreeGC(display_, gc_);
    }
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    // The memory for a window of that size (rows of width 32-bit words); null, and *why,
    // when the server would not take a larger segment.
    unsigned char* resize(int width, int height, std::string* why) {
        if (image_ && image_->width == width && image_->height == height) return memory();
        if (image_) XDestroyImage(image_);
        image_ = nullptr;
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (bytes > capacity_ && !grow(bytes, why)) return nullptr;
        image_ = XShmCreateImage(display_, visual_, depth_, ZPixmap, segment_.shmaddr, &segment_, width, height);
        if (image_ && image_->bytes_per_line != width * 4) {
            XDestroyImage(image_);
            image_ = nullptr;
        }
        if (!image_) *why = "no image of the window's size in it";
        return image_ ? memory() : nullptr;
    }
    unsigned char* memory() const { return reinterpret_cast<unsigned char*>(segment_.shmaddr); }

    // Sends the rectangles of the window to the server, and waits until it has read them
    // (the next frame draws into the same memory).
    void show(const SDL_Rect* rects, int count) {
        if (!image_) return;
        for (int i = 0; i < count; ++i)
            XShmPutImage(display_, window_, gc_, image_, rects[i].x, rects[i].y, rects[i].x, rects[i].y,
                         static_cast<unsigned>(rects[i].w), static_cast<unsigned>(rects[i].h), False);
        XSync(display_, False);
    }

private:
    SharedPixels(::Display* display, ::Window window, Visual* visual, int depth)
        : display_(display),
          window_(window),
          visual_(visual),
          depth_(depth),
          gc_(XCreateGC(display, window, 0, nullptr)) {}

    bool grow(std::size_t bytes, std::string* why) {
        release();
        segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            *why = std::string("no shared memory segment: ") + std::strerror(errno);
            return false;
        }
        segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1);
        if (!attached) *why = std::string("the segment could not be mapped: ") + std::strerror(errno);
        if (attached) {
            // A server that cannot reach the segment (another host's) refuses it.
            const int error = xErrorOf(display_, [this] { XShmAttach(display_, &segment_); });
            attached = error == Success;
            if (error == BadAccess) *why = "the X server refused to attach the shared memory";
            else if (!attached) *why = "attaching the shared memory failed with X error " + std::to_string(error);
        }
        // Gone once both sides have let it go.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
            segment_ = {};
            return false;
        }
        capacity_ = bytes;
        return true;
    }
    void release() {
        if (capacity_ == 0) return;
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        segment_ = {};
        capacity_ = 0;
    }

    ::Display* display_;
    ::Window window_;
    Visual* visual_;
    int depth_;
    ::GC gc_;
    XShmSegmentInfo segment_{};
    std::size_t capacity_ = 0;
    XImage* image_ = nullptr;
};

#endif

}  // namespace

struct DesktopWindow::Sdl : Surface {
    SDL_Window* window = nullptr;
    // Where the screen's picture goes in the window's surface as it is now, and the
    // window's size it was taken for.
    Fit fit;
    int fitFor[2] = {0, 0};
    // Frames are drawn straight into the window's surface when it is laid out as cairo's
    // memory is; otherwise into this one, then copied over.
    SDL_Surface* own = nullptr;
    bool direct = false;
#if defined(SDL_VIDEO_DRIVER_X11)
    // The window's memory shared with the X server where it has some; otherwise SDL's
    // surface of the window (a new one for every size).
    std::unique_ptr<SharedPixels> shared;
#endif
    // SDL's view of the shared memory at the window's size.
    SDL_Surface* sharedSurface = nullptr;
    // What the last frame was drawn into.
    SDL_Surface* drawnInto = nullptr;
    // The surface whose margins were filled last (none after a new fit).
    SDL_Surface* filled = nullptr;
    // Whether the display has the margins as filled: until then a present sends the whole
    // window, after that only the picture (the X server copies what it is sent on the cores
    // the program draws on).
    bool marginsShown = false;
    // The surface the last frame was presented from, while it holds that frame.
    SDL_Surface* framed = nullptr;
    std::unique_ptr<DisplayWatch> watch;
    // Called after every present, which waited for the display and read what it said meanwhile.
    std::function<void()> presented;
    bool pumpPosted = false;
    fnd::ObserverToken keyboardShown, keyboardHidden;
#if defined(SDL_VIDEO_DRIVER_X11)
    // Without a window manager no one gives a window the keyboard: the window takes it on
    // a click, and when the window that had it went (the keyboard went to none).
    ::Display* x11 = nullptr;
    ::Window xwindow = 0;
#endif

    void takeKeyboardOnClicks() {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
            managerRuns(info.info.x11.display))
            return;
        x11 = info.info.x11.display;
        xwindow = info.info.x11.window;
        // The root window tells where the keyboard goes.
        const ::Window root = DefaultRootWindow(x11);
        XWindowAttributes attributes{};
        XGetWindowAttributes(x11, root, &attributes);
        XSelectInput(x11, root, attributes.your_event_mask | FocusChangeMask);
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
    }

    // Frames go into memory shared with the X server, where it shares some; the log says
    // which way the window draws.
    void shareMemory() {
        std::string why = "the display is not X11's";
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            SDL_Rect display{0, 0, 0, 0};
            int w = 0, h = 0;
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display);
            SDL_GetWindowSize(window, &w, &h);
            const std::size_t bytes = std::max(
                                          static_cast<std::size_t>(display.w) * static_cast<std::size_t>(display.h),
                                          static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) *
                                      4;
            shared = SharedPixels::open(info.info.x11.display, info.info.x11.window, bytes, &why);
            if (shared) {
                fnd::Log::line("window: frames go into memory shared with the X server");
                return;
            }
        }
#endif
        fnd::Log::line("window: frames go into SDL's surface of the window: " + why);
    }

    void takeKeyboard() {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!x11) return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x11, &focus, &revert);
        if (focus == xwindow) return;
        // Should this window go, the keyboard goes to the window under the pointer, until
        // the program of a window left takes it.
        xErrorOf(x11, [this] { XSetInputFocus(x11, xwindow, RevertToPointerRoot, CurrentTime); });
#endif
    }

    // An event of the display that SDL does not read for the window.
    void displayEvent([[maybe_unused]] const SDL_SysWMmsg* msg) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!x11 || !msg || msg->subsystem != SDL_SYSWM_X11) return;
        const XEvent& e = msg->msg.x11.event;
        const ::Window root = DefaultRootWindow(x11);
        if (e.type != FocusIn || e.xfocus.window != root) return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x11, &focus, &revert);
        if (focus == None || focus == PointerRoot || focus == root) takeKeyboard();
#endif
    }

    void answerTo([[maybe_unused]] const std::string& instance) const {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (instance.empty() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        ::Display* display = info.info.x11.display;
        XSetSelectionOwner(display, instanceSelection(display, instance, true), info.info.x11.window, CurrentTime);
        XFlush(display);
#endif
    }

    // Where another window of the same title is on show (the program's other window).
    std::optional<Placement> otherWindow([[maybe_unused]] const std::string& title) const {
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
            return windowTitled(info.info.x11.display, info.info.x11.window, title);
#endif
        return std::nullopt;
    }

    ~Sdl() override {
        watch.reset();
        if (own) SDL_FreeSurface(own);
#if defined(SDL_VIDEO_DRIVER_X11)
        shared.reset();
#endif
        SDL_FreeSurface(sharedSurface);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The fit for the window's size now; true when it differs from the one frames used.
    bool refit() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const Fit now = Fit::of(ui::Screen::mainScreen().bounds().size, w, h);
        const bool changed = now != fit;
        fit = now;
        fitFor[0] = w;
        fitFor[1] = h;
        filled = nullptr;
        marginsShown = false;
        framed = nullptr;
        return changed;
    }

    // The margins around the picture: the canvas's white, as the renderer paints it. Only
    // they are filled: the frame paints every pixel of the picture, so the memory of a new
    // surface (each page's first touch a fault) is touched once, by the frame drawn into it.
    void fillMargins(SDL_Surface* s) const {
        const int right = fit.x + fit.width, bottom = fit.y + fit.height;
        const SDL_Rect margins[] = {{0, 0, s->w, fit.y},
                                    {0, bottom, s->w, s->h - bottom},
                                    {0, fit.y, fit.x, fit.height},
                                    {right, fit.y, s->w - right, fit.height}};
        for (const SDL_Rect& r : margins)
            if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, SDL_MapRGB(s->format, 255, 255, 255));
    }

    // Where the frames of a window of that size go.
    SDL_Surface* surface(int w, int h) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (shared) {
            std::string why;
            if (unsigned char* memory = shared->resize(w, h, &why)) {
                if (!sharedSurface || sharedSurface->pixels != memory || sharedSurface->w != w ||
                    sharedSurface->h != h) {
                    SDL_FreeSurface(sharedSurface);
                    sharedSurface = SDL_CreateRGBSurfaceWithFormatFrom(memory, w, h, 32, w * 4,
                                                                       SDL_PIXELFORMAT_ARGB8888);
                }
                if (sharedSurface) return sharedSurface;
            }
            // The server would not share more: SDL's surfaces from now on.
            fnd::Log::line("window: frames go into SDL's surface of the window from now on: " + why);
            shared.reset();
            SDL_FreeSurface(sharedSurface);
            sharedSurface = filled = framed = nullptr;
        }
#endif
        return SDL_GetWindowSurface(window);
    }

    // Sends rectangles of the window that was drawn into to the display (none: all of it).
    void show(const SDL_Rect* rects, int count) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (shared) {
            if (!drawnInto) return;
            const SDL_Rect whole{0, 0, drawnInto->w, drawnInto->h};
            if (rects) shared->show(rects, count);
            else shared->show(&whole, 1);
            return;
        }
#endif
        if (rects) SDL_UpdateWindowSurfaceRects(window, rects, count);
        else SDL_UpdateWindowSurface(window);
    }

    render::Pixels pixels() override {
        // A window whose size changed since the fit was taken draws once the change is
        // handled (its SIZE_CHANGED waits in the queue): a frame now would be for another size.
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w != fitFor[0] || h != fitFor[1]) return {};
        SDL_Surface* s = surface(w, h);
        drawnInto = s;
        if (!s || s->w < fit.x + fit.width || s->h < fit.y + fit.height) return {};
        if (s != filled) {
            fillMargins(s);
            filled = s;
            marginsShown = false;
        }
        direct = sameLayout(s->format);
        if (direct) {
            if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
            auto* origin = static_cast<unsigned char*>(s->pixels) + static_cast<std::ptrdiff_t>(fit.y) * s->pitch +
                           fit.x * 4;
            return render::Pixels{origin, fit.width, fit.height, s->pitch};
        }
        if (own && (own->w != fit.width || own->h != fit.height)) {
            SDL_FreeSurface(own);
            own = nullptr;
        }
        if (!own) own = SDL_CreateRGBSurfaceWithFormat(0, fit.width, fit.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!own) return {};
        return render::Pixels{static_cast<unsigned char*>(own->pixels), fit.width, fit.height, own->pitch};
    }

    void present() override {
        SDL_Surface* s = drawnInto;
        if (!s) return;
        SDL_Rect picture{fit.x, fit.y, fit.width, fit.height};
        if (direct) {
            if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        } else if (own) {
            SDL_BlitSurface(own, nullptr, s, &picture);
        }
        show(marginsShown ? &picture : nullptr, 1);
        marginsShown = true;
        framed = s;
        if (presented) presented();
    }

    render::Pixels lastFrame() override {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (!framed || framed != filled || w != fitFor[0] || h != fitFor[1] || framed != surface(w, h)) return {};
        return pixels();
    }

    // Only the parts drawn again go to the display (a spinner's step: a few thousand pixels).
    void presentParts(const std::vector<render::PixelRect>& parts) override {
        SDL_Surface* s = drawnInto;
        if (!s || !marginsShown) return present();
        std::vector<SDL_Rect> rects;
        for (const render::PixelRect& part : parts) {
            SDL_Rect from{part.x, part.y, part.width, part.height};
            SDL_Rect to{fit.x + part.x, fit.y + part.y, part.width, part.height};
            if (!direct && own) SDL_BlitSurface(own, &from, s, &to);
            rects.push_back(to);
        }
        if (direct && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        show(rects.data(), static_cast<int>(rects.size()));
        if (presented) presented();
    }
};

std::unique_ptr<DesktopWindow> DesktopWindow::open(const Options& options, std::string* error) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!(x11 && *x11) && !(wayland && *wayland) && !(driver && *driver)) {
        *error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (options.scale != 0 && (options.scale < 1 || options.scale > 3)) {
        *error = "the window's scale is 1, 2 or 3";
        return nullptr;
    }
    // The program ends on signals itself, in order with or without a window (SDL's handlers
    // would make them a quit event of the window's); the screen saver may run.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The renderer draws on the CPU: the window's surface goes to the display as it is,
    // without an OpenGL texture (and its threads) between.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL connects once and gives up (it then falls back on drawing nowhere): its
    // connections are made while one of ours is open, which the server, having a client,
    // does not drop by starting afresh.
    std::unique_ptr<::Display, int (*)(::Display*)> held(nullptr, XCloseDisplay);
    if (x11 && *x11 && (!(driver && *driver) || std::string_view(driver).find("x11") != std::string_view::npos))
        held.reset(openDisplay(x11));
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    held.reset();
#endif
    // Without a display SDL falls back on drawing nowhere; that is no window.
    const std::string used = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!(driver && *driver) && used != "x11" && used != "wayland") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        *error = "cannot open a window: no display answers (" + std::string(x11 && *x11 ? x11 : wayland) + ")";
        return nullptr;
    }
    // Fonts and pictures are made ready on workers while the window opens and the screens
    // are built, not in the frames that first draw them. Only now: SDL's start sets the
    // locale, which those threads read.
    render::prepareAhead();
    auto sdl = std::make_unique<Sdl>();
    const ui::Size points = ui::Screen::mainScreen().bounds().size;
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
    const Placement usable{area.x, area.y, area.w, area.h};
    Placement at = placeWindow(points, options.scale, usable, Borders{});
    // Hidden until placed: the window manager's frame is known only once it is shown.
    sdl->window = SDL_CreateWindow(options.title.c_str(), at.x, at.y, at.width, at.height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!sdl->window) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // A second window of the program (a classmate's beside the student's) opens beside the
    // first, not on top of it.
    const std::optional<Placement> other = sdl->otherWindow(options.title);
    const auto place = [&](const Borders& frame) {
        const Placement alone = placeWindow(points, options.scale, usable, frame);
        return other ? placeBeside(*other, alone, usable, frame) : alone;
    };
    if (other) {
        at = place(Borders{});
        SDL_SetWindowPosition(sdl->window, at.x, at.y);
    }
    SDL_ShowWindow(sdl->window);
    Borders frame;
    if (SDL_GetWindowBordersSize(sdl->window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
        (frame.top || frame.left || frame.bottom || frame.right)) {
        at = place(frame);
        SDL_SetWindowSize(sdl->window, at.width, at.height);
        SDL_SetWindowPosition(sdl->window, at.x, at.y);
    }
    sdl->takeKeyboardOnClicks();
    sdl->shareMemory();
    sdl->refit();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(sdl)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {
    ui::Keyboard::setHardwareKeyboard(true);
    ui::Keyboard::setHasKeyboardFocus((SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_INPUT_FOCUS) != 0);
    frames_ = std::make_unique<FrameLoop>(*sdl_, sdl_->fit.scale);
    pointer_ = std::make_unique<Pointer>();
    keys_ = std::make_unique<Keys>(pointer_.get());
    // Typed text is asked of the display only while a text input has the focus, so an
    // input method opens where it is wanted.
    SDL_StopTextInput();
    auto& center = fnd::NotificationCenter::defaultCenter();
    sdl_->keyboardShown = center.addObserver(ui::kKeyboardWillShowNotification,
                                             [this](const fnd::Notification&) { followFocus(); });
    sdl_->keyboardHidden = center.addObserver(ui::kKeyboardWillHideNotification,
                                              [this](const fnd::Notification&) { followFocus(); });
    sdl_->presented = [this] { pumpHeldEvents(); };
    const int fd = displayConnection(sdl_->window);
    if (fd >= 0) {
        std::weak_ptr<bool> alive = alive_;
        sdl_->watch = std::make_unique<DisplayWatch>(fd, [this, alive] {
            fnd::RunLoop::main().perform([this, alive] {
                if (alive.expired()) return;
                pump();
                // What the display said may have moved the keyboard to or from this window.
                focusTimer_ = fnd::RunLoop::main().performAfterDelay(kFocusLook, [this, alive] {
                    if (!alive.expired()) pump();
                });
            });
        });
    }
    // What the display has said already (the window's first exposure).
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().perform([this, alive] {
        if (!alive.expired()) pump();
    });
}

DesktopWindow::~DesktopWindow() {
    alive_.reset();
    sdl_->keyboardShown.reset();
    sdl_->keyboardHidden.reset();
    // The watch stops before the window it watches goes.
    sdl_->watch.reset();
    frames_.reset();
    ui::Keyboard::setHardwareKeyboard(false);
    ui::Keyboard::setHasKeyboardFocus(true);
}

const Fit& DesktopWindow::fit() const { return sdl_->fit; }

std::uint32_t DesktopWindow::id() const { return SDL_GetWindowID(sdl_->window); }

void DesktopWindow::followFocus() {
    if (Keys::hasTextFocus()) {
        const auto focus = ui::View::currentFirstResponder();
        const ui::Rect r = sdl_->fit.toPixels(focus->convertRectToView(focus->bounds(), nullptr));
        SDL_Rect rect{static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
                      static_cast<int>(r.height())};
        SDL_SetTextInputRect(&rect);
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
    // Talking to the input method may have read the display's events: look at them.
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().perform([this, alive] {
        if (!alive.expired()) pump();
    });
}

void DesktopWindow::pump() {
    // What this round reads came when the watch found the connection readable, or (read
    // into a queue by a present, with the watch not looking) at the latest now.
    fnd::MonoTime arrived = fnd::Clock::current().monotonic();
    if (const auto readable = sdl_->watch ? sdl_->watch->readableSince() : std::nullopt)
        arrived = std::min(arrived, *readable);
    bool typed = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Input in;
        ui::Point at{};
        switch (e.type) {
        case SDL_QUIT: close(); continue;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                close();
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                // The display lost what it showed: show the last frame again.
                if (frames_->framesDrawn() == 0) frames_->frame(true);
                else sdl_->show(nullptr, 1);
            } else if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                       e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED) {
                // A spinner turns only where it can be seen.
                frames_->setWindowShows(e.window.event == SDL_WINDOWEVENT_SHOWN ||
                                        e.window.event == SDL_WINDOWEVENT_RESTORED);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Only the window that types shows a caret (another program's window may have
                // the keyboard now).
                ui::Keyboard::setHasKeyboardFocus(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // Resized (by the student or the window manager): the surface is a new one,
                // and the screen is drawn to fit it.
                if (sdl_->refit()) {
                    frames_->setScale(sdl_->fit.scale);
                    if (Keys::hasTextFocus()) followFocus();
                }
                frames_->frame(true);
            }
            continue;
        case SDL_SYSWMEVENT: sdl_->displayEvent(e.syswm.msg); continue;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.type == SDL_MOUSEBUTTONDOWN) sdl_->takeKeyboard();
            if (e.button.button == SDL_BUTTON_X1 && e.type == SDL_MOUSEBUTTONDOWN) {
                // The mouse's back button.
                in.kind = Input::Kind::Key;
                in.key = static_cast<int>(Keys::Key::Back);
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) continue;
            in.kind = e.type == SDL_MOUSEBUTTONDOWN ? Input::Kind::Down : Input::Kind::Up;
            in.clicks = std::max<int>(1, e.button.clicks);
            in.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
            at = sdl_->fit.toPoints(e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            // Without a button too: the keys scroll what is under the pointer.
            in.kind = Input::Kind::Move;
            at = sdl_->fit.toPoints(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            in.kind = Input::Kind::Wheel;
            at = sdl_->fit.toPoints(x, y);
            in.dx = -e.wheel.x * flip;  // SDL's positive x is to the right: content moves left
            in.dy = e.wheel.y * flip;
            break;
        }
        case SDL_TEXTINPUT:
            in.kind = Input::Kind::Text;
            in.text = e.text.text;
            typed = true;
            break;
        case SDL_TEXTEDITING:
            in.kind = Input::Kind::Compose;
            in.text = e.edit.text;
            typed = true;
            break;
        case SDL_TEXTEDITING_EXT:
            in.kind = Input::Kind::Compose;
            in.text = e.editExt.text ? e.editExt.text : "";
            SDL_free(e.editExt.text);
            typed = true;
            break;
        case SDL_KEYDOWN: {
            typed = true;
            const SDL_Keycode k = e.key.keysym.sym;
            const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            if (ctrl && (k == SDLK_q || k == SDLK_w)) {
                // Without a window manager there is no close button: the keys close it as it would.
                close();
                continue;
            }
            if (ctrl && (k == SDLK_a || k == SDLK_c || k == SDLK_x || k == SDLK_v)) {
                in.kind = k == SDLK_a   ? Input::Kind::SelectAll
                          : k == SDLK_c ? Input::Kind::Copy
                          : k == SDLK_x ? Input::Kind::Cut
                                        : Input::Kind::Paste;
                break;
            }
            in.kind = Input::Kind::Key;
            in.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            in.ctrl = ctrl;
            if ((e.key.keysym.mod & KMOD_ALT) != 0 && k == SDLK_LEFT) {
                in.key = static_cast<int>(Keys::Key::Back);
                break;
            }
            switch (k) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER: in.key = static_cast<int>(Keys::Key::Return); break;
            case SDLK_BACKSPACE: in.key = static_cast<int>(Keys::Key::Backspace); break;
            case SDLK_LEFT: in.key = static_cast<int>(Keys::Key::Left); break;
            case SDLK_RIGHT: in.key = static_cast<int>(Keys::Key::Right); break;
            case SDLK_UP: in.key = static_cast<int>(Keys::Key::Up); break;
            case SDLK_DOWN: in.key = static_cast<int>(Keys::Key::Down); break;
            case SDLK_HOME: in.key = static_cast<int>(Keys::Key::Home); break;
            case SDLK_END: in.key = static_cast<int>(Keys::Key::End); break;
            case SDLK_TAB: in.key = static_cast<int>(Keys::Key::Tab); break;
            case SDLK_ESCAPE: in.key = static_cast<int>(Keys::Key::Escape); break;
            case SDLK_AC_BACK: in.key = static_cast<int>(Keys::Key::Back); break;
            case SDLK_PAGEUP: in.key = static_cast<int>(Keys::Key::PageUp); break;
            case SDLK_PAGEDOWN: in.key = static_cast<int>(Keys::Key::PageDown); break;
            default: continue;
            }
            break;
        }
        default: continue;
        }
        in.x = at.x;
        in.y = at.y;
        deliver(in, arrived);
    }
    if (sdl_->watch) sdl_->watch->pumped();
    // What handling this round's events read of the display waits in a queue.
    pumpHeldEvents();
    if (typed && SDL_IsTextInputActive()) {
        std::weak_ptr<bool> alive = alive_;
        auto look = [this, alive] {
            if (!alive.expired()) pump();
        };
        tailTimer_ = fnd::RunLoop::main().performAfterDelay(kInputMethodLooks[0], look);
        tailTimer2_ = fnd::RunLoop::main().performAfterDelay(kInputMethodLooks[1], look);
    }
}

void DesktopWindow::pumpHeldEvents() {
    // SDL reads the display's connection once a round (SDL_PollEvent ends a round at what
    // that read brought), and whatever waits for the display's answer meanwhile (a frame's
    // present, asking who has the keyboard, the clipboard) reads what has come into Xlib's
    // or SDL's queue. The watch waits on the connection and never sees it there: a release,
    // or a window's last size, would wait for the next event. They are read on the next turn.
    SDL_PumpEvents();
    if (sdl_->pumpPosted || !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    sdl_->pumpPosted = true;
    std::weak_ptr<bool> alive = alive_;
    fnd::RunLoop::main().perform([this, alive] {
        if (alive.expired()) return;
        sdl_->pumpPosted = false;
        pump();
    });
}

void DesktopWindow::close() {
    if (std::exchange(closed_, true)) return;
    auto& app = ui::Application::sharedApplication();
    app.enterBackground();
    app.terminate();
    if (close_) close_();
}

void DesktopWindow::answerTo(const std::string& instance) { sdl_->answerTo(instance); }

void DesktopWindow::deliver(const Input& input) { deliver(input, fnd::Clock::current().monotonic()); }

void DesktopWindow::deliver(const Input& input, fnd::MonoTime arrived) {
    // The launch takes no input, as a phone's does not: the window shows the first screen as
    // it builds itself (a call of its viewDidLoad waiting), but nothing of it is in the window
    // to take a tap, and one kept for later would land on whatever the launch opened.
    if (const auto key = ui::Application::sharedApplication().keyWindow(); key && key->isLoadingFirstRoot()) return;
    // Inside a blocking call the screens wait for its answer, as a phone's main thread would:
    // the input is handed on once the call is over, in order.
    if (fnd::RunLoop::main().nestingDepth() > 1 || !deferred_.empty()) {
        deferred_.emplace_back(input, arrived);
        if (!deferredTimer_.active()) {
            std::weak_ptr<bool> alive = alive_;
            deferredTimer_ = fnd::RunLoop::main().addTimer(kDeferredLook, true, [this, alive] {
                if (!alive.expired()) flushDeferred();
            });
        }
        return;
    }
    dispatch(input, arrived);
}

void DesktopWindow::flushDeferred() {
    bool handed = false;
    while (!deferred_.empty() && fnd::RunLoop::main().nestingDepth() <= 1) {
        const auto [next, arrived] = deferred_.front();
        deferred_.erase(deferred_.begin());
        dispatch(next, arrived);
        handed = true;
    }
    if (deferred_.empty()) deferredTimer_.cancel();
    // Handing them on may have read the display (the clipboard waits for its owner).
    if (handed) pumpHeldEvents();
}

void DesktopWindow::dispatch(const Input& in, fnd::MonoTime arrived) {
    if (handing_) handing_(in, arrived);
    // A key goes to what was in front when it was typed: one typed before the alert or sheet
    // now in front showed (during a blocking call whose answer brought it) never answers it,
    // and what it was typed at is behind it now, where no key reaches.
    if (typedBefore(in.kind, arrived, ui::keyOverlayShownAt())) {
        if (handed_) handed_();
        return;
    }
    const ui::Point p{in.x, in.y};
    switch (in.kind) {
    case Input::Kind::Down: pointer_->down(p, in.clicks, in.shift); break;
    case Input::Kind::Move: pointer_->move(p); break;
    case Input::Kind::Up: pointer_->up(p); break;
    case Input::Kind::Wheel: pointer_->wheel(p, in.dx, in.dy); break;
    case Input::Kind::Text: keys_->commit(in.text); break;
    case Input::Kind::Compose: keys_->compose(in.text); break;
    case Input::Kind::Key: keys_->press(static_cast<Keys::Key>(in.key), in.shift, in.ctrl); break;
    case Input::Kind::SelectAll: keys_->selectAll(); break;
    case Input::Kind::Copy:
    case Input::Kind::Cut:
        if (auto copied = in.kind == Input::Kind::Cut ? keys_->cut() : keys_->copy()) {
            SDL_SetClipboardText(copied->c_str());
            pasteboardSeen_ = ui::Pasteboard::generalPasteboard().changeCount();
        }
        break;
    case Input::Kind::Paste: {
        // What was copied last: in the program (a message's copy) or on the desktop.
        auto& board = ui::Pasteboard::generalPasteboard();
        std::string text;
        if (board.changeCount() != pasteboardSeen_ && board.string()) {
            text = *board.string();
            SDL_SetClipboardText(text.c_str());
            pasteboardSeen_ = board.changeCount();
        } else if (SDL_HasClipboardText()) {
            char* desktop = SDL_GetClipboardText();
            text = desktop ? desktop : "";
            SDL_free(desktop);
        } else if (board.string()) {
            text = *board.string();
        }
        keys_->paste(text);
        break;
    }
    }
    // What the input had the program copy (a message, a number to dial) reaches the
    // desktop's other programs too.
    auto& board = ui::Pasteboard::generalPasteboard();
    if (board.changeCount() != pasteboardSeen_ && board.string()) {
        SDL_SetClipboardText(board.string()->c_str());
        pasteboardSeen_ = board.changeCount();
    }
    if (handed_) handed_();
}

bool raiseWindowOf([[maybe_unused]] const std::string& instance) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* name = std::getenv("DISPLAY");
    if (instance.empty() || !name || !*name) return false;
    ::Display* display = openDisplay(name);
    if (!display) return false;
    const Atom selection = instanceSelection(display, instance, false);
    const ::Window owner = selection != None ? XGetSelectionOwner(display, selection) : None;
    bool raised = false;
    if (owner != None) {
        const bool managed = managerRuns(display);
        const auto bringToFront = [&] {
            if (managed) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = owner;
                e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
                e.xclient.format = 32;
                // As a pager asks: managers that keep programs from taking the focus follow it.
                e.xclient.data.l[0] = 2;
                e.xclient.data.l[1] = CurrentTime;
                XSendEvent(display, DefaultRootWindow(display), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &e);
            } else {
                XMapRaised(display, owner);
                XSetInputFocus(display, owner, RevertToPointerRoot, CurrentTime);
            }
        };
        // The window may go meanwhile: its errors are held back, not the end of this program.
        raised = xErrorOf(display, bringToFront) == Success;
    }
    XCloseDisplay(display);
    return raised;
#else
    return false;
#endif
}

}  // namespace window
