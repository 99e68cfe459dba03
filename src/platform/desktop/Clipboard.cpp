// The desktop's clipboard and primary selection, as the app reads and serves them.
//
// A paste reads the owner's bytes, up to 16 MB, in pieces when the owner sends them so. A read is
// whole only when its owner ends it (the empty last piece of X's INCR, the end of GDK's stream);
// one that hears nothing for three seconds after bytes, or ten before any, failed, and so did one
// whose owner gave no text where it offered some: a part, or nothing, is never taken for the
// whole. Bytes that hold a well-formed UTF-8 sequence of more than one byte are UTF-8, each
// ill-formed sequence in them one U+FFFD; bytes that hold none are ISO-8859-1.
//
// What the app copies or selects is served to other programs a piece at a time, at the reader's
// pace, and nothing the main thread does waits for a reader. Every transfer to a reader ends: when
// the reader has taken nothing for five seconds, when its window is destroyed, and when a new copy
// replaces what it serves (or another program takes the selection); what it held goes with it, and
// nothing more is ever written for it, so a later reader that X gives the same window and property
// gets only its own answer. On X the app answers the selection requests itself: GDK's writer
// keeps listening on a reader's window and property for as long as the reader does not take its
// piece, which for a reader that died is for ever.
//
// Answering them itself, the app keeps what GDK guarantees: another program may name any window,
// property or atom in what it asks or answers, so every call on them runs in the display's error
// trap (an error outside it ends the process), nothing waits on X without a deadline, a request
// costs the main thread a bounded piece of work whatever it lists, and only the server's own
// events move a transfer on.
#include "platform/desktop/Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Clipboard.h"

