/*
 * Turns dialog arguments held in JavaScript values into option structs, and shows native GTK
 * dialogs from such structs. The two readers check types and stop at the first bad property with a
 * German error text, so a dialog is built from values that are already typed. The show functions
 * return as soon as the dialog is visible; the answer is sent later from the "response" handler.
 * What that handler needs is owned by the signal connection and released with it. The chooser for
 * a page's own file request works the same way but answers a WebKit request instead of a
 * host::Reply.
 */
#include "platform/gtk/dialogs.hpp"

#include <filesystem>
#include <memory>

#include "platform/gtk/js.hpp"

namespace sk::platform::dialogs {

namespace {

using host::FileDialogOptions;
using host::MessageDialogOptions;

// Two layers come back: the Result fails when the property has the wrong type, while an empty
// optional inside a successful Result means there is no text. Callers therefore test the Result
// first and pass the optional on.
Result<std::optional<std::string>, std::string> optional_text(JSCValue* args, const char* name) {
    auto v = js::optional_string_property(args, name);
    if (!v) return Err{std::string(name) + " muss ein Text sein"};
    return *v;
}

// A missing property and an explicit null both count as false. There is no JavaScript truthiness
// here: 1 or "true" is an error, not true.
Result<bool, std::string> optional_flag(JSCValue* args, const char* name) {
    JSCValue* v = js::property(args, name);
    if (!v) return false;
    // Everything needed from v is read before the unref, since each return below would otherwise
    // need its own release.
    bool is_null = jsc_value_is_null(v), is_bool = jsc_value_is_boolean(v);
    bool value = is_bool && jsc_value_to_boolean(v);
    g_object_unref(v);
    if (is_null) return false;
    if (!is_bool) return Err{std::string(name) + " muss true oder false sein"};
    return value;
}

// Missing or null filters give an empty list. One malformed filter fails the whole call, but a
// non-string entry among its extensions is merely skipped: ["png", 5, "jpg"] yields png and jpg.
Result<std::vector<host::FileFilter>, std::string> read_filters(JSCValue* args) {
    std::vector<host::FileFilter> out;
    JSCValue* list = js::property(args, "filters");
    if (!list) return out;
    // Releases the list on each of the returns below, including those inside the loop.
    std::unique_ptr<JSCValue, decltype(&g_object_unref)> hold(list, g_object_unref);
    if (jsc_value_is_null(list)) return out;
    if (!jsc_value_is_array(list)) return Err{std::string("filters muss eine Liste sein")};
    JSCValue* len = jsc_value_object_get_property(list, "length");
    int32_t n = jsc_value_to_int32(len);
    g_object_unref(len);
    // The length comes from the page, so the work is capped: of 70 filters the first 64 are read
    // and the rest are ignored without an error. The same cap applies to the extensions of each
    // filter.
    for (int32_t i = 0; i < n && i < 64; ++i) {
        JSCValue* f = jsc_value_object_get_property_at_index(list, static_cast<guint>(i));
        std::unique_ptr<JSCValue, decltype(&g_object_unref)> hold_f(f, g_object_unref);
        auto name = js::string_property(f, "name");
        JSCValue* exts = js::property(f, "extensions");
        if (!name || !exts || !jsc_value_is_array(exts)) {
            // exts has no owning wrapper, unlike list and f, so it must be released by hand here
            // and after the inner loop. A new early return in between would need the same.
            if (exts) g_object_unref(exts);
            return Err{std::string("jeder Filter braucht name und extensions")};
        }
        host::FileFilter filter{*name, {}};
        JSCValue* elen = jsc_value_object_get_property(exts, "length");
        int32_t m = jsc_value_to_int32(elen);
        g_object_unref(elen);
        for (int32_t k = 0; k < m && k < 64; ++k) {
            JSCValue* e = jsc_value_object_get_property_at_index(exts, static_cast<guint>(k));
            if (jsc_value_is_string(e)) {
                char* s = jsc_value_to_string(e);
                filter.extensions.emplace_back(s);
                g_free(s);
            }
            g_object_unref(e);
        }
        g_object_unref(exts);
        out.push_back(std::move(filter));
    }
    return out;
}

}  // namespace

// The message is the one property that must be present. The buttons may be an object with custom
// labels or a text naming a preset, and both forms end up in the same list.
Result<MessageDialogOptions, std::string> read_message_options(JSCValue* args) {
    MessageDialogOptions o;
    auto title = optional_text(args, "title");
    if (!title) return Err{title.error()};
    o.title = *title;
    auto message = js::string_property(args, "message");
    if (!message) return Err{std::string("message muss ein Text sein")};
    o.message = *message;
    auto kind_text = optional_text(args, "kind");
    if (!kind_text) return Err{kind_text.error()};
    auto kind = host::message_kind_from(*kind_text);
    if (!kind) return Err{kind.error()};
    o.kind = *kind;
    JSCValue* buttons = js::property(args, "buttons");
    // An object selects custom labels under ok, cancel, yes and no. Null is excluded so that it
    // takes the preset branch together with a missing property.
    if (buttons && jsc_value_is_object(buttons) && !jsc_value_is_null(buttons)) {
        auto b = host::custom_message_buttons(
            js::string_property(buttons, "ok"), js::string_property(buttons, "cancel"),
            js::string_property(buttons, "yes"), js::string_property(buttons, "no"));
        // Released before b is checked, so the error return leaks nothing.
        g_object_unref(buttons);
        if (!b) return Err{b.error()};
        o.buttons = std::move(*b);
    } else {
        if (buttons) g_object_unref(buttons);
        // Reads the property a second time, now as text. The error from optional_text is replaced,
        // because at this point an object would have been accepted as well.
        auto preset = optional_text(args, "buttons");
        if (!preset) return Err{std::string("buttons muss ein Text oder ein Objekt sein")};
        auto b = host::message_buttons_from(*preset);
        if (!b) return Err{b.error()};
        o.buttons = std::move(*b);
    }
    // Derived from the final button list, so it has to follow both branches. show_message answers
    // with this key when the dialog closes without a button.
    o.dismiss_key = host::dismiss_key_for(o.buttons);
    return o;
}

// For a save dialog, multiple and directory are not even read: they keep their defaults, and a
// wrongly typed value there raises no error.
Result<FileDialogOptions, std::string> read_file_options(JSCValue* args, bool save) {
    FileDialogOptions o;
    o.save = save;
    auto title = optional_text(args, "title");
    if (!title) return Err{title.error()};
    o.title = *title;
    auto path = optional_text(args, "defaultPath");
    if (!path) return Err{path.error()};
    o.default_path = *path;
    auto filters = read_filters(args);
    if (!filters) return Err{filters.error()};
    o.filters = std::move(*filters);
    if (!save) {
        auto multiple = optional_flag(args, "multiple");
        if (!multiple) return Err{multiple.error()};
        o.multiple = *multiple;
        auto directory = optional_flag(args, "directory");
        if (!directory) return Err{directory.error()};
        o.directory = *directory;
    }
    return o;
}

void show_message(GtkWindow* parent, MessageDialogOptions options, host::Reply reply) {
    GtkMessageType type = options.kind == host::MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : options.kind == host::MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                                       : GTK_MESSAGE_INFO;
    // The text goes through "%s" because the function takes a printf format; a message such as
    // "100% done" would otherwise be parsed as one.
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               type, GTK_BUTTONS_NONE, "%s", options.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), options.title ? options.title->c_str() : "Skarvell");
    // The index of a button serves as its response id. GTK's predefined responses are negative, so
    // the two ranges cannot collide.
    for (size_t i = 0; i < options.buttons.size(); ++i) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), options.buttons[i].label.c_str(), static_cast<gint>(i));
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    struct State {
        MessageDialogOptions options;
        host::Reply reply;
    };
    // Moves options and reply away, so the dialog must be fully set up from options before this
    // point. The closure's destroy notify deletes the state when the handler goes away.
    auto* state = new State{std::move(options), std::move(reply)};
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
            auto* s = static_cast<State*>(data);
            // With three buttons, response 1 gives the key of the second one. Closing the window
            // sends GTK_RESPONSE_DELETE_EVENT, which is -4, and falls through to the dismiss key.
            std::string key = response >= 0 && static_cast<size_t>(response) < s->options.buttons.size()
                                  ? s->options.buttons[static_cast<size_t>(response)].key
                                  : s->options.dismiss_key;
            // The reply goes out before the dialog is destroyed, since destruction drops the
            // handler that owns the state.
            s->reply.resolve_json(host::json_quote(key));
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        state, [](gpointer data, GClosure*) { delete static_cast<State*>(data); }, GConnectFlags(0));
    gtk_widget_show(dialog);
}

