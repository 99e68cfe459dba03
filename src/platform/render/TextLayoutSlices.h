#pragma once
// Included by a program's main file, once (the app, and the test and bench programs that lay out
// long texts): from the program's very start GLib takes its small blocks from malloc, as GLib
// itself does from 2.76 on. A laid-out text holds many of them per line (Pango's items, glyph
// strings, lines and their links). GLib 2.74's own slice allocator keeps every block it ever
// handed out in its magazines and slabs, where malloc_trim cannot give them back: the process
// would stay as large as the longest text it ever laid out. From malloc, they are freed as the
// layout is, and the app's trim gives the pages back.
//
// GLib 2.74 settles how it takes them at its first small block, which its own constructors take
// before any constructor of the program runs, and before main (G_SLICE set then is read too
// late, and the C library's start takes back an environment changed before it). An entry of the
// program's preinit array runs before every library's constructors, with nothing of GLib's
// started: there it tells GLib's slice allocator to take every block from malloc. (From 2.76
// on the call does nothing: every block comes from malloc.)
#include <glib.h>

namespace render::layout {

inline void takeSlicesFromMalloc(int, char**, char**) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_slice_set_config(G_SLICE_CONFIG_ALWAYS_MALLOC, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace render::layout

[[gnu::used, gnu::section(".preinit_array")]] static void (*const tallyoSlicesFromMalloc)(int, char**, char**) =
    &render::layout::takeSlicesFromMalloc;
