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
#include "platform/desktop/Clipboard.h"

#include <X11/Xatom.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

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

// One read of the desktop clipboard's text: its bytes as they come, with their length (a NUL
// included: the input filters it as any insertion). The reply runs once. The read belongs to
// the call GDK has under way; once it has answered (`answered`), the next callback frees it,
// and one GDK never makes keeps it (a few bytes and the stream).
struct ClipboardRead {
    ui::Clipboard::Reply reply;
    GInputStream* stream = nullptr;
    std::string bytes;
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

// The clipboard's bytes as text. Bytes holding a well-formed UTF-8 sequence of more than one
// byte are UTF-8, whatever type they came under, and each ill-formed sequence in them reads as
// one U+FFFD (a stray bad byte costs one character, not the text). Bytes holding none are
// ISO-8859-1, where every byte is a character: owners such as xclip label Latin-1 as UTF-8. A
// read cut at the cap may end inside a character; that unfinished end goes. A NUL is a
// character here: the input filters it as any insertion.
std::string clipboardText(std::string bytes, bool capped) {
    const auto* const start = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = start + bytes.size();
    bool multiByte = false;
    bool wellFormed = true;
    for (const unsigned char* at = start; at < end;) {
        const int size = utf8Sequence(at, end);
        if (capped && size < 0 && at - size == end && *at >= 0xC2 && *at <= 0xF4) {
            end = at;  // a character the cap cut
            break;
        }
        multiByte = multiByte || size > 1;
        wellFormed = wellFormed && size > 0;
        at += size > 0 ? size : -size;
    }
    bytes.resize(size_t(end - start));
    if (wellFormed) return bytes;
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
        text.text = clipboardText(std::move(read->bytes), capped);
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
    if (size > 0) read->bytes.append(bytes, std::min<size_t>(size, kMaxClipboardBytes - read->bytes.size()));
    g_bytes_unref(chunk);
    if (size == 0 && read->bytes.empty()) {
        // GDK gives an answer that holds no property (the owner's text did not fit in one and X
        // refused it) as an empty text: the owner is asked once more, and the read failed unless
        // it gives a text then.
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
// own copy of it.
void readDesktopText(GdkClipboard* (*board)(GdkDisplay*), std::optional<std::string> own, ui::Clipboard::Reply reply) {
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

using Bytes = std::shared_ptr<const std::string>;

// ISO-8859-1 for X's STRING: each character up to U+00FF is its byte, any other a question mark.
std::string latin1(const std::string& utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        const gunichar c = *at ? g_utf8_get_char_validated(at, end - at) : 0;
        if (c == gunichar(-1) || c == gunichar(-2)) {
            bytes += '?';
            ++at;
            continue;
        }
        bytes += c <= 0xFF ? char(c) : '?';
        at = *at ? g_utf8_next_char(at) : at + 1;
    }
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
    struct Transfer {
        Atom selection = None;
        Atom type = None;
        Bytes bytes;
        size_t sent = 0;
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

    // The server's time now: what a zero-length append to the app's window is stamped with.
    Time serverTime() {
        XChangeProperty(dpy_, window_, stamp_, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        XIfEvent(dpy_, &event, [](Display*, XEvent* event, XPointer self) -> Bool {
            auto* server = reinterpret_cast<SelectionServer*>(self);
            return event->type == PropertyNotify && event->xproperty.window == server->window_ &&
                   event->xproperty.atom == server->stamp_;
        }, reinterpret_cast<XPointer>(this));
        return event.xproperty.time;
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
                // GDK's own readers in this process may wait for the same window's events.
                if (event->xproperty.state == PropertyDelete)
                    server->taken(event->xproperty.window, event->xproperty.atom);
                return FALSE;
            case DestroyNotify: {
                const ::Window gone = event->xdestroywindow.window;
                server->endTransfers([&](const Transfer&) { return false; }, gone);
                return FALSE;
            }
            default: return FALSE;
        }
    }

    void answer(const XSelectionRequestEvent& request) {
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
    // that could not be has its property set to None.
    bool convertEach(::Window requestor, Atom property, const Served& served, Atom selection) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        gdk_x11_display_error_trap_push(display_);
        const int status = XGetWindowProperty(dpy_, requestor, property, 0, LONG_MAX / 4, False, AnyPropertyType,
                                              &type, &format, &count, &after, &data);
        gdk_x11_display_error_trap_pop_ignored(display_);
        if (status != Success || !data || format != 32) {
            if (data) XFree(data);
            return false;
        }
        std::vector<long> pairs(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const Atom target = Atom(pairs[i]);
            if (target == multiple_ || pairs[i + 1] == None ||
                !convert(requestor, Atom(pairs[i + 1]), target, served, selection))
                pairs[i + 1] = None;
        }
        gdk_x11_display_error_trap_push(display_);
        XChangeProperty(dpy_, requestor, property, atomPair_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(pairs.data()), int(pairs.size()));
        return gdk_x11_display_error_trap_pop(display_) == Success;
    }

    // Puts the copy as `target` in the requestor's property, or starts a transfer in pieces
    // there; false for a target it is not served as.
    bool convert(::Window requestor, Atom property, Atom target, const Served& served, Atom selection) {
        const Key key{requestor, property};
        // A request for a pair ends what was under way for it: that reader is gone or asks again.
        if (auto found = transfers_.find(key); found != transfers_.end()) end(found);
        gdk_x11_display_error_trap_push(display_);
        if (target == targets_) {
            const Atom offered[] = {targets_, timestamp_, multiple_, utf8_, utf8Text_, plainText_, text_, XA_STRING};
            XChangeProperty(dpy_, requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), int(G_N_ELEMENTS(offered)));
        } else if (target == timestamp_) {
            const long time = long(served.time);
            XChangeProperty(dpy_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
        } else if (target == utf8_ || target == utf8Text_ || target == plainText_ || target == text_ ||
                   target == XA_STRING) {
            // TEXT leaves the encoding to the owner: UTF-8. STRING is ISO-8859-1.
            const Atom type = target == text_ ? utf8_ : target;
            Bytes bytes = target == XA_STRING ? std::make_shared<const std::string>(latin1(*served.bytes))
                                              : served.bytes;
            if (bytes->size() <= piece_) {
                XChangeProperty(dpy_, requestor, property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes->data()), int(bytes->size()));
            } else {
                // The reader's deletions ask for the pieces, and its window's end ends the transfer.
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(dpy_, requestor, &attributes))
                    XSelectInput(dpy_, requestor,
                                 attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
                const long size = long(bytes->size());
                XChangeProperty(dpy_, requestor, property, incr_, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                if (gdk_x11_display_error_trap_pop(display_) != Success) return false;  // its window is gone
                Transfer& transfer = transfers_[key];
                transfer.selection = selection;
                transfer.type = type;
                transfer.bytes = std::move(bytes);
                awaitReader(key, transfer);
                return true;
            }
        } else {
            gdk_x11_display_error_trap_pop_ignored(display_);
            return false;
        }
        gdk_x11_display_error_trap_pop_ignored(display_);
        return true;
    }

    // The reader deleted a property: where that is a transfer's, it took the piece, and gets the
    // next one; after the last, an empty one, and the transfer is done.
    void taken(::Window window, Atom property) {
        auto found = transfers_.find({window, property});
        if (found == transfers_.end()) return;
        Transfer& transfer = found->second;
        const size_t size = std::min(piece_, transfer.bytes->size() - transfer.sent);
        gdk_x11_display_error_trap_push(display_);
        XChangeProperty(dpy_, window, property, transfer.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(transfer.bytes->data() + transfer.sent), int(size));
        gdk_x11_display_error_trap_pop_ignored(display_);
        XFlush(dpy_);
        transfer.sent += size;
        if (size == 0)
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

    void checked(const XSelectionEvent& event) {
        if (checks_.empty() || event.selection != checks_.front().selection || event.target != utf8_) return;
        bool gave = false;
        if (event.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(dpy_, window_, event.property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data) XFree(data);
            gave = type != None;
            // A text in pieces is left where it is: deleting it would ask for them.
            if (type != incr_) XDeleteProperty(dpy_, window_, event.property);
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
    Atom clipboard_, primary_, targets_, timestamp_, multiple_, atomPair_, incr_, utf8_, text_, utf8Text_,
        plainText_, stamp_, check_;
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
            readDesktopText(gdk_display_get_clipboard, ui::Clipboard::shared().text(), std::move(reply));
        });
    ui::Clipboard::shared().setSystemPrimary(
        [](const std::string& text) { writeDesktopText(true, text); },
        [](ui::Clipboard::Reply reply) {
            readDesktopText(gdk_display_get_primary_clipboard, ui::Clipboard::shared().primaryText(), std::move(reply));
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