// Where both are set, save takes precedence over directory in the action, the title and the button
// label.
void show_file_chooser(GtkWindow* parent, FileDialogOptions options, host::Reply reply) {
    GtkFileChooserAction action = options.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* fallback_title = options.save        ? "Speichern unter"
                                 : options.directory ? "Ordner wählen"
                                                     : "Öffnen";
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title ? options.title->c_str() : fallback_title, parent, action,
                                    options.save        ? "_Speichern"
                                    : options.directory ? "_Auswählen"
                                                        : "_Öffnen",
                                    "_Abbrechen");
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(fc, !options.save && options.multiple);
    if (options.save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    // Filters match files, so they are left out when a folder is being picked.
    if (!options.directory) {
        for (const auto& f : options.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.name.c_str());
            for (const auto& ext : f.extensions) {
                gtk_file_filter_add_pattern(filter, host::case_insensitive_pattern(ext).c_str());
            }
            gtk_file_chooser_add_filter(fc, filter);  // takes the filter
        }
    }
    // A default path may name a folder or a file. For /data/report.pdf where only /data exists, a
    // save dialog opens in /data and proposes report.pdf, while an open dialog just starts in
    // /data.
    if (options.default_path && !options.default_path->empty()) {
        std::filesystem::path p(*options.default_path);
        std::error_code ec;
        // The error_code overloads report a path that cannot be examined as false instead of
        // throwing through the GTK caller.
        if (std::filesystem::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(fc, p.c_str());
        } else {
            if (p.has_parent_path() && std::filesystem::is_directory(p.parent_path(), ec)) {
                gtk_file_chooser_set_current_folder(fc, p.parent_path().c_str());
            }
            if (options.save) {
                // A save target need not exist yet, so only its name is proposed; selecting a file
                // for opening requires that it exists.
                gtk_file_chooser_set_current_name(fc, p.filename().c_str());
            } else if (std::filesystem::exists(p, ec)) {
                gtk_file_chooser_set_filename(fc, p.c_str());
            }
        }
    }
    struct State {
        FileDialogOptions options;
        host::Reply reply;
    };
    auto* state = new State{std::move(options), std::move(reply)};
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
            auto* s = static_cast<State*>(data);
            std::vector<std::string> chosen;
            // For any other response chosen stays empty, and that empty list is how
            // file_dialog_answer learns of a cancel.
            if (response == GTK_RESPONSE_ACCEPT) {
                GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                for (GSList* it = files; it; it = it->next) {
                    char* name = static_cast<char*>(it->data);
                    // The page receives paths as text; a name the system cannot give as UTF-8 would
                    // arrive changed and then name another file.
                    if (g_utf8_validate(name, -1, nullptr)) chosen.emplace_back(name);
                    g_free(name);
                }
                g_slist_free(files);
                // An accepted dialog with no usable name is rejected, so that it is not taken for
                // a cancel. If at least one name is valid, the others are dropped and the call
                // succeeds.
                if (chosen.empty()) {
                    s->reply.reject_text("Der gewählte Pfad ist kein gültiger UTF-8-Text");
                    g_object_unref(d);
                    return;
                }
            }
            s->reply.resolve_json(host::file_dialog_answer(s->options, chosen));
            // Gives up the reference obtained from gtk_file_chooser_native_new, which nothing else
            // here releases. Each path through the handler must do this once, after its last use
            // of d.
            g_object_unref(d);
        }),
        state, [](gpointer data, GClosure*) { delete static_cast<State*>(data); }, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Answers the request exactly once per response, by selecting files or by cancelling it.
