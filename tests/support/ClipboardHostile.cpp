// Another program on the display that turns the selection protocol against the selection's owner:
// the desktop tests start it, in a process of its own, against the app while it owns a selection.
//
//   tallyo-clipboard-hostile SELECTION poison-stamp
//   tallyo-clipboard-hostile SELECTION self-request
//   tallyo-clipboard-hostile SELECTION multiple PAIRS TARGET
//   tallyo-clipboard-hostile SELECTION burst REQUESTS TARGET
//   tallyo-clipboard-hostile SELECTION storm REQUESTS TARGET
//   tallyo-clipboard-hostile SELECTION windows COUNT TARGET
//   tallyo-clipboard-hostile SELECTION fake-deletes WINDOW PROPERTY COUNT
//   tallyo-clipboard-hostile SELECTION forged-clear
//   tallyo-clipboard-hostile SELECTION destroy-owner
//   tallyo-clipboard-hostile SELECTION kill-owner
//   tallyo-clipboard-hostile SELECTION request-into WINDOW|focus
//   tallyo-clipboard-hostile SELECTION flood SECONDS PAIRS TARGET
//   tallyo-clipboard-hostile SELECTION huge-targets COUNT TEXT [DISTINCT]
//
// poison-stamp gives the owner's window property TALLYO_TIMESTAMP the type ATOM itself;
// self-request asks the owner to convert its TARGETS into that property of its own window. multiple
// asks once for MULTIPLE with PAIRS pairs of TARGET, each into a property of its own window
// (thirty names, over and over); burst asks REQUESTS times for TARGET, each into another property;
// storm asks REQUESTS times at once for TARGET into those thirty, over and over, and waits until
// each was answered (given a property or refused); windows asks once for TARGET from each of COUNT
// windows of its own, as many readers in one program. None reads what it is given: its transfers stay the owner's to end. fake-deletes sends COUNT
// PropertyNotify events of its own making to WINDOW (hex), each telling of a deletion of PROPERTY,
// as a reader's deletion that asks for the next piece would. forged-clear sends the owner's window
// SelectionClear events of its own making, one naming an atom that does not exist and one naming
// SELECTION, as if the owner had lost it. destroy-owner destroys the owner's window; kill-owner
// has X end the owner's connection (XKillClient), as a clipboard manager does to a stuck owner. request-into
// asks for UTF8_STRING into the property WM_NAME (the title) of WINDOW (hex; focus: the window with
// the input focus, the app's main window in the tests), naming that window as the requestor. flood asks for SECONDS seconds, again and again, for TARGET into properties of its
// own window (with PAIRS above 0, for MULTIPLE lists of PAIRS pairs of TARGET), a few hundred
// requests at a time under way, reading none of what it is given.
//
// Each then asks the owner for TARGETS and waits for that answer: the owner has handled what came
// before it. It then writes "done", or for multiple "answered" or "refused" (the MULTIPLE's own
// answer), or for burst "answered N" (the requests given a property), or for request-into
// "untouched" or "written" (whether WINDOW's title changed), or for windows "answered N", or for flood "flooded N" (the
// requests it made) on standard output, with a line break, and waits until it is killed (or its display ends), so what it holds lives as long as it
// does.
//
// huge-targets takes SELECTION itself, writes "owned" and a line break, and answers until it is
// killed: TARGETS with a list of COUNT atoms more than the few a text's owner offers (UTF8_STRING
// and application/x-tallyo-hostile first, then the same made-up target over and over, or DISTINCT
// made-up targets in turn), the
// first request for any other target with a property that holds nothing (as an owner whose text X
// refused), and every later one with TEXT as UTF8_STRING.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "SelectionReply.h"
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

