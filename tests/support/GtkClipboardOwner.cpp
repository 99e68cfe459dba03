// Another program's copy as a GTK 4 application makes it: the desktop tests start it to put text
// on the clipboard from a GTK program in a process of its own.
//
//   tallyo-gtk-clipboard-owner   (the bytes, UTF-8, come on standard input)
//
// It reads its text to the end of its input into a text view, selects it all and copies it as
// Ctrl+C does there (the view's copy-clipboard action), so GTK serves the clipboard as it does for
// any GTK application. Once the clipboard is its own it writes "owned" and a line break on
// standard output. It ends when another program takes the clipboard, or when it is killed.
#include <gtk/gtk.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main() {
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (!gtk_init_check()) {
        std::fprintf(stderr, "tallyo-gtk-clipboard-owner: no display\n");
        return 1;
    }
    GtkWidget* window = gtk_window_new();
    GtkWidget* view = gtk_text_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_set_text(buffer, text.data(), static_cast<int>(text.size()));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_select_range(buffer, &start, &end);
    g_signal_emit_by_name(view, "copy-clipboard");

    GdkClipboard* clipboard = gtk_widget_get_clipboard(view);
    if (!gdk_clipboard_is_local(clipboard)) {
        std::fprintf(stderr, "tallyo-gtk-clipboard-owner: the clipboard did not become its own\n");
        return 1;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(clipboard, "changed", G_CALLBACK(+[](GdkClipboard* board, gpointer loop) {
                         if (!gdk_clipboard_is_local(board)) g_main_loop_quit(static_cast<GMainLoop*>(loop));
                     }),
                     loop);
    std::printf("owned\n");
    std::fflush(stdout);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    gtk_window_destroy(GTK_WINDOW(window));
    return 0;
}
