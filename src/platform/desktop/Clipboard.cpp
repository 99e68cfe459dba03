// The desktop's clipboard and primary selection, as the app reads and serves them.
//
// A paste reads the owner's bytes, up to 16 MB, in pieces when the owner sends them so. A read is
// whole only when its owner ends it (the empty last piece of X's INCR, the end of GDK's stream);
// one that hears nothing for three seconds after bytes, or ten before any, failed, and so did one
// not whole by a deadline that grows with what came, one whose owner went, and one whose owner
// gave no text where it offered some: a part, or nothing, is never taken for the whole. On X the
// app reads the selections itself, and only when a paste asks: GDK would read every new owner's
// list of targets and name each atom in it with a round trip of its own. Bytes that hold a
// well-formed UTF-8 sequence of more than one byte are UTF-8, each ill-formed sequence in them one
// U+FFFD; bytes that hold none are ISO-8859-1.
//
// What the app copies or selects is served to other programs a piece at a time, at the reader's
// pace, and nothing the main thread does waits for a reader. Every transfer to a reader ends: when
// the reader has taken nothing for five seconds, when its window is destroyed, and when a new copy
// replaces what it serves (or another program takes the selection); one ten seconds old gives its
// place to a new reader when all places are taken. What it held goes with it, and
// nothing more is ever written for it, so a later reader that X gives the same window and property
// gets only its own answer. On X the app answers the selection requests itself: GDK's writer
// keeps listening on a reader's window and property for as long as the reader does not take its
// piece, which for a reader that died is for ever.
//
// Answering them itself, the app keeps what GDK guarantees: another program may name any window,
// property or atom in what it asks or answers, so every call on them is trapped (on the server's
// own connection its error comes back to the server, never to a handler that ends the process),
// nothing waits on X without a deadline, a request costs the main thread a bounded piece of work
// whatever it lists, and only the server's own events move a transfer on or take a selection from
// the app; a window of the app's that another program destroyed is made again. What all the
// requests cost together is bounded too: the server reads them off a connection of its own, and
// they wait in a queue, both taken by the main loop below input and drawing, a few milliseconds a
// turn, their refusals too, so other programs reading or flooding the selections never hold the
// person's keys or the window's frames.
#include "platform/desktop/Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>  // XAddExtension, XESetError
#undef min  // Xlibint's own, which std's would meet
#undef max
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop/ClipboardCompoundText.h"
#include "platform/ui/Clipboard.h"