// The next SelectionNotify for `window`; false when nobody answers within a minute.
bool answer(Display* dpy, Window window, XSelectionEvent* event) {
    for (int waited = 0; waited < 60 * 100;) {
        XEvent next;
        if (XCheckTypedWindowEvent(dpy, window, SelectionNotify, &next)) {
            *event = next.xselection;
            return true;
        }
        usleep(10000);
        ++waited;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SELECTION poison-stamp|self-request|multiple|burst|fake-deletes ...\n",
                     argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 1;
    }
    // The owner's windows are not this program's: an error on one does not end it.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Atom selection = XInternAtom(dpy, argv[1], False);
    const std::string mode = argv[2];
    const Atom stamp = XInternAtom(dpy, "TALLYO_TIMESTAMP", False);
    const Atom targets = XInternAtom(dpy, "TARGETS", False);
    const Window owner = XGetSelectionOwner(dpy, selection);
    const Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    auto property = [&](size_t i) { return XInternAtom(dpy, ("TALLYO_HOSTILE_" + std::to_string(i % 30)).c_str(), False); };
    std::string said = "done";
    std::function<std::string()> title;  // request-into: the title of the window it named
    std::string before;

    if (mode == "huge-targets" && (argc == 5 || argc == 6)) {
        const size_t count = std::strtoul(argv[3], nullptr, 10);
        const std::string text = argv[4];
        const size_t distinct = argc == 6 ? std::max<size_t>(1, std::strtoul(argv[5], nullptr, 10)) : 1;
        const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        std::vector<Atom> offered{utf8, XInternAtom(dpy, "application/x-tallyo-hostile", False)};
        // Made at once: one round trip for them all.
        std::vector<std::string> names;
        for (size_t i = 0; i < distinct; ++i) names.push_back("TALLYO_HOSTILE_TARGET_" + std::to_string(i));
        std::vector<char*> listed;
        for (auto& name : names) listed.push_back(name.data());
        std::vector<Atom> made(distinct);
        XInternAtoms(dpy, listed.data(), int(distinct), False, made.data());
        for (size_t i = 0; offered.size() < count; ++i) offered.push_back(made[i % distinct]);
        XSetSelectionOwner(dpy, selection, window, CurrentTime);
        XSync(dpy, False);
        if (XGetSelectionOwner(dpy, selection) != window) return 1;
        std::printf("owned\n");
        std::fflush(stdout);
        bool answeredText = false;
        for (XEvent event;;) {
            XNextEvent(dpy, &event);
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XSelectionEvent reply = tallyo::test::replyTo(dpy, request);
            if (request.target == targets) {
                XChangeProperty(dpy, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
            } else if (std::exchange(answeredText, true)) {
                XChangeProperty(dpy, request.requestor, reply.property, utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
            }
            XSendEvent(dpy, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(dpy);
        }
    }

    if (mode == "poison-stamp") {
        const Atom atom = XA_ATOM;
        XChangeProperty(dpy, owner, stamp, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&atom),
                        1);
    } else if (mode == "self-request") {
        XConvertSelection(dpy, selection, targets, stamp, owner, CurrentTime);
    } else if (mode == "multiple" && argc == 5) {
        const size_t pairs = std::strtoul(argv[3], nullptr, 10);
        const Atom target = XInternAtom(dpy, argv[4], False);
        std::vector<long> list;
        list.reserve(pairs * 2);
        for (size_t i = 0; i < pairs; ++i) {
            list.push_back(long(target));
            list.push_back(long(property(i)));
        }
        const Atom listed = XInternAtom(dpy, "TALLYO_HOSTILE_LIST", False);
        XChangeProperty(dpy, window, listed, XInternAtom(dpy, "ATOM_PAIR", False), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        XConvertSelection(dpy, selection, XInternAtom(dpy, "MULTIPLE", False), listed, window, CurrentTime);
        XFlush(dpy);
        XSelectionEvent event{};
        if (!answer(dpy, window, &event)) {
            std::printf("no answer\n");
            return 1;
        }
        said = event.property == None ? "refused" : "answered";
    } else if (mode == "burst" && argc == 5) {
        const size_t requests = std::strtoul(argv[3], nullptr, 10);
        const Atom target = XInternAtom(dpy, argv[4], False);
        for (size_t i = 0; i < requests; ++i)
            XConvertSelection(dpy, selection, target, XInternAtom(dpy, ("TALLYO_BURST_" + std::to_string(i)).c_str(), False),
                              window, CurrentTime);
        XFlush(dpy);
        size_t given = 0;
        for (size_t i = 0; i < requests; ++i) {
            XSelectionEvent event{};
            if (!answer(dpy, window, &event)) {
                std::printf("no answer\n");
                return 1;
            }
            given += event.property != None;
        }
        said = "answered " + std::to_string(given);
    } else if (mode == "storm" && argc == 5) {
        const size_t requests = std::strtoul(argv[3], nullptr, 10);
        const Atom target = XInternAtom(dpy, argv[4], False);
        std::vector<Atom> into;
        for (size_t i = 0; i < 30; ++i) into.push_back(property(i));
        for (size_t i = 0; i < requests; ++i)
            XConvertSelection(dpy, selection, target, into[i % into.size()], window, CurrentTime);
        XFlush(dpy);
        // Each answer as it comes, for at most a minute from the last.
        for (size_t answered = 0; answered < requests;) {
            while (answered < requests && XPending(dpy)) {
                XEvent event;
                XNextEvent(dpy, &event);
                answered += event.type == SelectionNotify && event.xselection.requestor == window;
            }
            pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
            if (answered < requests && !XPending(dpy) && poll(&connection, 1, 60 * 1000) <= 0) {
                std::printf("no answer\n");
                return 1;
            }
        }
    } else if (mode == "windows" && argc == 5) {
        const size_t count = std::strtoul(argv[3], nullptr, 10);
        const Atom target = XInternAtom(dpy, argv[4], False);
        std::vector<Window> readers;
        for (size_t i = 0; i < count; ++i) {
            readers.push_back(XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0));
            XConvertSelection(dpy, selection, target, property(0), readers.back(), CurrentTime);
        }
        XFlush(dpy);
        size_t given = 0;
        for (const Window reader : readers) {
            XSelectionEvent event{};
            if (!answer(dpy, reader, &event)) {
                std::printf("no answer\n");
                return 1;
            }
            given += event.property != None;
        }
        said = "answered " + std::to_string(given);
    } else if (mode == "fake-deletes" && argc == 6) {
        const Window reader = std::strtoul(argv[3], nullptr, 16);
        const Atom deleted = XInternAtom(dpy, argv[4], False);
        const int count = std::atoi(argv[5]);
        for (int i = 0; i < count; ++i) {
            XEvent event{};
            event.xproperty.type = PropertyNotify;
            event.xproperty.window = reader;
            event.xproperty.atom = deleted;
            event.xproperty.time = CurrentTime;
            event.xproperty.state = PropertyDelete;
            XSendEvent(dpy, reader, False, PropertyChangeMask, &event);
        }
    } else if (mode == "forged-clear") {
        for (const Atom named : {Atom(0x1FFFFFF0), selection}) {  // the first far past any atom the server made
            XEvent event{};
            event.xselectionclear.type = SelectionClear;
            event.xselectionclear.window = owner;
            event.xselectionclear.selection = named;
            event.xselectionclear.time = CurrentTime;
            XSendEvent(dpy, owner, False, NoEventMask, &event);
        }
    } else if (mode == "destroy-owner") {
        XDestroyWindow(dpy, owner);
    } else if (mode == "kill-owner") {
        XKillClient(dpy, owner);
    } else if (mode == "request-into" && argc == 4) {
        Window into = std::strtoul(argv[3], nullptr, 16);
        if (std::strcmp(argv[3], "focus") == 0) {
            int revert = 0;
            XGetInputFocus(dpy, &into, &revert);
        }
        title = [dpy, into] {
            char* name = nullptr;
            std::string text = XFetchName(dpy, into, &name) && name ? name : "";
            if (name) XFree(name);
            return text;
        };
        before = title();
        XConvertSelection(dpy, selection, XInternAtom(dpy, "UTF8_STRING", False), XA_WM_NAME, into, CurrentTime);
    } else if (mode == "flood" && argc == 6) {
        const time_t until = std::time(nullptr) + std::atol(argv[3]);
        const size_t pairs = std::strtoul(argv[4], nullptr, 10);
        const Atom target = XInternAtom(dpy, argv[5], False);
        const Atom listed = XInternAtom(dpy, "TALLYO_HOSTILE_LIST", False);
        const Atom multiple = XInternAtom(dpy, "MULTIPLE", False);
        if (pairs > 0) {
            std::vector<long> list;
            for (size_t i = 0; i < pairs; ++i) {
                list.push_back(long(target));
                list.push_back(long(property(i)));
            }
            XChangeProperty(dpy, window, listed, XInternAtom(dpy, "ATOM_PAIR", False), 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
        }
        size_t made = 0, waiting = 0;
        while (std::time(nullptr) < until) {
            for (; waiting < 256; ++waiting, ++made) {
                if (pairs > 0)
                    XConvertSelection(dpy, selection, multiple, listed, window, CurrentTime);
                else
                    XConvertSelection(dpy, selection, target, property(made), window, CurrentTime);
            }
            XFlush(dpy);
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == SelectionNotify) --waiting;
        }
        // What is still under way is answered before the last request.
        for (; waiting > 0; --waiting) {
            XSelectionEvent event{};
            if (!answer(dpy, window, &event)) {
                std::printf("no answer\n");
                return 1;
            }
        }
        said = "flooded " + std::to_string(made);
    } else {
        std::fprintf(stderr, "%s: unknown mode or arguments\n", argv[0]);
        return 2;
    }

    // The owner answers requests in turn: once this one's answer came, what came before was
    // handled.
    XConvertSelection(dpy, selection, targets, XInternAtom(dpy, "TALLYO_HOSTILE_TARGETS", False), window, CurrentTime);
    XFlush(dpy);
    XSelectionEvent event{};
    if (!answer(dpy, window, &event)) {
        std::printf("no answer\n");
        return 1;
    }
    if (title) said = title() == before ? "untouched" : "written";
    std::printf("%s\n", said.c_str());
    std::fflush(stdout);
    // Until it is killed, or its display ends.
    for (XEvent ignored;;) XNextEvent(dpy, &ignored);
}