namespace desktop {

namespace {

// Asks the owner of the clipboard (or the primary selection) once more for its text and tells
// whether it gave one, empty or not; false where the app does not speak to X itself (`done` is
// not called then).
bool checkGivesText(bool primary, std::function<void(bool)> done);

// The most a paste reads of the desktop's clipboard: far past what one insertion takes, so a
// longer text is still known to be cut, yet bounded, so a clipboard of gigabytes cannot fill
// memory.
constexpr size_t kMaxClipboardBytes = 16 * 1024 * 1024;
constexpr gsize kClipboardChunk = 64 * 1024;

// The text types a paste asks for, UTF-8 first. Owners that know one charset alone (xclip,
// xterm, older toolkits) answer every type with the same bytes, often ISO-8859-1, X's STRING.
constexpr const char* kUtf8Text = "text/plain;charset=utf-8";
constexpr const char* kPlainText = "text/plain";

// How long a read may hear nothing before it gives up. A text comes whole only when its owner
// says so (the empty last piece of X's INCR, the end of GDK's stream); an owner that died or
// stalled mid-way says nothing more, so a read that hears nothing for three seconds after its
// first bytes, or for ten before any, failed: a part of a text is never taken for the whole.
constexpr guint kQuietAfterBytesMs = 3000;
constexpr guint kQuietBeforeBytesMs = 10000;

// What a look over a read's bytes as UTF-8 found so far, and where it stopped: the bytes come
// in pieces, and each piece is looked over as it comes (all but a sequence that may go on in the
// next), so the end of a read of 16 MB does not scan them all at once.
struct Utf8Scan {
    size_t at = 0;
    bool multiByte = false;
    bool wellFormed = true;
};

// One read of the desktop clipboard's text: its bytes as they come, with their length (a NUL
// included: the input filters it as any insertion). The reply runs once. The read belongs to
// the call GDK has under way; once it has answered (`answered`), the next callback frees it,
// and one GDK never makes keeps it (a few bytes and the stream).
struct ClipboardRead {
    ui::Clipboard::Reply reply;
    GInputStream* stream = nullptr;
    std::string bytes;
    Utf8Scan scan;  // of `bytes`, as they came
    guint quiet = 0;  // the timer that ends a read hearing nothing
    bool answered = false;
    bool primary = false;  // of the primary selection, not the clipboard
    ~ClipboardRead() {
        if (quiet) g_source_remove(quiet);
        if (stream) g_object_unref(stream);
    }
};

// Each ISO-8859-1 byte is the code point of the same number.
std::string latin1ToUtf8(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 4);
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            text += byte;
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The length of the well-formed UTF-8 sequence (Unicode's table 3-7) that begins at `at`, or
// that of its longest ill-formed start, negated (one bad sequence); `end` bounds it.
int utf8Sequence(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    int size = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) size = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) size = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) size = 4;
    else return -1;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    int taken = 1;
    for (; taken < size; ++taken) {
        if (at + taken >= end) return -taken;
        const unsigned char c = at[taken];
        if (taken == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return -taken;
    }
    return size;
}

// Looks over `bytes` from where `scan` stopped: to their end when `whole` (then a read cut at the
// cap may end inside a character, and that unfinished end goes: the bytes are cut before it),
// else up to the last few bytes, which may start a sequence the next piece ends.
void scanUtf8(std::string& bytes, Utf8Scan& scan, bool whole, bool capped) {
    const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = start + bytes.size();
    const unsigned char* const stop = whole ? end : end - std::min<size_t>(bytes.size(), 3);
    const unsigned char* at = start + scan.at;
    while (at < stop) {
        const int size = utf8Sequence(at, end);
        if (whole && capped && size < 0 && at - size == end && *at >= 0xC2 && *at <= 0xF4) {
            bytes.resize(size_t(at - start));  // a character the cap cut
            break;
        }
        scan.multiByte = scan.multiByte || size > 1;
        scan.wellFormed = scan.wellFormed && size > 0;
        at += size > 0 ? size : -size;
    }
    scan.at = std::min(size_t(at - start), bytes.size());
}

// The clipboard's bytes as text. Bytes holding a well-formed UTF-8 sequence of more than one
// byte are UTF-8, whatever type they came under, and each ill-formed sequence in them reads as
// one U+FFFD (a stray bad byte costs one character, not the text). Bytes holding none are
// ISO-8859-1, where every byte is a character: owners such as xclip label Latin-1 as UTF-8. A
// read cut at the cap may end inside a character; that unfinished end goes. A NUL is a
// character here: the input filters it as any insertion. `scan` is what a look over the bytes
// found as they came; the rest of them is looked over here.
std::string clipboardText(std::string bytes, bool capped, Utf8Scan scan = {}) {
    scanUtf8(bytes, scan, true, capped);
    const bool multiByte = scan.multiByte, wellFormed = scan.wellFormed;
    if (wellFormed) return bytes;
    const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = start + bytes.size();
    if (!multiByte) return latin1ToUtf8(bytes);
    std::string text;
    text.reserve(bytes.size() + 16);
    for (const unsigned char* at = start; at < end;) {
        const int size = utf8Sequence(at, end);
        if (size > 0) {
            text.append(reinterpret_cast<const char*>(at), size_t(size));
            at += size;
        } else {
            text += "\uFFFD";
            at += -size;
        }
    }
    return text;
}

// Answers the read: with its text when `ok`, else as failed. The read is freed unless GDK still
// has a call under way for it (`pending`).
void clipboardReadEnded(ClipboardRead* read, bool ok, bool pending = false) {
    std::unique_ptr<ClipboardRead> ended(read);
    if (read->quiet) g_source_remove(read->quiet);
    read->quiet = 0;
    read->answered = true;
    ui::ClipboardText text;
    if (ok) {
        const bool capped = read->bytes.size() >= kMaxClipboardBytes;
        text.text = std::make_shared<const std::string>(clipboardText(std::move(read->bytes), capped, read->scan));
    } else {
        text.failed = true;
    }
    std::string().swap(read->bytes);  // a read GDK still holds keeps none of them
    ui::Clipboard::Reply reply = std::move(read->reply);
    if (pending) ended.release();
    reply(std::move(text));
}

// (Re)starts the timer that ends a read hearing nothing. It runs below the events and answers
// it waits for: after the loop was held up, what came meanwhile is taken before it counts.
void awaitClipboard(ClipboardRead* read) {
    if (read->quiet) g_source_remove(read->quiet);
    read->quiet = g_timeout_add_full(
        G_PRIORITY_LOW, read->bytes.empty() ? kQuietBeforeBytesMs : kQuietAfterBytesMs,
        [](gpointer data) -> gboolean {
            auto* read = static_cast<ClipboardRead*>(data);
            read->quiet = 0;
            clipboardReadEnded(read, false, true);
            return G_SOURCE_REMOVE;
        },
        read, nullptr);
}

void clipboardChunk(GObject* source, GAsyncResult* result, gpointer data);

// Asks GDK for the next bytes, once the loop comes round: GDK's X11 reader answers a waiting read
// from inside its own handling of a piece and forgets, once that answer returns, a read asked
// during it, which would then never be answered.
void readNextChunk(ClipboardRead* read) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* read = static_cast<ClipboardRead*>(data);
            if (read->answered) {
                delete read;
                return G_SOURCE_REMOVE;
            }
            g_input_stream_read_bytes_async(read->stream, kClipboardChunk, G_PRIORITY_DEFAULT, nullptr, clipboardChunk,
                                            read);
            return G_SOURCE_REMOVE;
        },
        read, nullptr);
}