namespace desktop {

namespace {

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

// And how long a read may take whole: ten seconds, and a second more for each 64 KB that came, so
// an owner that sends a byte just inside the wait above cannot keep a paste open without end.
constexpr gint64 kWholeReadUs = 10 * 1000 * 1000;
constexpr size_t kWholeReadBytesPerSecond = 64 * 1024;

// How long a read that began at `began` (monotonic, in microseconds) and has `bytes` so far may
// still hear nothing: the wait above, cut where the whole read's deadline comes first.
guint quietFor(gint64 began, size_t bytes) {
    const guint quiet = bytes == 0 ? kQuietBeforeBytesMs : kQuietAfterBytesMs;
    const gint64 deadline = began + kWholeReadUs + gint64(bytes / kWholeReadBytesPerSecond) * 1000 * 1000;
    const gint64 left = std::max<gint64>(0, (deadline - g_get_monotonic_time() + 999) / 1000);
    return guint(std::min<gint64>(quiet, left));
}

// What a look over a read's bytes as UTF-8 found so far, and where it stopped: the bytes come
// in pieces, and each piece is looked over as it comes (all but a sequence that may go on in the
// next), so the end of a read of 16 MB does not scan them all at once.
struct Utf8Scan {
    size_t at = 0;
    bool multiByte = false;
    bool wellFormed = true;
};

// What the app's own read of a selection gives: the owner's text (its bytes, or UTF-8 where they
// came as COMPOUND_TEXT), empty or not, with what a look over them as UTF-8 found as they came;
// `own` where the owner is the app itself (its own copy is the text); `noText` where the owner
// offers no text (or there is none); neither, and no bytes, where the read failed.
struct Given {
    std::optional<std::string> bytes;
    Utf8Scan scan;
    bool own = false;
    bool noText = false;
};
using Asked = std::function<void(Given)>;

// Reads the clipboard (or the primary selection) itself, on X: false where the app does not speak
// to X itself (`done` is not called then).
bool readOwner(bool primary, Asked done);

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
    gint64 began = g_get_monotonic_time();
    bool answered = false;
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

// (Re)starts the timer that ends a read hearing nothing. It runs below the events it waits for:
// after the loop was held up, what came meanwhile is taken before it counts. It runs beside the
// queue of answers, not below it: a queue that others keep full must not hold a deadline off.
void awaitClipboard(ClipboardRead* read) {
    if (read->quiet) g_source_remove(read->quiet);
    read->quiet = g_timeout_add_full(
        G_PRIORITY_DEFAULT_IDLE, quietFor(read->began, read->bytes.size()),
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

// Reads the text of the desktop's clipboard or primary selection: on X the app reads it itself
// (GDK is never told who owns it: see SelectionServer), elsewhere through GDK; without a display,
// or where the app owns it, the app's own copy, shared.
void readDesktopText(bool primary, std::shared_ptr<const std::string> own, ui::Clipboard::Reply reply) {
    auto given = [own, reply](Given given) mutable {
        ui::ClipboardText text;
        if (given.own) {
            text.text = std::move(own);
        } else if (given.bytes) {
            const bool capped = given.bytes->size() >= kMaxClipboardBytes;
            text.text = std::make_shared<const std::string>(clipboardText(std::move(*given.bytes), capped, given.scan));
        } else {
            text.failed = !given.noText;
        }
        reply(std::move(text));
    };
    if (readOwner(primary, std::move(given))) return;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) {
        reply({std::move(own)});
        return;
    }
    static const char* kTextTypes[] = {kUtf8Text, kPlainText, nullptr};
    auto* read = new ClipboardRead{std::move(reply)};
    GdkClipboard* (*board)(GdkDisplay*) = primary ? gdk_display_get_primary_clipboard : gdk_display_get_clipboard;
    awaitClipboard(read);
    gdk_clipboard_read_async(board(display), kTextTypes, G_PRIORITY_DEFAULT, nullptr, clipboardOpened, read);
}

// --- Serving the app's copies on X.

// How long a transfer waits for its reader to take the piece it was given.
constexpr guint kReaderQuietMs = 5000;

// How long a transfer keeps its place whatever its reader's pace: past that, a new reader that
// finds every place taken gets the place of the oldest such transfer, so readers that each take
// a piece just inside the wait above cannot shut out every other program's paste.
constexpr gint64 kPlaceHeldUs = 10 * 1000 * 1000;

// The most of the copy one piece of COMPOUND_TEXT is made of (a few milliseconds of Xlib's work);
// a copy longer than that goes in pieces. A pasted COMPOUND_TEXT is read into UTF-8 as much at a
// step.
constexpr size_t kCompoundPart = 32 * 1024;

// What one request may cost the main thread, whatever another program asks: a MULTIPLE converts
// its first pairs and refuses the rest, and one listing more than any reader needs is refused
// whole (reading and writing back a list of a million pairs alone holds the window); a reader
// has at most a few transfers under way, and all readers together a few more.
constexpr size_t kMaxMultiplePairs = 8;
constexpr long kMaxMultipleListed = 256;
constexpr size_t kMaxTransfersPerReader = 2;
constexpr size_t kMaxTransfers = 8;

// The most atoms a read takes of an owner's list of targets: a few dozen are offered; a
// list longer than this is the owner's fault, and the paste fails.
constexpr long kMaxTargets = 4096;

// What all the requests together may cost: they are answered, and pieces given, in the order they
// came, from a queue the main loop takes below input and drawing, at most this long a turn (one
// step past it: a request, a pair of a MULTIPLE or a piece, each a few milliseconds at most).
// Past the most that wait, a request is refused as it comes.
// So that input coming without a pause (a key held down, a test's typing) cannot hold the
// answers back for ever, one slice runs ahead of it when none ran for this long.
constexpr gint64 kAnswerSliceUs = 4000;
constexpr guint kAnswerEveryMs = 50;
// The server reads the requests and other events on its connection, as they come, at most this long
// a turn (an event is a few microseconds of work or less; an owner's answer to a read, one round
// trip), below input and drawing too, and one slice ahead of input when it had none for 50 ms.
constexpr gint64 kReadSliceUs = 2000;
constexpr size_t kMaxWaiting = 4096;
// A refusal waits its turn in the same queue, as a few bytes: past this many waiting, one is sent
// as the request comes (a few microseconds, without a flush), so what they hold stays bounded.
constexpr size_t kMaxRefusalsWaiting = 1 << 20;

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

// The app as owner of X's CLIPBOARD and PRIMARY, through a window of its own on an X connection of
// its own: it answers each request from the copy it holds (ICCCM 2.2, 2.6.2), a long text in
// pieces (INCR, 2.7.2), each piece once the reader deleted the last. A transfer is one reader's
// (window, property) and lives only in `transfers_`: when it ends there, nothing answers that pair
// again.
//
// Its connection is not GDK's: GDK reads every event waiting on its own connection before it takes
// a key or draws (Xlib drains the socket), so a hundred thousand requests another program sends at
// once, on GDK's connection, held the window for tens of milliseconds whatever the server did with
// them. On its own connection, whose event queue is XCB's, the server reads its events itself a
// slice of a turn at a time, below input and drawing (XCB reads at most its buffer a read), and
// talks to X through XCB: an error of a request comes back as an event (or with a reply), never to
// an error handler that could end the process, and costs nothing where nobody waits for it.
//
// X may end that connection (a clipboard manager kills a stuck owner's client): the app lives on,
// what the server served is lost, and at the end of its reader's turn a server on a connection of
// its own takes its place (see serverLost); until then, copies are GDK's.
class SelectionServer;
void serverLost();
uint64_t serversOpened = 0;  // so far, each on a connection of its own

// Xlib's calls on the server's own connection (XFixes's, its close): where X has ended the
// connection, Xlib calls the process's handler of a lost connection, GDK's, which ends the app.
// While one runs, that handler passes over the server's connection, and Xlib then returns.
class OwnConnectionCalls {
public:
    explicit OwnConnectionCalls(Display* own) {
        own_ = own;
        previous_ = XSetIOErrorHandler(&lost);
    }
    ~OwnConnectionCalls() {
        XSetIOErrorHandler(previous_);
        own_ = nullptr;
    }
    OwnConnectionCalls(const OwnConnectionCalls&) = delete;
    OwnConnectionCalls& operator=(const OwnConnectionCalls&) = delete;

private:
    static int lost(Display* dpy) {
        if (dpy == own_) return 0;
        return previous_ ? previous_(dpy) : 0;
    }
    static inline Display* own_ = nullptr;
    static inline XIOErrorHandler previous_ = nullptr;
};

class SelectionServer {
public:
    // The server, on a connection of its own to GDK's display; none where X refuses one (the app
    // then leaves the selections to GDK).
    static SelectionServer* open(GdkDisplay* display) {
        Display* own = XOpenDisplay(gdk_display_get_name(display));
        if (!own) {
            g_warning("the clipboard has no X connection of its own; GDK serves and reads it");
            return nullptr;
        }
        ++serversOpened;
        return new SelectionServer(display, own);
    }

    SelectionServer(GdkDisplay* display, Display* own)
        : display_(GDK_DISPLAY(g_object_ref(display))), gdkDpy_(gdk_x11_display_get_xdisplay(display)), dpy_(own),
          c_(XGetXCBConnection(own)) {
        XSetEventQueueOwner(dpy_, XCBOwnsEventQueue);
        // Where the handler of a lost connection returns, Xlib would end the process; for this
        // connection it returns too (see OwnConnectionCalls).
        XSetIOErrorExitHandler(dpy_, [](Display*, void*) {}, nullptr);
        // The few Xlib calls left on this connection (XFixes's) report their errors here, never to
        // the process's handler.
        XESetError(dpy_, XAddExtension(dpy_)->extension, [](Display*, xError*, XExtCodes*, int* code) -> int {
            *code = 0;
            return True;
        });
        // Interned through XCB, which takes the connection's socket back from Xlib: Xlib's next
        // request takes it again as one that no longer owns the events, and so has XCB keep its
        // errors for its own handler (a reply's error would otherwise end the connection).
        const char* names[] = {"CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE", "ATOM_PAIR", "INCR", "UTF8_STRING",
                               "TEXT", "COMPOUND_TEXT", "text/plain;charset=utf-8", "text/plain", "TALLYO_TIMESTAMP",
                               "TALLYO_CHECK"};
        Atom* atoms[] = {&clipboard_, &targets_, &timestamp_, &multiple_, &atomPair_, &incr_, &utf8_,
                         &text_, &compound_, &utf8Text_, &plainText_, &stamp_, &check_};
        xcb_intern_atom_cookie_t asked[std::size(names)];
        for (size_t i = 0; i < std::size(names); ++i)
            asked[i] = xcb_intern_atom(c_, 0, uint16_t(std::strlen(names[i])), names[i]);
        for (size_t i = 0; i < std::size(names); ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, asked[i], nullptr);
            *atoms[i] = reply ? reply->atom : None;
            free(reply);
        }
        primary_ = XA_PRIMARY;
        // Half the largest request, at most 256 KB: what one property holds (as GDK sizes it).
        piece_ = std::min<size_t>(256 * 1024, size_t(xcb_get_maximum_request_length(c_)) * 4 / 2);
        // A client's windows share the bits above the server's mask of resource ids (the same for
        // every client: the app's two connections are two readers to it).
        clientMask_ = ~XID(xcb_get_setup(c_)->resource_id_mask);
        int fixesError = 0;
        if (!XFixesQueryExtension(dpy_, &fixesEvent_, &fixesError)) fixesEvent_ = -1;
        handler_ = g_signal_connect(display_, "xevent", G_CALLBACK(onGdkEvent), this);
        // GDK asks each new owner of the clipboard and the primary selection for its targets, and
        // names every atom it lists with a round trip of its own (a list of a million held the
        // window for half a minute). The app reads a selection itself, so GDK is told of no owner:
        // its clipboards are made now, with their ask for the owners' changes, which is taken back,
        // and the app hears those changes on its own window.
        gdk_display_get_clipboard(display_);
        gdk_display_get_primary_clipboard(display_);
        if (GdkSurface* group = gdk_x11_display_get_default_group(display_)) leader_ = gdk_x11_surface_get_xid(group);
        int gdkFixesEvent = 0, gdkFixesError = 0;
        if (leader_ != None && XFixesQueryExtension(gdkDpy_, &gdkFixesEvent, &gdkFixesError)) {
            gdk_x11_display_error_trap_push(display_);
            for (const Atom selection : {clipboard_, primary_})
                XFixesSelectSelectionInput(gdkDpy_, leader_, selection, 0);
            gdk_x11_display_error_trap_pop_ignored(display_);
        }
        makeWindow();
        // Its events are read below input and drawing; and, where input kept that from running for
        // a while, one slice ahead of it.
        reader_ = eventSource(false, G_PRIORITY_DEFAULT_IDLE);
        alarm_ = eventSource(true, G_PRIORITY_DEFAULT);
        xcb_flush(c_);
    }

    ~SelectionServer() {
        g_signal_handler_disconnect(display_, handler_);
        for (GSource* source : {reader_, alarm_}) {
            g_source_destroy(source);
            g_source_unref(source);
        }
        if (worker_) g_source_remove(worker_);
        if (overdue_) g_source_remove(overdue_);
        work_.clear();
        refusals_.clear();
        while (!transfers_.empty()) end(transfers_.begin());
        for (auto& check : std::exchange(checks_, {})) check.done({});
        for (auto& reading : std::exchange(readings_, {})) reading->done({});
        if (checkTimer_) g_source_remove(checkTimer_);
        held_.clear();
        // Another program may have destroyed it: the error comes back as an event nobody reads.
        xcb_destroy_window(c_, window_);
        {
            OwnConnectionCalls calls(dpy_);
            XCloseDisplay(dpy_);
        }
        g_object_unref(display_);
    }

    // X ended the server's connection and refused a new one: GDK hears the owners' changes again,
    // as it does where the server was never opened, so its clipboards read the next owner's text.
    void handBackToGdk() {
        if (leader_ == None) return;
        int gdkFixesEvent = 0, gdkFixesError = 0;
        if (!XFixesQueryExtension(gdkDpy_, &gdkFixesEvent, &gdkFixesError)) return;
        gdk_x11_display_error_trap_push(display_);
        for (const Atom selection : {clipboard_, primary_})
            XFixesSelectSelectionInput(gdkDpy_, leader_, selection,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        gdk_x11_display_error_trap_pop_ignored(display_);
    }

    // Whether X has ended the server's connection.
    bool lostConnection() const { return xcb_connection_has_error(c_) != 0; }
    SelectionServer(const SelectionServer&) = delete;
    SelectionServer& operator=(const SelectionServer&) = delete;

    Atom clipboard() const { return clipboard_; }
    Atom primary() const { return primary_; }

    // Serves `text` as the selection's from now on: what was served before goes, with every
    // transfer of it.
    void serve(Atom selection, const std::string& text) {
        endTransfers([&](const Transfer& t) { return t.selection == selection; });
        // On a window of the app's, made again if another program destroyed it.
        const Time time = serverTime();
        Served& served = servedAs(selection);
        // A copy fills both selections with one text, held once.
        const Served& other = selection == primary_ ? clipboardServed_ : primaryServed_;
        served.bytes = other.bytes && *other.bytes == text ? other.bytes : std::make_shared<const std::string>(text);
        served.time = time;
        const xcb_void_cookie_t set = xcb_set_selection_owner_checked(c_, window_, selection, served.time);
        const bool owns = owner(selection) == window_;
        if (!succeeded(set) || !owns) served.bytes.reset();  // its error, if any, came before the owner
        xcb_flush(c_);
    }

    // Asks the owner of `selection` for its text, in a type it offers, and gives what it gives
    // (UTF-8, or its bytes to be read as a paste's are), empty or not; that it offers none; or
    // nothing (no answer, an answer with no property in it, or one cut off).
    void read(Atom selection, Asked done) {
        // The app answers no request of its own window (another program may name it); its own
        // copy is its text.
        if (owner(selection) == window_) {
            const Served* own = served(selection);
            Given given;
            given.own = own && own->bytes;
            return done(std::move(given));
        }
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
        serving.answers = answers_;
        for (const std::string* copy : copies) serving.bytes += copy->size();
        serving.clipboardOwner = clipboardOwner_;
        serving.primaryOwner = primaryOwner_;
        serving.ownerChanges = ownerChanges_;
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
        uint64_t serial = 0;    // which transfer of its reader's window and property it is
        gint64 began = 0;       // monotonic, in microseconds
        bool taken = false;     // its reader took the last piece: the next one waits in the queue
    };
    using Key = std::pair<::Window, Atom>;  // the reader's window and property
    // A request to refuse: what the refusal names.
    struct Refusal {
        ::Window requestor;
        Atom selection;
        Atom target;
        Time time;
    };
    using Transfers = std::map<Key, Transfer>;
    struct Check {
        Atom selection;
        Asked done;
        Atom asked = None;  // the target asked now: TARGETS first
        Atom type = None;   // of the text that came
        gint64 began = 0;   // monotonic, in microseconds
        uint32_t askedAt = 0;  // the sequence number of the app's last ask of the owner
        bool inPieces = false;
        std::string bytes;  // of a text in pieces, so far
        Utf8Scan scan;      // of `bytes`, as they came
    };
    // A read's COMPOUND_TEXT, read into UTF-8 a slice at a step of the queue.
    struct Reading {
        Asked done;
        std::string bytes;
        CompoundTextSlices slices{bytes};
        std::string text;
        Utf8Scan scan;  // of `text`, as it came
    };
    // What waits in the queue: a request to answer, the next piece of a transfer whose reader
    // took the last one, a piece the owner put for a read, or the next slice of a read's
    // COMPOUND_TEXT to make UTF-8. A MULTIPLE is answered a pair at a step: its list, read at its
    // first step, and how far it got.
    struct Work {
        XSelectionRequestEvent request{};
        Key transfer{None, None};  // a piece of this transfer (of `serial`), not a request
        bool reading = false;      // a slice of the first of `readings_`, not a request
        bool checking = false;     // a piece of a read's text to take, not a request
        uint64_t serial = 0;
        bool listed = false;
        std::vector<uint32_t> pairs;
        size_t next = 0;
    };
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&free)>;

    // Whether the request behind `cookie` (one made checked) succeeded. Its answer is waited for:
    // only where the app goes on by whether it did.
    bool succeeded(xcb_void_cookie_t cookie) {
        xcb_generic_error_t* error = xcb_request_check(c_, cookie);
        free(error);
        return !error;
    }

    // The selection's owner now; None where X gave no answer.
    ::Window owner(Atom selection) {
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        const ::Window found = reply ? reply->owner : None;
        free(reply);
        return found;
    }

    Served& servedAs(Atom selection) { return selection == primary_ ? primaryServed_ : clipboardServed_; }
    const Served* served(Atom selection) const {
        if (selection == clipboard_) return &clipboardServed_;
        if (selection == primary_) return &primaryServed_;
        return nullptr;
    }

    // The app's own window for the selections: it owns them, hears its stamps, the owners'
    // answers to its reads and the owners' changes, and hears its own end.
    void makeWindow() {
        window_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        if (fixesEvent_ >= 0) {
            OwnConnectionCalls calls(dpy_);
            for (const Atom selection : {clipboard_, primary_})
                XFixesSelectSelectionInput(dpy_, window_, selection,
                                           XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                               XFixesSelectionClientCloseNotifyMask);
            // Xlib's requests are done with: an error of theirs goes to the connection's own
            // handler, and Xlib holds nothing more for them.
            XSync(dpy_, False);
        }
        clipboardOwner_ = owner(clipboard_);
        primaryOwner_ = owner(primary_);
    }

    // Another program destroyed the app's window: X gave up what it owned, and an answer to the
    // read would go there. A new one takes its place for what comes next.
    void windowGone() {
        clipboardServed_.bytes.reset();
        primaryServed_.bytes.reset();
        makeWindow();
        xcb_flush(c_);
        if (!checks_.empty()) finishCheck(false);
    }

    // Whether a request names one of the app's windows to be written into: another program may,
    // to have the app write into its own properties (its window's title). GDK's own reads in this
    // process (a page's paste) ask into a property of its making on its own window, and are
    // answered.
    bool namesOwnWindow(::Window window, Atom property) {
        if (window == window_) return true;
        if (!gdk_x11_surface_lookup_for_display(display_, window)) return false;
        xcb_generic_error_t* error = nullptr;
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, property), &error);
        free(error);
        static constexpr std::string_view kGdks = "GDK_SELECTION";
        const bool gdks = name && size_t(xcb_get_atom_name_name_length(name)) >= kGdks.size() &&
                          std::string_view(xcb_get_atom_name_name(name), kGdks.size()) == kGdks;
        free(name);
        return !gdks;
    }

