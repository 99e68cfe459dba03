// The answer the test's X clients give a selection request, before they write its property.
#pragma once

#include <X11/Xlib.h>

namespace tallyo::test {

// To the one who asked, for what it asked, in the property it named (the target, for an old
// client that named none).
inline XSelectionEvent replyTo(Display* dpy, const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = dpy;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property != None ? request.property : request.target;
    return reply;
}

}  // namespace tallyo::test
