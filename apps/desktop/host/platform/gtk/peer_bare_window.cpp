// The peer of the start-up benchmark: the least a GTK program with a web view does before a page can
// talk to it. Opens a window of the same size with a blank web view, and writes one line to stderr
// when the view has finished loading.

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

int main() {
    if (!gtk_init_check(nullptr, nullptr)) return 101;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                         if (e == WEBKIT_LOAD_FINISHED) {
                             const char line[] = "bare: loaded\n";
                             (void)!write(2, line, sizeof line - 1);
                         }
                     }),
                     nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", nullptr);
    gtk_main();
    return 0;
}
