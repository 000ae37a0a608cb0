#pragma once
// The native dialogs: GTK file choosers and message dialogs with German buttons. Each dialog answers
// its call when the user has chosen; the event loop keeps running meanwhile.

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <string>

#include "base/result.hpp"
#include "shell/call.hpp"
#include "shell/dialog_options.hpp"

namespace sk::platform::dialogs {

Result<host::MessageDialogOptions, std::string> read_message_options(JSCValue* args);
Result<host::FileDialogOptions, std::string> read_file_options(JSCValue* args, bool save);

void show_message(GtkWindow* parent, host::MessageDialogOptions options, host::Reply reply);
void show_file_chooser(GtkWindow* parent, host::FileDialogOptions options, host::Reply reply);
// The chooser of a file field of the page, with German texts: the engine's own asks in English.
void show_page_file_chooser(GtkWindow* parent, WebKitFileChooserRequest* request);

}  // namespace sk::platform::dialogs
