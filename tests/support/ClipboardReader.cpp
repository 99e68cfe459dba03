// Another program that reads an X selection as UTF8_STRING, as a paste elsewhere or a clipboard
// manager does: the desktop tests start it to read what the app copied or selected from outside
// the app's process.
//
//   tallyo-clipboard-reader [--stop-after-first | --wait-after-first | --pace=SECONDS] [--until-given]
//                           [--target=TARGET] SELECTION
//
// It asks the selection's owner for its text into the property TALLYO_READ of a window of its
// own, as xclip asks into XCLIP_OUT: a fixed name, so a reader X gives the window id of one that
// ended asks into that one's property. It writes on standard output, each with a line break,
// "window ID" (its window's id, in hex) once it made it, then "read SIZE HASH" once the text came
// whole (HASH: FNV-1a of its bytes, 64 bits, in hex) or
// "failed" when the owner refused it. A text in pieces (INCR, ICCCM 2.7.2) is taken piece by
// piece: each piece is read and its property deleted, which asks for the next, until the empty
// one. With --stop-after-first it stops reading once the first piece of a text in pieces came,
// writes "stopped SIZE" (that piece's size) and waits, reading nothing more, until it is killed:
// a reader that stopped mid-way. With --wait-after-first it writes "waiting SIZE" there instead
// and goes on once a line comes on its standard input. A text in one piece is read whole in
// either case. With --pace it takes each piece after the first SECONDS seconds after it came, as a
// slow reader does, and writes "paced SIZE" once it took the first. With --until-given it asks
// again, a tenth of a second later, each time the owner refuses, for at most a minute.
// With --target it asks for that target instead of UTF8_STRING; an answer of
// COMPOUND_TEXT is turned into UTF-8 (as Xlib turns it) before it is counted and hashed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <clocale>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Takes the property's value off the window (deleting it); false when it holds none.
bool take(Display* dpy, Window window, Atom property, Atom* type, std::string* bytes) {
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, type, &format, &items,
                           &after, &data) != Success)
        return false;
    if (data) {
        if (format == 8) bytes->assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    return *type != None;
}

}  // namespace

int main(int argc, char** argv) {
    bool stopAfterFirst = false;
    bool waitAfterFirst = false;
    int pace = 0;
    bool untilGiven = false;
    const char* target = "UTF8_STRING";
    for (; argc > 1 && std::strncmp(argv[1], "--", 2) == 0; ++argv, --argc) {
        if (std::strcmp(argv[1], "--stop-after-first") == 0) stopAfterFirst = true;
        else if (std::strcmp(argv[1], "--wait-after-first") == 0) waitAfterFirst = true;
        else if (std::strncmp(argv[1], "--target=", 9) == 0) target = argv[1] + 9;
        else if (std::strncmp(argv[1], "--pace=", 7) == 0) pace = std::atoi(argv[1] + 7);
        else if (std::strcmp(argv[1], "--until-given") == 0) untilGiven = true;
        else break;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s [--stop-after-first | --wait-after-first | --pace=SECONDS] [--until-given] "
                     "[--target=TARGET] SELECTION\n",
                     argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    const Atom selection = XInternAtom(dpy, argv[1], False);
    const Atom asked = XInternAtom(dpy, target, False);
    const Atom compound = XInternAtom(dpy, "COMPOUND_TEXT", False);
    const Atom incr = XInternAtom(dpy, "INCR", False);
    const Atom property = XInternAtom(dpy, "TALLYO_READ", False);
    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    std::printf("window %lx\n", window);
    std::fflush(stdout);
    XSelectInput(dpy, window, PropertyChangeMask);
    XConvertSelection(dpy, selection, asked, property, window, CurrentTime);
    XFlush(dpy);

    XEvent event;
    do XNextEvent(dpy, &event);
    while (event.type != SelectionNotify);
    for (int again = 1; untilGiven && event.xselection.property == None && again < 600; ++again) {
        usleep(100 * 1000);
        XConvertSelection(dpy, selection, asked, property, window, CurrentTime);
        do XNextEvent(dpy, &event);
        while (event.type != SelectionNotify);
    }
    Atom type = None;
    std::string bytes;
    if (event.xselection.property == None || !take(dpy, window, property, &type, &bytes)) {
        std::printf("failed\n");
        return 0;
    }
    if (type == incr) {
        // The deletion take() made asks for the first piece.
        std::string text;
        bool first = true;
        for (;;) {
            XNextEvent(dpy, &event);
            if (event.type != PropertyNotify || event.xproperty.atom != property ||
                event.xproperty.state != PropertyNewValue)
                continue;
            if (!first && pace > 0) sleep(unsigned(pace));
            if (first && (stopAfterFirst || waitAfterFirst)) {
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                XGetWindowProperty(dpy, window, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type, &format,
                                   &items, &after, &data);
                if (data) XFree(data);
                std::printf("%s %lu\n", stopAfterFirst ? "stopped" : "waiting", items);
                std::fflush(stdout);
                if (stopAfterFirst)
                    for (;;) pause();
                for (char c = 0; read(0, &c, 1) == 1 && c != '\n';) {
                }
            }
            std::string piece;
            if (!take(dpy, window, property, &type, &piece)) continue;  // our own deletion's echo
            if (first && pace > 0) {
                std::printf("paced %zu\n", piece.size());
                std::fflush(stdout);
            }
            first = false;
            if (piece.empty()) break;
            text += piece;
        }
        bytes.swap(text);
    }
    if (type == compound) {
        XTextProperty text{reinterpret_cast<unsigned char*>(bytes.data()), compound, 8, bytes.size()};
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(dpy, &text, &list, &count) < Success) {
            std::printf("failed\n");
            return 0;
        }
        std::string utf8;
        for (int i = 0; i < count; ++i) utf8 += std::string(i ? "\0" : "", i ? 1 : 0) + list[i];
        XFreeStringList(list);
        bytes.swap(utf8);
    }
    std::printf("read %zu %016llx\n", bytes.size(), static_cast<unsigned long long>(fnv1a(bytes)));
    XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
    return 0;
}