    // The server's time now: what a zero-length write to the app's window is stamped with. The
    // write replaces the property, whatever another program made of it (appending to one of
    // another type fails), and the wait for its stamp has a deadline: past it, the current time.
    // The events read meanwhile are held, in order, for the reader's turns.
    Time serverTime() {
        auto stamp = [&] {
            return succeeded(xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, window_, stamp_, XCB_ATOM_STRING,
                                                         8, 0, nullptr));
        };
        if (!stamp()) {
            windowGone();
            stamp();
        }
        xcb_flush(c_);
        const gint64 deadline = g_get_monotonic_time() + kServerTimeWaitUs;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                // Only the server's own event: another program may send one of its making.
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (event->response_type == XCB_PROPERTY_NOTIFY && notify->window == window_ &&
                    notify->atom == stamp_ && notify->state == XCB_PROPERTY_NEW_VALUE) {
                    const Time time = notify->time;
                    free(event);
                    return time;
                }
                held_.emplace_back(event, &free);
            }
            const gint64 left = deadline - g_get_monotonic_time();
            if (left <= 0 || xcb_connection_has_error(c_)) return CurrentTime;
            pollfd connection{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&connection, 1, int((left + 999) / 1000));
        }
    }

    // --- The connection's events.

    // The reader of the connection's events, which polls the connection; or, as `alarm`, its stand-in
    // ahead of input, which does not (GLib would take a source whose descriptor is readable as
    // ready, whatever its check says) but looks at it as each turn of the loop begins, and is ready
    // once events have waited 50 ms with no turn of the reader's.
    struct EventSource {
        GSource source;
        SelectionServer* server;
        bool alarm;
    };

    GSource* eventSource(bool alarm, int priority) {
        static GSourceFuncs funcs = {
            [](GSource* source, gint* timeout) -> gboolean {
                auto* self = reinterpret_cast<EventSource*>(source);
                *timeout = -1;
                if (!self->alarm) return self->server->eventsHeld();
                const gint64 left = self->server->overdueIn();
                if (left > 0) *timeout = int((left + 999) / 1000);
                return left == 0;
            },
            [](GSource* source) -> gboolean {
                auto* self = reinterpret_cast<EventSource*>(source);
                if (!self->alarm) return self->server->eventsHeld();  // or its descriptor is readable
                return self->server->overdueIn() == 0;
            },
            [](GSource* source, GSourceFunc, gpointer) -> gboolean {
                reinterpret_cast<EventSource*>(source)->server->readEvents();
                return G_SOURCE_CONTINUE;
            },
            nullptr, nullptr, nullptr};
        GSource* source = g_source_new(&funcs, sizeof(EventSource));
        auto* self = reinterpret_cast<EventSource*>(source);
        self->server = this;
        self->alarm = alarm;
        if (!alarm) g_source_add_unix_fd(source, xcb_get_file_descriptor(c_), GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR));
        g_source_set_priority(source, priority);
        g_source_attach(source, nullptr);
        return source;
    }

    // How long until events that wait on the connection are overdue for a turn: 0 once they have
    // waited 50 ms with no turn of the reader's; -1 where none wait.
    gint64 overdueIn() {
        pollfd connection{xcb_get_file_descriptor(c_), POLLIN, 0};
        if (!eventsHeld() && poll(&connection, 1, 0) <= 0) {
            waitingSince_ = 0;
            return -1;
        }
        const gint64 now = g_get_monotonic_time();
        if (waitingSince_ == 0) waitingSince_ = now;
        return std::max<gint64>(0, waitingSince_ + gint64(kAnswerEveryMs) * 1000 - now);
    }

    // Whether events wait that XCB has already read (while the app waited for an answer, or the
    // server's time): held, and XCB's own queue.
    bool eventsHeld() {
        if (held_.empty())
            if (xcb_generic_event_t* event = xcb_poll_for_queued_event(c_)) held_.emplace_back(event, &free);
        return !held_.empty();
    }

    // A turn's share of the connection's events, in the order they came: those held first, then
    // what XCB reads (a buffer of a few kilobytes a read), until the slice is spent. The rest
    // waits on the connection for the next turn. A connection the X server ended ends the server:
    // it is deleted here, at the top of a turn of the loop, and nothing of it is touched after.
    void readEvents() {
        const gint64 until = g_get_monotonic_time() + kReadSliceUs;
        for (;;) {
            Event event(nullptr, &free);
            if (!held_.empty()) {
                event = std::move(held_.front());
                held_.pop_front();
            } else if (xcb_generic_event_t* next = xcb_poll_for_event(c_)) {
                event.reset(next);
            } else {
                break;
            }
            handle(event.get());
            if (g_get_monotonic_time() >= until) break;
        }
        waitingSince_ = 0;
        xcb_flush(c_);
        if (lostConnection()) serverLost();
    }

    // What GDK hears that concerns the server: only GDK's own ask for an owner's targets (it
    // makes one where it owned a selection and lost it), which finds nothing: GDK would name each
    // atom with a round trip.
    static gboolean onGdkEvent(GdkX11Display*, const XEvent* event, gpointer data) {
        auto* server = static_cast<SelectionServer*>(data);
        if (event->type == SelectionNotify && event->xselection.requestor == server->leader_ &&
            event->xselection.target == server->targets_ && event->xselection.property != None &&
            (event->xselection.selection == server->clipboard_ || event->xselection.selection == server->primary_)) {
            gdk_x11_display_error_trap_push(server->display_);
            XDeleteProperty(server->gdkDpy_, server->leader_, event->xselection.property);
            gdk_x11_display_error_trap_pop_ignored(server->display_);
        }
        return FALSE;
    }

    // What the server tells the app. Events another program made (send_event) and sent to the
    // app's window move nothing: such a SelectionClear could name any atom, a request any window.
    // An error is one of a request whose failure nothing waits for (every request on another
    // program's window or property may fail): it changes nothing.
    void handle(const xcb_generic_event_t* event) {
        const bool sent = event->response_type & 0x80;
        switch (event->response_type & 0x7f) {
            case 0:
                return;
            case XCB_SELECTION_REQUEST: {
                if (sent) return;
                const auto* wire = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                XSelectionRequestEvent request{};
                request.type = SelectionRequest;
                request.owner = wire->owner;
                request.requestor = wire->requestor;
                request.selection = wire->selection;
                request.target = wire->target;
                request.property = wire->property;
                request.time = wire->time;
                if (!queued(request)) refuse({request.requestor, request.selection, request.target, request.time});
                return;
            }
            case XCB_SELECTION_CLEAR: {
                const auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
                if (!sent && clear->owner == window_) lost(clear->selection);
                return;
            }
            case XCB_SELECTION_NOTIFY: {
                const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
                if (notify->requestor == window_) checked(*notify);
                return;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                if (sent) return;
                if (notify->window == window_) {
                    if (notify->atom == check_ && notify->state == XCB_PROPERTY_NEW_VALUE) pieceCame();
                    return;
                }
                // A deletion another program sent (not the server's own) takes no piece.
                if (notify->state == XCB_PROPERTY_DELETE) taken(notify->window, notify->atom);
                return;
            }
            case XCB_DESTROY_NOTIFY: {
                if (sent) return;
                const ::Window gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
                if (gone == window_) return windowGone();
                endTransfers([&](const Transfer&) { return false; }, gone);
                // What it asked and waits is answered to nobody: X may give its id to another.
                std::erase_if(work_, [&](const Work& work) {
                    return work.transfer.first == None && !work.reading && !work.checking && work.request.requestor == gone;
                });
                return;
            }
            default:
                if (fixesEvent_ >= 0 && (event->response_type & 0x7f) == fixesEvent_ + XFixesSelectionNotify) {
                    // XFixes's SelectionNotify, as it comes on the wire.
                    struct Wire {
                        uint8_t type, subtype;
                        uint16_t sequence;
                        uint32_t window, owner, selection, timestamp, selectionTimestamp;
                    };
                    Wire notify;
                    std::memcpy(&notify, event, sizeof notify);
                    if (!sent && notify.window == window_)
                        ownerChanged(notify.selection, notify.subtype == XFixesSetSelectionOwnerNotify ? notify.owner : None,
                                     event->full_sequence);
                }
                return;
        }
    }

    // A selection has a new owner, or none (its owner's window or connection ended), as the
    // server told after it took the app's requests up to `serial`. A read of it hears no more once
    // the owner it asked is gone: it failed, at once. An owner gone before the server took the
    // read's ask was not asked.
    void ownerChanged(Atom selection, ::Window owner, uint32_t serial) {
        if (selection == clipboard_) clipboardOwner_ = owner;
        else if (selection == primary_) primaryOwner_ = owner;
        else return;
        ++ownerChanges_;
        if (owner == None && !checks_.empty() && checks_.front().selection == selection &&
            int32_t(serial - checks_.front().askedAt) >= 0)
            finishCheck(false);
    }

    // A request waits its turn; past the most that wait, its refusal does. False past a million
    // refusals waiting: the caller refuses it now.
    bool queued(const XSelectionRequestEvent& request) {
        if (request.requestor == window_) return true;
        if (work_.size() < kMaxWaiting)
            work_.push_back({request});
        else if (refusals_.size() < kMaxRefusalsWaiting)
            refusals_.push_back({request.requestor, request.selection, request.target, request.time});
        else
            return false;
        schedule();
        return true;
    }

    // Tells a requestor there is no answer.
    void refuse(const Refusal& refusal) { notify(refusal, None); }

    // Sends the requestor its SelectionNotify: where its answer is, or None. Its window may be gone:
    // the error comes back as an event, and costs nothing more.
    void notify(const Refusal& to, Atom property) {
        xcb_selection_notify_event_t reply{};
        reply.response_type = XCB_SELECTION_NOTIFY;
        reply.requestor = to.requestor;
        reply.selection = to.selection;
        reply.target = to.target;
        reply.time = to.time;
        reply.property = property;
        xcb_send_event(c_, 0, to.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    }

    void schedule() {
        if (worker_) return;
        worker_ = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &SelectionServer::work, this, nullptr);
        lastSlice_ = g_get_monotonic_time();
        overdue_ = g_timeout_add_full(
            G_PRIORITY_DEFAULT, kAnswerEveryMs,
            [](gpointer data) -> gboolean {
                auto* server = static_cast<SelectionServer*>(data);
                if (g_get_monotonic_time() - server->lastSlice_ >= gint64(kAnswerEveryMs) * 1000) server->slice();
                return G_SOURCE_CONTINUE;
            },
            this, nullptr);
    }

    // A turn's share of the queue, below input and drawing.
    static gboolean work(gpointer data) {
        static_cast<SelectionServer*>(data)->slice();
        return G_SOURCE_CONTINUE;  // the slice removes it once the queue is empty
    }

    // Steps in order until the slice is spent or nothing waits, a refusal and a step in turn.
    void slice() {
        const gint64 until = g_get_monotonic_time() + kAnswerSliceUs;
        for (bool refusing = false; !work_.empty() || !refusals_.empty(); refusing = !refusing) {
            if (!refusals_.empty() && (refusing || work_.empty())) {
                refuse(refusals_.front());
                refusals_.pop_front();
                ++answers_;
            } else if (!work_.empty() && step()) {
                ++answers_;
            }
            if (g_get_monotonic_time() >= until) break;
        }
        xcb_flush(c_);
        lastSlice_ = g_get_monotonic_time();
        if (!work_.empty() || !refusals_.empty()) return;
        g_source_remove(std::exchange(worker_, 0));
        g_source_remove(std::exchange(overdue_, 0));
    }

    // One step of the first thing waiting: a piece, a request, or a pair of a MULTIPLE (each an
    // answer: true), or a slice of a text the app reads.
    bool step() {
        Work& work = work_.front();
        if (work.reading) {
            work_.pop_front();
            readSlice();
            return false;
        }
        if (work.checking) {
            work_.pop_front();
            pieceWaiting_ = false;
            checkPiece();
            return false;
        }
        answer(work);
        return true;
    }

    // A piece, a request, or a pair of a MULTIPLE.
    void answer(Work& work) {
        if (work.transfer.first != None) {
            const Key key = work.transfer;
            const uint64_t serial = work.serial;
            work_.pop_front();
            return givePiece(key, serial);
        }
        const XSelectionRequestEvent request = work.request;
        // One that names one of the app's windows is neither answered nor written into.
        if (namesOwnWindow(request.requestor, request.property != None ? request.property : request.target)) {
            work_.pop_front();
            return;
        }
        // A request stamped before the copy is answered all the same: a paste typed at once after
        // the copy's key may carry the time of its key, which came before the copy took the
        // selection.
        // One to a window of the app's that another program destroyed since is refused.
        const Served* served = this->served(request.selection);
        if (!served || !served->bytes || request.owner != window_) {
            work_.pop_front();
            return reply(request, None);
        }
        if (request.target == multiple_ && request.property != None) {
            if (!work.listed) {
                work.listed = true;
                if (!readList(request.requestor, request.property, work.pairs)) {
                    work_.pop_front();
                    reply(request, None);
                }
                return;
            }
            // A pair past the first few is refused, as a pair that asks for MULTIPLE again, and one
            // whose property the app's own window would not take from a request.
            if (work.next + 1 < work.pairs.size()) {
                const size_t at = work.next;
                work.next += 2;
                const Atom target = Atom(work.pairs[at]);
                if (at / 2 >= kMaxMultiplePairs || target == multiple_ || work.pairs[at + 1] == None ||
                    namesOwnWindow(request.requestor, Atom(work.pairs[at + 1])) ||
                    !convert(request.requestor, Atom(work.pairs[at + 1]), target, *served, request.selection))
                    work.pairs[at + 1] = None;
                return;
            }
            const bool written = succeeded(xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, request.requestor,
                                                                       request.property, atomPair_, 32,
                                                                       uint32_t(work.pairs.size()), work.pairs.data()));
            work_.pop_front();
            return reply(request, written ? request.property : None);
        }
        work_.pop_front();
        const Atom property = request.property != None ? request.property : request.target;
        reply(request, convert(request.requestor, property, request.target, *served, request.selection) ? property : None);
    }

    // Tells the requestor where its answer is, or that there is none.
    void reply(const XSelectionRequestEvent& request, Atom property) {
        notify({request.requestor, request.selection, request.target, request.time}, property);
    }

    // MULTIPLE: the (target, property) pairs the requestor listed, each converted on its own at a
    // step of its own; false for a list longer than any reader needs, or none.
    bool readList(::Window requestor, Atom property, std::vector<uint32_t>& pairs) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxMultipleListed * 2),
            &error);
        free(error);
        const bool read = list && list->type != None && list->format == 32 && list->bytes_after == 0;
        if (read) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(list));
            pairs.assign(data, data + xcb_get_property_value_length(list) / 4);
        }
        free(list);
        return read;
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
        // Into the reader's window, which may be gone: the error comes back as an event.
        if (target == targets_) {
            const uint32_t offered[] = {uint32_t(targets_), uint32_t(timestamp_), uint32_t(multiple_),
                                        uint32_t(utf8_),    uint32_t(utf8Text_),  uint32_t(plainText_),
                                        uint32_t(text_),    uint32_t(compound_),  XA_STRING};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(std::size(offered)), offered);
        } else if (target == timestamp_) {
            const uint32_t time = uint32_t(served.time);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &time);
        } else if (inOne && whole.size() <= piece_) {
            const std::string& bytes = form == Form::Utf8 ? copy : whole;
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, type, 8, uint32_t(bytes.size()),
                                bytes.data());
        } else {
            if (!makeRoom(requestor)) return false;
            // The reader's deletions ask for the pieces, and its window's end ends the transfer:
            // heard on this connection, whose own choice of the window's events this adds to.
            xcb_generic_error_t* error = nullptr;
            if (xcb_get_window_attributes_reply_t* attributes =
                    xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, requestor), &error)) {
                const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE |
                                      XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &mask);
                free(attributes);
            }
            free(error);
            // At least this many bytes come: a character of UTF-8 is at most four bytes, one in
            // the older types at least one.
            const uint32_t size = uint32_t(form == Form::Utf8 ? copy.size() : copy.size() / 4);
            if (!succeeded(xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1,
                                                       &size)))
                return false;  // its window is gone
            Transfer& transfer = transfers_[key];
            transfer.selection = selection;
            transfer.type = type;
            transfer.form = form;
            transfer.bytes = served.bytes;
            transfer.serial = ++serial_;
            transfer.began = g_get_monotonic_time();
            awaitReader(key, transfer);
            return true;
        }
        return true;
    }

    // Whether a transfer to `requestor` may start: it has fewer than its share under way, and a
    // place is free, or one of a transfer that has held its place long enough is made free.
    // A reader is the program that asks (X's client, which has made the requestor's window), not
    // the window: one program's many windows share its share.
    bool makeRoom(::Window requestor) {
        size_t own = 0;
        for (const auto& [other, transfer] : transfers_) own += (other.first & clientMask_) == (requestor & clientMask_);
        if (own >= kMaxTransfersPerReader) return false;
        if (transfers_.size() < kMaxTransfers) return true;
        auto oldest = std::min_element(transfers_.begin(), transfers_.end(), [](const auto& a, const auto& b) {
            return a.second.began < b.second.began;
        });
        if (g_get_monotonic_time() - oldest->second.began < kPlaceHeldUs) return false;
        end(oldest);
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
        return compoundText(gdkDpy_, copy.substr(at, end - at), at == 0);
    }

    // The reader deleted a property: where that is a transfer's, it took the piece, and its next
    // one waits its turn in the queue. Its wait for the reader is over.
    void taken(::Window window, Atom property) {
        auto found = transfers_.find({window, property});
        if (found == transfers_.end() || found->second.taken) return;
        Transfer& transfer = found->second;
        transfer.taken = true;
        if (transfer.quiet) g_source_remove(transfer.quiet);
        transfer.quiet = 0;
        Work work;
        work.transfer = found->first;
        work.serial = transfer.serial;
        work_.push_back(std::move(work));
        schedule();
    }

    // The transfer's next piece; after the last, an empty one, and the transfer is done. A
    // transfer that ended meanwhile gets none, nor one that took the place of its pair since.
    void givePiece(const Key& key, uint64_t serial) {
        auto found = transfers_.find(key);
        if (found == transfers_.end() || found->second.serial != serial || !found->second.taken) return;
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
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, key.first, key.second, transfer.type, 8, uint32_t(bytes.size()),
                            bytes.data());
        transfer.sent += taken;
        transfer.taken = false;
        if (taken == 0)
            end(found);
        else
            awaitReader(found->first, transfer);
    }

    // (Re)starts the wait for the reader to take its piece. It runs below the events it waits
    // for: after the loop was held up, a deletion that came meanwhile is taken before it counts.
    // It runs beside the queue that answers them, not below it: a queue that others keep full
    // must not hold a deadline off.
    void awaitReader(const Key& key, Transfer& transfer) {
        if (transfer.quiet) g_source_remove(transfer.quiet);
        struct Quiet {
            SelectionServer* server;
            Key key;
        };
        transfer.quiet = g_timeout_add_full(
            G_PRIORITY_DEFAULT_IDLE, kReaderQuietMs,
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
        if (selection != clipboard_ && selection != primary_) return;
        if (owner(selection) == window_) return;  // taken back since
        endTransfers([&](const Transfer& t) { return t.selection == selection; });
        servedAs(selection).bytes.reset();
    }

    // A read: first the owner's targets, then its text in the first of them the app reads (UTF-8,
    // then COMPOUND_TEXT, which carries Chinese, then STRING, then text without a charset), in
    // pieces where the owner sends them so. It ends when the owner ends the text, refuses, goes,
    // is quiet for three seconds, or passes the whole read's deadline.
    void startCheck() {
        Check& check = checks_.front();
        check.asked = targets_;
        check.began = g_get_monotonic_time();
        ask(check);
    }

    void ask(Check& check) {
        xcb_delete_property(c_, window_, check_);
        check.askedAt = xcb_convert_selection(c_, window_, check.selection, check.asked, check_, XCB_CURRENT_TIME).sequence;
        xcb_flush(c_);
        awaitCheck();
    }

    void awaitCheck() {
        if (checkTimer_) g_source_remove(checkTimer_);
        checkTimer_ = g_timeout_add_full(
            G_PRIORITY_DEFAULT_IDLE, quietFor(checks_.front().began, checks_.front().bytes.size()),
            [](gpointer data) -> gboolean {
                auto* server = static_cast<SelectionServer*>(data);
                server->checkTimer_ = 0;
                server->finishCheck(false);
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
    }

    // Takes the app's own property off its window: its type and, for format 8, its bytes, or for
    // format 32 its atoms, at most `most` of them (32 bits each); false where it holds none, or
    // more atoms than that (what it holds goes all the same).
    bool takeCheck(Atom* type, int* format, std::string* bytes, std::vector<Atom>* atoms = nullptr,
                   long most = long(kMaxClipboardBytes / 4)) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_property_reply_t* taken = xcb_get_property_reply(
            c_, xcb_get_property(c_, 1, window_, check_, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(most)), &error);
        free(error);
        if (!taken) return false;
        *type = taken->type;
        *format = taken->format;
        const uint32_t after = taken->bytes_after;
        // X deletes it only where it was read to its end.
        if (after > 0) xcb_delete_property(c_, window_, check_);
        const auto* data = static_cast<const char*>(xcb_get_property_value(taken));
        const size_t size = size_t(xcb_get_property_value_length(taken));
        if (*format == 8) bytes->assign(data, size);
        if (*format == 32 && atoms) {
            const auto* listed = reinterpret_cast<const uint32_t*>(data);
            atoms->assign(listed, listed + size / 4);
        }
        free(taken);
        return *type != None && !(*format == 32 && after > 0);
    }

    // The owner's answer to the read. Only the app's own property is read, whatever the answer
    // names, and only bytes there are a text: a property of atoms is none. A list of targets is a
    // few dozen atoms: one of more than a few thousand is none either. An owner that gives no list
    // (or a selection with no owner) offers no text, as one whose list names no text type; one
    // that offers TEXT alone (which names no encoding) offers a text the app cannot read.
    void checked(const xcb_selection_notify_event_t& event) {
        if (checks_.empty()) return;
        Check& check = checks_.front();
        if (event.selection != check.selection || event.target != check.asked || check.inPieces) return;
        Atom type = None;
        int format = 0;
        std::string bytes;
        std::vector<Atom> atoms;
        const long most = check.asked == targets_ ? kMaxTargets : long(kMaxClipboardBytes / 4);
        if (check.asked == targets_ && event.property == None) return finishCheck(false, true);
        if (event.property != check_ || !takeCheck(&type, &format, &bytes, &atoms, most)) return finishCheck(false);
        if (check.asked == targets_) {
            auto offers = [&](Atom target) { return std::find(atoms.begin(), atoms.end(), target) != atoms.end(); };
            for (const Atom offered : {utf8_, utf8Text_, compound_, XA_STRING, plainText_})
                if (offers(offered)) {
                    check.asked = offered;
                    return ask(check);
                }
            return finishCheck(false, !offers(text_));
        }
        check.type = type;
        if (type == incr_) {
            // Taking the property asked for the first piece. Where the owner tells how much at
            // least comes, within what a paste reads, that room is made for it at once.
            check.inPieces = true;
            if (format == 32 && !atoms.empty() && long(atoms.front()) > 0)
                check.bytes.reserve(std::min<size_t>(size_t(atoms.front()), kMaxClipboardBytes));
            return awaitCheck();
        }
        if (format != 8) return finishCheck(false);
        check.bytes = std::move(bytes);
        finishCheck(true);
    }

    // The owner put a piece: it is taken in the queue, below input and drawing (a text of many
    // pieces comes as fast as they are taken), and the wait for the owner is over meanwhile.
    void pieceCame() {
        if (checks_.empty() || !checks_.front().inPieces) return;
        if (checkTimer_) g_source_remove(std::exchange(checkTimer_, 0));
        // One step takes what the property holds: another program writing it again and again
        // adds no more steps.
        if (std::exchange(pieceWaiting_, true)) return;
        Work work;
        work.checking = true;
        work_.push_back(std::move(work));
        schedule();
    }

    // A piece of a read's text: the owner put it in the app's property. An empty one ends
    // the text; at the most a paste reads, what came is taken. A text that passes the room made
    // for it is given the room the most a paste reads takes, once (memory the system gives as it
    // is written): grown piece by piece, it would be copied at each doubling and hold up to twice
    // itself.
    void checkPiece() {
        if (checks_.empty() || !checks_.front().inPieces) return;
        Check& check = checks_.front();
        Atom type = None;
        int format = 0;
        std::string piece;
        if (!takeCheck(&type, &format, &piece)) return awaitCheck();  // none there (read already): the wait goes on
        if (format != 8) return finishCheck(false);
        if (piece.empty()) return finishCheck(true);
        check.type = type;
        const size_t taken = std::min(piece.size(), kMaxClipboardBytes - check.bytes.size());
        if (check.bytes.size() + taken > check.bytes.capacity() && !check.bytes.empty())
            check.bytes.reserve(kMaxClipboardBytes);
        check.bytes.append(piece, 0, taken);
        if (type != compound_) scanUtf8(check.bytes, check.scan, false, false);
        if (check.bytes.size() >= kMaxClipboardBytes) return finishCheck(true);
        awaitCheck();
    }

    // Ends the read: with the text it got (`gave`), as UTF-8 where it came as COMPOUND_TEXT (read a
    // slice at a time in the queue, below input and drawing), else as its bytes; with none where
    // the owner offers none (`noText`); or with nothing.
    void finishCheck(bool gave, bool noText = false) {
        if (checkTimer_) g_source_remove(checkTimer_);
        checkTimer_ = 0;
        if (checks_.empty()) return;
        Check check = std::move(checks_.front());
        checks_.pop_front();
        if (!checks_.empty()) startCheck();
        Given given;
        given.noText = noText;
        if (!gave) return check.done(std::move(given));
        given.bytes = std::move(check.bytes);
        given.scan = check.scan;
        if (check.type != compound_ || given.bytes->empty()) return check.done(std::move(given));
        check.bytes = std::move(*given.bytes);
        auto reading = std::make_unique<Reading>();
        reading->done = std::move(check.done);
        reading->bytes = std::move(check.bytes);
        // UTF-8 of COMPOUND_TEXT is at most three times its bytes (a katakana of one byte);
        // the room is given as it is written.
        reading->text.reserve(reading->bytes.size() * 3);
        readings_.push_back(std::move(reading));
        if (readings_.size() == 1) queueReading();
    }

    void queueReading() {
        Work work;
        work.reading = true;
        work_.push_back(std::move(work));
        schedule();
    }

    // The next slice of the first COMPOUND_TEXT waiting to be read; the text is given once it is
    // read whole. A slice after which more comes ends in a mark of its own: where Xlib read no
    // further in the slice's last item (a sequence it cannot read ends an item), the mark is not
    // there, and the rest of that item goes, as in the whole.
    void readSlice() {
        if (readings_.empty()) return;
        Reading& reading = *readings_.front();
        static const std::string kMark = "\x1b(B\x7f\x01\x7f";
        bool last = false;
        std::string slice = reading.slices.next(kCompoundPart, &last);
        if (!last) slice += kMark;
        std::optional<std::string> part = fromCompoundText(slice);
        bool ended = !part;
        if (part && !last) {
            const size_t mark = kMark.size() - 3;  // its characters after the designation
            if (part->size() >= mark && part->compare(part->size() - mark, mark, kMark, 3, mark) == 0) {
                part->resize(part->size() - mark);
            } else if (reading.slices.dropItem()) {
                *part += '\0';
            }
        }
        if (part) {
            reading.text += *part;
            scanUtf8(reading.text, reading.scan, false, false);
            ended = reading.slices.done();
        }
        if (!ended) return queueReading();
        std::unique_ptr<Reading> done = std::move(readings_.front());
        readings_.pop_front();
        if (!readings_.empty()) queueReading();
        Given given;
        if (part) given.bytes = std::move(done->text);
        given.scan = done->scan;
        done->done(std::move(given));
    }

    // UTF-8 of COMPOUND_TEXT, as Xlib reads it; a NUL parts the items of its list. Nothing where
    // Xlib cannot read it.
    std::optional<std::string> fromCompoundText(std::string& bytes) const {
        XTextProperty property{reinterpret_cast<unsigned char*>(bytes.data()), compound_, 8, bytes.size()};
        char** list = nullptr;
        int count = 0;
        gdk_x11_display_error_trap_push(display_);  // it may intern the type's atom
        const int status = Xutf8TextPropertyToTextList(gdkDpy_, &property, &list, &count);
        gdk_x11_display_error_trap_pop_ignored(display_);
        if (status < Success) return std::nullopt;
        std::string text;
        for (int i = 0; i < count && list; ++i) {
            if (i > 0) text += '\0';
            text += list[i];
        }
        if (list) XFreeStringList(list);
        return text;
    }

    GdkDisplay* display_;
    Display* gdkDpy_;        // GDK's connection
    Display* dpy_;           // the server's own, whose events XCB queues
    xcb_connection_t* c_;    // the same, as XCB's
    GSource* reader_ = nullptr;
    GSource* alarm_ = nullptr;
    std::deque<Event> held_;  // events XCB read while the server waited, for the reader, in order
    gint64 waitingSince_ = 0;  // since when events wait for the reader (0: none seen waiting)
    ::Window window_ = None;
    gulong handler_ = 0;
    ::Window leader_ = None;  // GDK's own window, which owns what GDK copies and asks for what it reads
    int fixesEvent_ = -1;     // the first event of X's XFixes extension; -1 without it
    XID clientMask_ = 0;      // the bits of a resource id that name its client
    ::Window clipboardOwner_ = None, primaryOwner_ = None;  // as the app last heard
    uint64_t ownerChanges_ = 0;                              // of either, heard so far
    Atom clipboard_, primary_, targets_, timestamp_, multiple_, atomPair_, incr_, utf8_, text_, compound_,
        utf8Text_, plainText_, stamp_, check_;
    size_t piece_ = 0;
    Served clipboardServed_;
    Served primaryServed_;
    Transfers transfers_;
    std::deque<Check> checks_;
    std::deque<std::unique_ptr<Reading>> readings_;  // COMPOUND_TEXT being read, in the order it came
    bool pieceWaiting_ = false;  // a step to take a read's next piece is in the queue
    guint checkTimer_ = 0;
    std::deque<Work> work_;  // what waits for an answer or a piece, in the order it came
    std::deque<Refusal> refusals_;  // the requests past the most that wait, to refuse in turn
    guint worker_ = 0;       // the idle that answers it
    guint overdue_ = 0;      // and the timer that answers it when input held the idle back
    gint64 lastSlice_ = 0;
    uint64_t answers_ = 0;   // steps taken so far
    uint64_t serial_ = 0;
};

int connections = 0;
SelectionServer* server = nullptr;  // while connected on X

// X ended the server's connection: a server on a new connection takes its place, as the window's
// connect opens one (GDK's writer, the one other way, holds the main thread while a reader takes a
// long copy); where X refuses one, GDK serves and reads the selections from then on.
void serverLost() {
    std::unique_ptr<SelectionServer> lost(std::exchange(server, nullptr));
    if (!lost) return;
    server = SelectionServer::open(gdk_display_get_default());
    if (!server) lost->handBackToGdk();
}

bool readOwner(bool primary, Asked done) {
    if (!server || server->lostConnection()) return false;
    server->read(primary ? server->primary() : server->clipboard(), std::move(done));
    return true;
}

// Serves the app's copy as the clipboard's or the primary selection's; GDK does where X
// ended the server's connection (the copy may be what finds it so).
void writeDesktopText(bool primary, const std::string& text) {
    if (server && !server->lostConnection()) {
        server->serve(primary ? server->primary() : server->clipboard(), text);
        if (!server->lostConnection()) return;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    gdk_clipboard_set_text(primary ? gdk_display_get_primary_clipboard(display) : gdk_display_get_clipboard(display),
                           text.c_str());
}

}  // namespace

void connectClipboard() {
    if (connections++ > 0) return;
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) server = SelectionServer::open(display);
    // Text the app copies reaches the desktop's clipboard, and what is selected its primary
    // selection (a middle click pastes it elsewhere); a paste reads the desktop's clipboard, a
    // middle click its primary selection.
    ui::Clipboard::shared().setSystem(
        [](const std::string& text) { writeDesktopText(false, text); },
        [](ui::Clipboard::Reply reply) {
            readDesktopText(false, ui::Clipboard::shared().heldText(), std::move(reply));
        });
    ui::Clipboard::shared().setSystemPrimary(
        [](const std::string& text) { writeDesktopText(true, text); },
        [](ui::Clipboard::Reply reply) {
            readDesktopText(true, ui::Clipboard::shared().heldPrimaryText(), std::move(reply));
        });
}

void disconnectClipboard() {
    if (connections == 0 || --connections > 0) return;
    ui::Clipboard::shared().setSystem({}, {});
    ui::Clipboard::shared().setSystemPrimary({}, {});
    delete std::exchange(server, nullptr);
}

ClipboardServing clipboardServing() {
    if (!server) return {};
    ClipboardServing serving = server->holding();
    serving.connections = serversOpened;
    return serving;
}

}  // namespace desktop
