#pragma once
// The desktop's clipboard and primary selection behind ui::Clipboard: what the app copies or
// selects is served to other programs, and a paste or a middle click reads what they copied or
// selected. The desktop window connects them while it is open. Main thread only.
#include <cstddef>
#include <cstdint>

namespace desktop {

// Puts the desktop's clipboard and primary selection behind ui::Clipboard (on the default
// display; GTK must be initialised). Each connect is matched by a disconnect; the last one ends
// every transfer to a reader and gives up what the app still serves.
void connectClipboard();
void disconnectClipboard();

// What serving the app's copies holds now: whether the app owns the clipboard and the primary
// selection, the transfers to readers under way, and the bytes of the copies the selections and
// those transfers keep, each copy counted once; and how many answers (a request, a pair of a
// MULTIPLE, a piece) it has given so far.
// And the owner of each selection (an X window; 0 for none) as the app last heard of it, and how
// many changes of either's owner it heard so far (X may give a new owner an old one's window id).
// And how many X connections of its own the app opened for this so far: one as a window
// connects, and one more each time X ended the last (0 where GDK serves the selections: off X,
// or where X refused that connection; all else is 0 then too).
struct ClipboardServing {
    bool clipboard = false;
    bool primary = false;
    size_t transfers = 0;
    size_t bytes = 0;
    uint64_t answers = 0;
    unsigned long clipboardOwner = 0;
    unsigned long primaryOwner = 0;
    uint64_t ownerChanges = 0;
    uint64_t connections = 0;
};
ClipboardServing clipboardServing();

}  // namespace desktop