void clipboardChunk(GObject* source, GAsyncResult* result, gpointer data) {
    auto* read = static_cast<ClipboardRead*>(data);
    GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
    if (read->answered) {
        if (chunk) g_bytes_unref(chunk);
        delete read;
        return;
    }
    if (!chunk) return clipboardReadEnded(read, false);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    if (size > 0) {
        // A text that comes in more than one piece is given the room the most a read takes at
        // once (memory the system gives as it is written): grown piece by piece, all that came
        // so far would be copied again at each doubling, 8 MB at once near the end.
        if (read->bytes.size() + size > kClipboardChunk && read->bytes.capacity() < kMaxClipboardBytes)
            read->bytes.reserve(kMaxClipboardBytes);
        read->bytes.append(bytes, std::min<size_t>(size, kMaxClipboardBytes - read->bytes.size()));
        scanUtf8(read->bytes, read->scan, false, false);
    }
    g_bytes_unref(chunk);
    if (size == 0 && (read->bytes.empty() || read->bytes == std::string(1, '\0'))) {
        // GDK gives an answer that holds no property (the owner's text did not fit in one and X
        // refused it) as an empty text, and one it cannot decode (an older program's TEXT labelled
        // TEXT, which names no encoding) as a lone NUL: the owner is asked once more, for UTF-8,
        // and the read failed unless it gives a text then.
        if (read->quiet) g_source_remove(read->quiet);
        read->quiet = 0;
        if (checkGivesText(read->primary, [read](bool gave) { clipboardReadEnded(read, gave); })) return;
    }
    if (size == 0 || read->bytes.size() >= kMaxClipboardBytes) return clipboardReadEnded(read, true);
    awaitClipboard(read);
    readNextChunk(read);
}

void clipboardOpened(GObject* source, GAsyncResult* result, gpointer data) {
    auto* read = static_cast<ClipboardRead*>(data);
    GError* error = nullptr;
    read->stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
    if (read->answered) {
        g_clear_error(&error);
        delete read;
        return;
    }
    if (!read->stream) {
        // A clipboard without text has nothing to paste; any other failure is told.
        const bool noText = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
        g_clear_error(&error);
        if (noText) {
            std::unique_ptr<ClipboardRead> ended(read);
            if (read->quiet) g_source_remove(read->quiet);
            read->quiet = 0;
            return ended->reply({});
        }
        return clipboardReadEnded(read, false);
    }
    awaitClipboard(read);
    readNextChunk(read);
}

// Reads the text of the desktop's clipboard or primary selection; without a display, the app's
// own copy of it, shared.
void readDesktopText(GdkClipboard* (*board)(GdkDisplay*), std::shared_ptr<const std::string> own, ui::Clipboard::Reply reply) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        reply({std::move(own)});
        return;
    }
    static const char* kTextTypes[] = {kUtf8Text, kPlainText, nullptr};
    auto* read = new ClipboardRead{std::move(reply)};
    read->primary = board == gdk_display_get_primary_clipboard;
    awaitClipboard(read);
    gdk_clipboard_read_async(board(display), kTextTypes, G_PRIORITY_DEFAULT, nullptr, clipboardOpened, read);
}

// --- Serving the app's copies on X.

// How long a transfer waits for its reader to take the piece it was given.
constexpr guint kReaderQuietMs = 5000;

// The most of the copy one piece of COMPOUND_TEXT is made of (a few milliseconds of Xlib's work);
// a copy longer than that goes in pieces.
constexpr size_t kCompoundPart = 32 * 1024;

// What one request may cost the main thread, whatever another program asks: a MULTIPLE converts
// its first pairs and refuses the rest, and one listing more than any reader needs is refused
// whole (reading and writing back a list of a million pairs alone holds the window); a reader
// has at most a few transfers under way, and all readers together a few more, so the pieces
// one turn of the loop writes stay small.
constexpr size_t kMaxMultiplePairs = 8;
constexpr long kMaxMultipleListed = 256;
constexpr size_t kMaxTransfersPerReader = 2;
constexpr size_t kMaxTransfers = 8;

// How long taking the server's time may wait for the server's answer before the copy takes the
// selection at the current time instead.
constexpr gint64 kServerTimeWaitUs = 1000 * 1000;

using Bytes = std::shared_ptr<const std::string>;

