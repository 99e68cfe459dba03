// Another program that owns an X selection, as the command-line copy tools (xclip) own it: the
// desktop tests start it to put text on the clipboard from outside the app's process.
//
//   tallyo-clipboard-owner [--refuse] [--silent] [--strict] [--focus] [--piece=BYTES] [--pace=MS] [--die-after=PIECES]
//                          [--one-piece] [--then=incr|bad-atom|other-property] SELECTION TYPE...
//   (the bytes come on standard input)
//
// With --refuse it offers its types but refuses to give the bytes (an owner that broke). With
// --silent it answers nothing at all, and writes "asked" and the target's name on a line of its
// standard output for each request that comes (an owner stuck elsewhere, whose reader waits).
// With --focus it shows a small window of its own in the screen's far corner and takes the
// keyboard's focus there before it takes the selection, as a terminal where the person selected
// the text keeps the keyboard while the person presses elsewhere; the focus goes back to the
// pointer's window when it ends.
// It reads its bytes to the end of its input, takes the selection, writes "owned" and a line
// break on standard output, and answers each request as xclip does: TARGETS with TARGETS and its
// types; every other target, named or not, with its bytes as they are, labelled with the
// requested target when it is one of its types and with its first type otherwise (xclip answers
// a request for UTF-8 with the Latin-1 bytes it was given). A text longer than a piece goes in
// pieces (INCR, ICCCM 2.7.2): each piece follows a deletion of a property on the requestor's
// window, and an empty piece ends it. A piece is a quarter of the server's largest request, as
// xclip sends them, or the given size; with --pace, each piece waits that many milliseconds
// after the deletion that asks for it (an owner that trickles its text). With --die-after it ends, without a word, once it has
// sent that many pieces of a text: an owner that died mid-way. With --one-piece it puts a text
// of any size in one property, as a program that never sends pieces does; where X refuses one that
// long (past the largest request), the answer names a property that holds nothing, and the owner
// goes on as if it had given the text. With --strict it refuses a target it does not offer, as an
// owner that keeps to ICCCM does, and labels its answer with the target asked (an older program
// that offers TEXT alone answers it as TEXT, which names no encoding). With --then it answers the
// first request for text with a property that holds nothing (as --one-piece past the largest
// request) and every later one as a broken or hostile owner does: "incr" starts a transfer in
// pieces and sends none, "bad-atom" names a property atom that does not exist, "other-property"
// puts the bytes in another property of the requestor's window and names that one. One transfer
// at a time: while
// one goes on, other requests wait their turn. It ends when another owner takes the selection
// and no transfer is under way, or when it is killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "SelectionReply.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Transfer {
    Window requestor = 0;
    Atom property = 0;
    Atom type = 0;
    size_t sent = 0;
    size_t pieces = 0;
    bool active = false;
};

}  // namespace