void show_page_file_chooser(GtkWindow* parent, WebKitFileChooserRequest* request) {
    std::vector<std::string> accepted;
    if (const gchar* const* types = webkit_file_chooser_request_get_mime_types(request)) {
        for (; *types; ++types) accepted.emplace_back(*types);
    }
    bool multiple = webkit_file_chooser_request_get_select_multiple(request);
    auto texts = host::page_chooser_texts(accepted, multiple);
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        texts.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Öffnen", "_Abbrechen");
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_select_multiple(fc, multiple);
    if (!accepted.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, texts.filter_name.c_str());
        for (const auto& t : accepted) {
            // An entry like ".png" is an extension and loses its dot before it becomes a pattern;
            // "image/png" is handed over as a MIME type. All entries share one filter, so a file
            // matching any of them is shown.
            if (t.size() > 1 && t[0] == '.') {
                gtk_file_filter_add_pattern(filter, host::case_insensitive_pattern(t.substr(1)).c_str());
            } else {
                gtk_file_filter_add_mime_type(filter, t.c_str());
            }
        }
        gtk_file_chooser_add_filter(fc, filter);  // takes the filter
    }
    // The handler holds its own reference to the request, because the user may answer long after
    // this function has returned. The destroy notify drops it again.
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
            auto* req = static_cast<WebKitFileChooserRequest*>(data);
            GSList* files = response == GTK_RESPONSE_ACCEPT
                                ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d))
                                : nullptr;
            std::vector<const gchar*> names;
            for (GSList* it = files; it; it = it->next) names.push_back(static_cast<const gchar*>(it->data));
            // WebKit expects a NULL-terminated array, so two files make a vector of size 3 and
            // size 1 means nothing was chosen.
            names.push_back(nullptr);
            if (names.size() > 1) {
                webkit_file_chooser_request_select_files(req, names.data());
            } else {
                webkit_file_chooser_request_cancel(req);
            }
            // names only borrows these strings, so they are freed after the request has been
            // answered. A null list is fine here, as it is GLib's empty list.
            g_slist_free_full(files, g_free);
            g_object_unref(d);
        }),
        g_object_ref(request), [](gpointer data, GClosure*) { g_object_unref(data); }, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace sk::platform::dialogs