// ISO-8859-1 for X's STRING: each character up to U+00FF is its byte, any other a question mark,
// and so is each byte of an ill-formed sequence.
std::string latin1(const std::string& utf8) {
    std::string bytes(utf8.size(), '\0');
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = at + utf8.size();
    char* out = bytes.data();
    while (at < end) {
        if (*at < 0x80) {
            *out++ = char(*at++);
            continue;
        }
        const int size = utf8Sequence(at, end);
        if (size <= 0) {
            *out++ = '?';
            ++at;
            continue;
        }
        *out++ = size == 2 && *at <= 0xC3 ? char(((at[0] & 0x1F) << 6) | (at[1] & 0x3F)) : '?';
        at += size;
    }
    bytes.resize(size_t(out - bytes.data()));
    return bytes;
}

// COMPOUND_TEXT, as Xlib makes it from UTF-8 (the charsets of the older programs that ask for
// it: GB 2312 for Chinese among them); a NUL parts the text's lines, as that type's lists do.
// Xlib's converter is slow (about a tenth of a second a megabyte), so a long text is made a part
// at a time; a part after the first begins by naming the charsets a text begins with (ASCII,
// then ISO-8859-1's upper half), so the parts joined read as one text. Empty where Xlib cannot
// make it.
std::string compoundText(Display* dpy, const std::string& utf8, bool first) {
    std::vector<std::string> lines(1);
    for (const char c : utf8) {
        if (c == '\0') lines.emplace_back();
        else lines.back() += c;
    }
    std::vector<char*> list;
    for (auto& line : lines) list.push_back(line.data());
    XTextProperty property{};
    const int status = Xutf8TextListToTextProperty(dpy, list.data(), int(list.size()), XCompoundTextStyle, &property);
    if (status < Success || !property.value) return {};
    std::string bytes = first ? "" : "\x1b(B\x1b-A";
    bytes.append(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return bytes;
}

// The app as owner of X's CLIPBOARD and PRIMARY, through a window of its own on GDK's connection:
// it answers each request from the copy it holds (ICCCM 2.2, 2.6.2), a long text in pieces (INCR,
// 2.7.2), each piece once the reader deleted the last. A transfer is one reader's (window,
// property) and lives only in `transfers_`: when it ends there, nothing answers that pair again.
class SelectionServer {
public:
    explicit SelectionServer(GdkDisplay* display)
        : display_(GDK_DISPLAY(g_object_ref(display))), dpy_(gdk_x11_display_get_xdisplay(display)) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
        clipboard_ = atom("CLIPBOARD");
        primary_ = XA_PRIMARY;
        targets_ = atom("TARGETS");
        timestamp_ = atom("TIMESTAMP");
        multiple_ = atom("MULTIPLE");
        atomPair_ = atom("ATOM_PAIR");
        incr_ = atom("INCR");
        utf8_ = atom("UTF8_STRING");
        text_ = atom("TEXT");
        compound_ = atom("COMPOUND_TEXT");
        utf8Text_ = atom("text/plain;charset=utf-8");
        plainText_ = atom("text/plain");
        stamp_ = atom("TALLYO_TIMESTAMP");
        check_ = atom("TALLYO_CHECK");
        // Half the largest request, at most 256 KB: what one property holds (as GDK sizes it).
        long largest = XExtendedMaxRequestSize(dpy_);
        if (largest == 0) largest = XMaxRequestSize(dpy_);
        piece_ = std::min<size_t>(256 * 1024, size_t(largest) * 4 / 2);
        handler_ = g_signal_connect(display_, "xevent", G_CALLBACK(onEvent), this);
    }

    ~SelectionServer() {
        g_signal_handler_disconnect(display_, handler_);
        while (!transfers_.empty()) end(transfers_.begin());
        for (auto& check : std::exchange(checks_, {})) check.done(false);
        if (checkTimer_) g_source_remove(checkTimer_);
        XDestroyWindow(dpy_, window_);
        XFlush(dpy_);
        g_object_unref(display_);
    }
    SelectionServer(const SelectionServer&) = delete;
    SelectionServer& operator=(const SelectionServer&) = delete;

    Atom clipboard() const { return clipboard_; }
    Atom primary() const { return primary_; }

    // Serves `text` as the selection's from now on: what was served before goes, with every
    // transfer of it.
    void serve(Atom selection, const std::string& text) {
        endTransfers([&](const Transfer& t) { return t.selection == selection; });
        Served& served = servedAs(selection);
        // A copy fills both selections with one text, held once.
        const Served& other = selection == primary_ ? clipboardServed_ : primaryServed_;
        served.bytes = other.bytes && *other.bytes == text ? other.bytes : std::make_shared<const std::string>(text);
        served.time = serverTime();
        XSetSelectionOwner(dpy_, selection, window_, served.time);
        if (XGetSelectionOwner(dpy_, selection) != window_) served.bytes.reset();
        XFlush(dpy_);
    }

    // Asks the owner of `selection` once more for its UTF-8 text and tells whether it gave a
    // text, empty or not, or none (no answer, or an answer with no property in it).
    void checkGivesText(Atom selection, std::function<void(bool)> done) {
        // The app answers no request of its own window (another program may name it); its own
        // copy is a text.
        if (XGetSelectionOwner(dpy_, selection) == window_) return done(served(selection) && served(selection)->bytes);
        checks_.push_back({selection, std::move(done)});
        if (checks_.size() == 1) startCheck();
    }

    ClipboardServing holding() const {
        std::set<const std::string*> copies;
        for (const Served* served : {&clipboardServed_, &primaryServed_})
            if (served->bytes) copies.insert(served->bytes.get());
        for (const auto& [key, transfer] : transfers_) copies.insert(transfer.bytes.get());
        ClipboardServing serving;
        serving.clipboard = clipboardServed_.bytes != nullptr;
        serving.primary = primaryServed_.bytes != nullptr;
        serving.transfers = transfers_.size();
        for (const std::string* copy : copies) serving.bytes += copy->size();
        return serving;
    }

private:
    struct Served {
        Bytes bytes;
        Time time = CurrentTime;
    };
    // What a reader is given: the copy as it is (UTF-8), or made into an older type a piece at a
    // time as the reader takes it, so a long copy is never made whole in another type.
    enum class Form { Utf8, Latin1, Compound };
    struct Transfer {
        Atom selection = None;
        Atom type = None;
        Form form = Form::Utf8;
        Bytes bytes;    // the copy, as it is
        size_t sent = 0;  // of it, given in pieces so far
        guint quiet = 0;
    };
    using Key = std::pair<::Window, Atom>;  // the reader's window and property
    using Transfers = std::map<Key, Transfer>;
    struct Check {
        Atom selection;
        std::function<void(bool)> done;
    };

    Atom atom(const char* name) const { return XInternAtom(dpy_, name, False); }

    Served& servedAs(Atom selection) { return selection == primary_ ? primaryServed_ : clipboardServed_; }
    const Served* served(Atom selection) const {
        if (selection == clipboard_) return &clipboardServed_;
        if (selection == primary_) return &primaryServed_;
        return nullptr;
    }

    // The server's time now: what a zero-length write to the app's window is stamped with. The
    // write replaces the property, whatever another program made of it (appending to one of
    // another type fails), and the wait for its stamp has a deadline: past it, the current time.
    Time serverTime() {
        gdk_x11_display_error_trap_push(display_);
        XChangeProperty(dpy_, window_, stamp_, XA_STRING, 8, PropModeReplace, nullptr, 0);
        gdk_x11_display_error_trap_pop_ignored(display_);
        XFlush(dpy_);
        const gint64 deadline = g_get_monotonic_time() + kServerTimeWaitUs;
        XEvent event;
        for (;;) {
            // Only the server's own event: another program may send one of its making.
            if (XCheckIfEvent(dpy_, &event, [](Display*, XEvent* event, XPointer self) -> Bool {
                    auto* server = reinterpret_cast<SelectionServer*>(self);
                    return event->type == PropertyNotify && !event->xproperty.send_event &&
                           event->xproperty.window == server->window_ && event->xproperty.atom == server->stamp_ &&
                           event->xproperty.state == PropertyNewValue;
                }, reinterpret_cast<XPointer>(this)))
                return event.xproperty.time;
            const gint64 left = deadline - g_get_monotonic_time();
            if (left <= 0) return CurrentTime;
            pollfd connection{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&connection, 1, int((left + 999) / 1000));
        }
    }

    static gboolean onEvent(GdkX11Display*, const XEvent* event, gpointer data) {
        auto* server = static_cast<SelectionServer*>(data);
        switch (event->type) {
            case SelectionRequest:
                if (event->xselectionrequest.owner != server->window_) return FALSE;
                server->answer(event->xselectionrequest);
                return TRUE;
            case SelectionClear:
                if (event->xselectionclear.window != server->window_) return FALSE;
                server->lost(event->xselectionclear.selection);
                return TRUE;
            case SelectionNotify:
                if (event->xselection.requestor != server->window_) return FALSE;
                server->checked(event->xselection);
                return TRUE;
            case PropertyNotify:
                // GDK's own readers in this process may wait for the same window's events. A
                // deletion another program sent (not the server's own) takes no piece.
                if (event->xproperty.state == PropertyDelete && !event->xproperty.send_event)
                    server->taken(event->xproperty.window, event->xproperty.atom);
                return FALSE;
            case DestroyNotify: {
                if (event->xdestroywindow.send_event) return FALSE;
                const ::Window gone = event->xdestroywindow.window;
                server->endTransfers([&](const Transfer&) { return false; }, gone);
                return FALSE;
            }
            default: return FALSE;
        }
    }

    void answer(const XSelectionRequestEvent& request) {
        // Another program may name the app's own window as the requestor, to have the app write
        // into its own properties: nothing is written, and no answer goes there.
        if (request.requestor == window_) return;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = dpy_;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property != None ? request.property : request.target;
        const Served* served = this->served(request.selection);
        // A request stamped before the copy is answered all the same: a paste typed at once after
        // the copy's key may carry the time of its key, which came before the copy took the
        // selection.
        if (!served || !served->bytes) {
            reply.property = None;
        } else if (request.target == multiple_ && request.property != None) {
            if (!convertEach(request.requestor, request.property, *served, request.selection)) reply.property = None;
        } else if (!convert(request.requestor, reply.property, request.target, *served, request.selection)) {
            reply.property = None;
        }
        gdk_x11_display_error_trap_push(display_);
        XSendEvent(dpy_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        gdk_x11_display_error_trap_pop_ignored(display_);
        XFlush(dpy_);
    }

    // MULTIPLE: each (target, property) pair the requestor listed is converted on its own; a pair
    // that could not be, or one past the first few, has its property set to None. A list longer
    // than any reader needs is refused whole.
    bool convertEach(::Window requestor, Atom property, const Served& served, Atom selection) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        gdk_x11_display_error_trap_push(display_);
        const int status = XGetWindowProperty(dpy_, requestor, property, 0, kMaxMultipleListed * 2, False,
                                              AnyPropertyType, &type, &format, &count, &after, &data);
        gdk_x11_display_error_trap_pop_ignored(display_);
        if (status != Success || !data || format != 32 || after > 0) {
            if (data) XFree(data);
            return false;
        }
        std::vector<long> pairs(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const Atom target = Atom(pairs[i]);
            if (i / 2 >= kMaxMultiplePairs || target == multiple_ || pairs[i + 1] == None ||
                !convert(requestor, Atom(pairs[i + 1]), target, served, selection))
                pairs[i + 1] = None;
        }
        gdk_x11_display_error_trap_push(display_);
        XChangeProperty(dpy_, requestor, property, atomPair_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(pairs.data()), int(pairs.size()));
        return gdk_x11_display_error_trap_pop(display_) == Success;
    }

    // Puts the copy as `target` in the requestor's property, or starts a transfer in pieces
    // there; false for a target it is not served as, and for a transfer past the bounds.
    bool convert(::Window requestor, Atom property, Atom target, const Served& served, Atom selection) {
        const Key key{requestor, property};
        // A request for a pair ends what was under way for it: that reader is gone or asks again.
        if (auto found = transfers_.find(key); found != transfers_.end()) end(found);
        Form form = Form::Utf8;
        Atom type = target;
        if (target == text_) {
            type = utf8_;  // TEXT leaves the encoding to the owner: UTF-8
        } else if (target == XA_STRING) {
            form = Form::Latin1;
        } else if (target == compound_) {
            form = Form::Compound;
        } else if (target != utf8_ && target != utf8Text_ && target != plainText_ && target != targets_ &&
                   target != timestamp_) {
            return false;
        }
        const std::string& copy = *served.bytes;
        std::string whole;  // the copy in its form, where it goes in one property
        const bool inOne = copy.size() <= (form == Form::Compound ? compoundPart() : piece_);
        if (inOne && form != Form::Utf8) {
            whole = piece(form, copy, 0, copy.size());
            if (whole.empty() && !copy.empty()) return false;  // Xlib could not make it
        }
        gdk_x11_display_error_trap_push(display_);
        if (target == targets_) {
            const Atom offered[] = {targets_, timestamp_, multiple_, utf8_,    utf8Text_,
                                    plainText_, text_,    compound_, XA_STRING};
            XChangeProperty(dpy_, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), int(G_N_ELEMENTS(offered)));
        } else if (target == timestamp_) {
            const long time = long(served.time);
            XChangeProperty(dpy_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
        } else if (inOne && whole.size() <= piece_) {
            const std::string& bytes = form == Form::Utf8 ? copy : whole;
            XChangeProperty(dpy_, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        } else {
            size_t own = 0;
            for (const auto& [other, transfer] : transfers_) own += other.first == requestor;
            if (own >= kMaxTransfersPerReader || transfers_.size() >= kMaxTransfers) {
                gdk_x11_display_error_trap_pop_ignored(display_);
                return false;
            }
            // The reader's deletions ask for the pieces, and its window's end ends the transfer.
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(dpy_, requestor, &attributes))
                XSelectInput(dpy_, requestor, attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
            // At least this many bytes come: a character of UTF-8 is at most four bytes, one in
            // the older types at least one.
            const long size = long(form == Form::Utf8 ? copy.size() : copy.size() / 4);
            XChangeProperty(dpy_, requestor, property, incr_, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            if (gdk_x11_display_error_trap_pop(display_) != Success) return false;  // its window is gone
            Transfer& transfer = transfers_[key];
            transfer.selection = selection;
            transfer.type = type;
            transfer.form = form;
            transfer.bytes = served.bytes;
            awaitReader(key, transfer);
            return true;
        }
        gdk_x11_display_error_trap_pop_ignored(display_);
        return true;
    }

    // The most of the copy one piece of COMPOUND_TEXT is made of: what its charsets' names, at
    // worst around each character, leave within a piece.
    size_t compoundPart() const { return std::min(kCompoundPart, piece_ / 8); }

    // The next piece of a transfer: of the copy from `at`, at most `size` bytes (fewer, to end at
    // a character), in the form; the copy's bytes it took go to `taken`.
    std::string piece(Form form, const std::string& copy, size_t at, size_t size, size_t* taken = nullptr) const {
        size_t end = std::min(copy.size(), at + size);
        if (form != Form::Utf8) {
            size_t start = end;
            while (start > at && start < copy.size() && (static_cast<unsigned char>(copy[start]) & 0xC0) == 0x80)
                --start;
            if (start > at) end = start;
        }
        if (taken) *taken = end - at;
        if (form == Form::Utf8) return copy.substr(at, end - at);
        if (form == Form::Latin1) return latin1(copy.substr(at, end - at));
        return compoundText(dpy_, copy.substr(at, end - at), at == 0);
    }

    // The reader deleted a property: where that is a transfer's, it took the piece, and gets the
    // next one; after the last, an empty one, and the transfer is done.
    void taken(::Window window, Atom property) {
        auto found = transfers_.find({window, property});
        if (found == transfers_.end()) return;
        Transfer& transfer = found->second;
        size_t taken = 0;
        const std::string bytes =
            transfer.sent < transfer.bytes->size()
                ? piece(transfer.form, *transfer.bytes, transfer.sent,
                        transfer.form == Form::Compound ? compoundPart() : piece_, &taken)
                : std::string();
        // A part Xlib could not make: the transfer ends unfinished (an empty piece would tell the
        // reader it has the whole text).
        if (taken > 0 && bytes.empty()) return end(found);
        gdk_x11_display_error_trap_push(display_);
        XChangeProperty(dpy_, window, property, transfer.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
        gdk_x11_display_error_trap_pop_ignored(display_);
        XFlush(dpy_);
        transfer.sent += taken;
        if (taken == 0)
            end(found);
        else
            awaitReader(found->first, transfer);
    }

    // (Re)starts the wait for the reader to take its piece. It runs below the events it waits
    // for: after the loop was held up, a deletion that came meanwhile is taken before it counts.
    void awaitReader(const Key& key, Transfer& transfer) {
        if (transfer.quiet) g_source_remove(transfer.quiet);
        struct Quiet {
            SelectionServer* server;
            Key key;
        };
        transfer.quiet = g_timeout_add_full(
            G_PRIORITY_LOW, kReaderQuietMs,
            [](gpointer data) -> gboolean {
                auto* quiet = static_cast<Quiet*>(data);
                auto found = quiet->server->transfers_.find(quiet->key);
                if (found != quiet->server->transfers_.end()) {
                    found->second.quiet = 0;
                    quiet->server->end(found);
                }
                return G_SOURCE_REMOVE;
            },
            new Quiet{this, key}, [](gpointer data) { delete static_cast<Quiet*>(data); });
    }

    void end(Transfers::iterator found) {
        if (found->second.quiet) g_source_remove(found->second.quiet);
        transfers_.erase(found);
    }

    // Ends the transfers `which` names, or all those to `window`.
    void endTransfers(const std::function<bool(const Transfer&)>& which, ::Window window = None) {
        for (auto it = transfers_.begin(); it != transfers_.end();) {
            auto next = std::next(it);
            if (which(it->second) || (window != None && it->first.first == window)) end(it);
            it = next;
        }
    }

    // Another program took the selection: what the app served as it goes.
    void lost(Atom selection) {
        if (XGetSelectionOwner(dpy_, selection) == window_) return;  // taken back since
        endTransfers([&](const Transfer& t) { return t.selection == selection; });
        if (served(selection)) servedAs(selection).bytes.reset();
    }

    void startCheck() {
        XConvertSelection(dpy_, checks_.front().selection, utf8_, check_, window_, CurrentTime);
        XFlush(dpy_);
        checkTimer_ = g_timeout_add_full(
            G_PRIORITY_LOW, 3000,
            [](gpointer data) -> gboolean {
                auto* server = static_cast<SelectionServer*>(data);
                server->checkTimer_ = 0;
                server->finishCheck(false);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }

    // The owner's answer to the second ask. Only the app's own property is read, whatever the
    // answer names, and only bytes there are a text: a transfer in pieces (GDK's read found none
    // in it) or a property of atoms is none.
    void checked(const XSelectionEvent& event) {
        if (checks_.empty() || event.selection != checks_.front().selection || event.target != utf8_) return;
        bool gave = false;
        if (event.property == check_) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            gdk_x11_display_error_trap_push(display_);
            XGetWindowProperty(dpy_, window_, check_, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                               &data);
            if (data) XFree(data);
            gave = type != None && type != incr_ && format == 8;
            // A text in pieces is left where it is: deleting it would ask for them.
            if (type != incr_) XDeleteProperty(dpy_, window_, check_);
            gdk_x11_display_error_trap_pop_ignored(display_);
        }
        finishCheck(gave);
    }

    void finishCheck(bool gave) {
        if (checkTimer_) g_source_remove(checkTimer_);
        checkTimer_ = 0;
        if (checks_.empty()) return;
        auto done = std::move(checks_.front().done);
        checks_.pop_front();
        if (!checks_.empty()) startCheck();
        done(gave);
    }

    GdkDisplay* display_;
    Display* dpy_;
    ::Window window_ = None;
    gulong handler_ = 0;
    Atom clipboard_, primary_, targets_, timestamp_, multiple_, atomPair_, incr_, utf8_, text_, compound_,
        utf8Text_, plainText_, stamp_, check_;
    size_t piece_ = 0;
    Served clipboardServed_;
    Served primaryServed_;
    Transfers transfers_;
    std::deque<Check> checks_;
    guint checkTimer_ = 0;
};

int connections = 0;
SelectionServer* server = nullptr;  // while connected on X

bool checkGivesText(bool primary, std::function<void(bool)> done) {
    if (!server) return false;
    server->checkGivesText(primary ? server->primary() : server->clipboard(), std::move(done));
    return true;
}

// Serves the app's copy as the clipboard's or the primary selection's.
void writeDesktopText(bool primary, const std::string& text) {
    if (server) return server->serve(primary ? server->primary() : server->clipboard(), text);
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    gdk_clipboard_set_text(primary ? gdk_display_get_primary_clipboard(display) : gdk_display_get_clipboard(display),
                           text.c_str());
}

}  // namespace

void connectClipboard() {
    if (connections++ > 0) return;
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) server = new SelectionServer(display);
    // Text the app copies reaches the desktop's clipboard, and what is selected its primary
    // selection (a middle click pastes it elsewhere); a paste reads the desktop's clipboard, a
    // middle click its primary selection.
    ui::Clipboard::shared().setSystem(
        [](const std::string& text) { writeDesktopText(false, text); },
        [](ui::Clipboard::Reply reply) {
            readDesktopText(gdk_display_get_clipboard, ui::Clipboard::shared().heldText(), std::move(reply));
        });
    ui::Clipboard::shared().setSystemPrimary(
        [](const std::string& text) { writeDesktopText(true, text); },
        [](ui::Clipboard::Reply reply) {
            readDesktopText(gdk_display_get_primary_clipboard, ui::Clipboard::shared().heldPrimaryText(), std::move(reply));
        });
}

void disconnectClipboard() {
    if (connections == 0 || --connections > 0) return;
    ui::Clipboard::shared().setSystem({}, {});
    ui::Clipboard::shared().setSystemPrimary({}, {});
    delete std::exchange(server, nullptr);
}

ClipboardServing clipboardServing() { return server ? server->holding() : ClipboardServing{}; }

}  // namespace desktop