int main(int argc, char** argv) {
    bool refuse = false;
    bool silent = false;
    size_t piece = 0;     // 0: a quarter of the largest request
    size_t dieAfter = 0;  // 0: never
    unsigned pace = 0;    // milliseconds before each piece
    bool onePiece = false;
    bool strict = false;
    bool focus = false;
    std::string then;
    for (; argc > 1 && std::strncmp(argv[1], "--", 2) == 0; ++argv, --argc) {
        if (std::strcmp(argv[1], "--refuse") == 0) refuse = true;
        else if (std::strcmp(argv[1], "--silent") == 0) silent = true;
        else if (std::strncmp(argv[1], "--piece=", 8) == 0) piece = std::strtoul(argv[1] + 8, nullptr, 10);
        else if (std::strncmp(argv[1], "--die-after=", 12) == 0) dieAfter = std::strtoul(argv[1] + 12, nullptr, 10);
        else if (std::strncmp(argv[1], "--pace=", 7) == 0) pace = unsigned(std::strtoul(argv[1] + 7, nullptr, 10));
        else if (std::strcmp(argv[1], "--one-piece") == 0) onePiece = true;
        else if (std::strcmp(argv[1], "--strict") == 0) strict = true;
        else if (std::strcmp(argv[1], "--focus") == 0) focus = true;
        else if (std::strncmp(argv[1], "--then=", 7) == 0) then = argv[1] + 7;
        else break;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s [--refuse] [--silent] [--strict] [--focus] [--piece=BYTES] [--pace=MS] [--die-after=PIECES] [--one-piece] "
                     "[--then=incr|bad-atom|other-property] SELECTION TYPE... < BYTES\n",
                     argv[0]);
        return 2;
    }
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    // X's refusal of a text too long for one request does not end it.
    if (onePiece) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom selection = XInternAtom(dpy, argv[1], False);
    std::vector<Atom> types;
    for (int i = 2; i < argc; ++i) types.push_back(XInternAtom(dpy, argv[i], False));
    const Atom targets = XInternAtom(dpy, "TARGETS", False);
    const Atom incr = XInternAtom(dpy, "INCR", False);
    long largest = XExtendedMaxRequestSize(dpy);
    if (largest == 0) largest = XMaxRequestSize(dpy);
    const size_t chunk = piece > 0 ? piece : static_cast<size_t>(largest) / 4;

    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    if (focus) {
        // Away from the windows under test, which it must not cover; mapped before it can take
        // the focus (no window manager hands it out).
        const int screen = DefaultScreen(dpy);
        const Window shown = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), DisplayWidth(dpy, screen) - 8,
                                                 DisplayHeight(dpy, screen) - 8, 8, 8, 0, 0, 0);
        XSelectInput(dpy, shown, StructureNotifyMask);
        XMapWindow(dpy, shown);
        for (XEvent event; XWindowEvent(dpy, shown, StructureNotifyMask, &event), event.type != MapNotify;) {
        }
        XSetInputFocus(dpy, shown, RevertToPointerRoot, CurrentTime);
        Window focused = None;
        int revert = 0;
        XGetInputFocus(dpy, &focused, &revert);
        if (focused != shown) {
            std::fprintf(stderr, "%s: the window did not take the focus\n", argv[0]);
            return 1;
        }
    }
    XSetSelectionOwner(dpy, selection, window, CurrentTime);
    XSync(dpy, False);
    if (XGetSelectionOwner(dpy, selection) != window) {
        std::fprintf(stderr, "%s: the selection did not take its new owner\n", argv[0]);
        return 1;
    }
    std::printf("owned\n");
    std::fflush(stdout);

    Transfer transfer;
    int textAnswers = 0;
    std::deque<XSelectionRequestEvent> waiting;
    bool cleared = false;
    auto answer = [&](const XSelectionRequestEvent& request) {
        XSelectionEvent reply = tallyo::test::replyTo(dpy, request);
        if (request.target == targets) {
            std::vector<Atom> offered{targets};
            offered.insert(offered.end(), types.begin(), types.end());
            XChangeProperty(dpy, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered.data()), static_cast<int>(offered.size()));
        } else if (refuse || (strict && std::find(types.begin(), types.end(), request.target) == types.end())) {
            reply.property = None;
        } else if (!then.empty() && textAnswers++ == 0) {
            // The property named holds nothing.
        } else if (then == "incr") {
            const long size = long(bytes.size());
            XChangeProperty(dpy, request.requestor, reply.property, incr, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
        } else if (then == "bad-atom") {
            reply.property = 0x1FFFFFF0;  // far past any atom the server made
        } else if (then == "other-property") {
            reply.property = XInternAtom(dpy, "TALLYO_OTHER", False);
            XChangeProperty(dpy, request.requestor, reply.property, types.front(), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        } else {
            const bool named = std::find(types.begin(), types.end(), request.target) != types.end();
            const Atom type = named ? request.target : types.front();
            if (bytes.size() > chunk && !onePiece) {
                XChangeProperty(dpy, request.requestor, reply.property, incr, 32, PropModeReplace, nullptr, 0);
                XSelectInput(dpy, request.requestor, PropertyChangeMask);
                transfer = {request.requestor, reply.property, type, 0, 0, true};
            } else {
                XChangeProperty(dpy, request.requestor, reply.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            }
        }
        XSendEvent(dpy, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(dpy);
    };
    for (;;) {
        if (!transfer.active && !waiting.empty()) {
            const XSelectionRequestEvent request = waiting.front();
            waiting.pop_front();
            answer(request);
            continue;
        }
        if (!transfer.active && cleared) break;
        XEvent event;
        XNextEvent(dpy, &event);
        if (event.type == SelectionClear) {
            cleared = true;
        } else if (event.type == SelectionRequest && silent) {
            char* name = XGetAtomName(dpy, event.xselectionrequest.target);
            std::printf("asked %s\n", name ? name : "?");
            std::fflush(stdout);
            if (name) XFree(name);
        } else if (event.type == SelectionRequest) {
            waiting.push_back(event.xselectionrequest);
        } else if (event.type == PropertyNotify && transfer.active && event.xproperty.window == transfer.requestor &&
                   event.xproperty.state == PropertyDelete) {
            // As xclip: any deletion on the requestor's window asks for the next piece.
            if (pace > 0) usleep(pace * 1000);
            const size_t size = std::min(chunk, bytes.size() - std::min(transfer.sent, bytes.size()));
            XChangeProperty(dpy, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data() + transfer.sent), static_cast<int>(size));
            transfer.sent += size;
            if (dieAfter > 0 && ++transfer.pieces == dieAfter) {
                XSync(dpy, False);
                std::_Exit(0);
            }
            XFlush(dpy);
            if (size == 0) {
                XSelectInput(dpy, transfer.requestor, NoEventMask);
                transfer.active = false;
            }
        }
    }
    XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
    return 0;
}
