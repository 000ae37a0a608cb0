// The desktop window on GTK 3 and WebKitGTK 4.1.
//
// Calls arrive as requests of the page to the app scheme (see page_channel.hpp), on the main thread.
// Answers may come from any thread; they are handed to the main loop, where the request is finished
// with the answer as its body. Events go to the page by calling its __emit with the payload as an
// argument.

#include "platform/desktop.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/dialogs.hpp"
#include "platform/gtk/js.hpp"
#include "platform/gtk/page_channel.hpp"
#include "platform/gtk/plan_probe.hpp"
#include "shell/diag.hpp"
#include "shell/page_policy.hpp"
#include "shell/session_token.hpp"
#include "shell/task_pool.hpp"

namespace sk::platform {

namespace {

using host::Answer;
using host::Call;

constexpr const char* kStartUri = "skarvell://app/index.html";

class DesktopApp;

class DesktopApp final : public host::AppHandle {
  public:
    explicit DesktopApp(DesktopStart start)
        : start_(std::move(start)), pool_(4), file_pool_(4, host::AtShutdown::Finish) {}
    ~DesktopApp() override = default;

    int run();

    Result<void, std::string> emit(std::string_view event, std::string payload_json) override {
        struct Ev {
            DesktopApp* app;
            std::string event, payload;
        };
        auto* ev = new Ev{this, std::string(event), std::move(payload_json)};
        if (!alive_.load()) {
            delete ev;
            return Err{std::string("Kein Fenster, das das Ereignis empfangen könnte")};
        }
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                std::unique_ptr<Ev> e(static_cast<Ev*>(data));
                e->app->emit_now(e->event, e->payload);
                return G_SOURCE_REMOVE;
            },
            ev, nullptr);
        return {};
    }

    void spawn(std::function<void()> task) override { pool_.spawn(std::move(task)); }
    void spawn_file_task(std::function<void()> task) override { file_pool_.spawn(std::move(task)); }

    void run_on_main(std::function<void()> fn) override {
        auto* f = new std::function<void()>(std::move(fn));
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(data));
                (*f)();
                return G_SOURCE_REMOVE;
            },
            f, nullptr);
    }

    Result<void, std::string> open_path(const std::filesystem::path& path) override {
        return open_with_default_program(path);
    }

  private:
    void build_window();
    void emit_now(const std::string& event, const std::string& payload);
    void serve_call(WebKitURISchemeRequest* request);
    void start_call(Call call);
    void shell_operation(Call& call, std::string_view op);
    void serve(WebKitURISchemeRequest* request);
    gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    gboolean on_delete();
    void on_load_changed(WebKitLoadEvent event);
    void probe_window_size(host::Reply reply);
    void watch_main_loop();

    DesktopStart start_;
    host::TaskPool pool_;
    // After pool_: taken down first, while the tasks it finishes can still hand work to pool_.
    host::TaskPool file_pool_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::atomic<bool> alive_{false};
    bool close_listening_ = false;
    bool startup_action_taken_ = false;
    bool probe_started_ = false;
    int exit_code_ = 0;
    gboolean system_prefers_dark_ = FALSE;
    std::string call_token_;
    JSCContext* args_context_ = nullptr;
};

void DesktopApp::emit_now(const std::string& event, const std::string& payload) {
    if (!view_ ||
        !host::is_trusted_sender(webkit_web_view_get_uri(view_) ? webkit_web_view_get_uri(view_) : "")) {
        return;
    }
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "event", g_variant_new_string(event.c_str()));
    g_variant_builder_add(&args, "{sv}", "payload", g_variant_new_string(payload.c_str()));
    webkit_web_view_call_async_javascript_function(
        view_, "if (window.__SKARVELL__) window.__SKARVELL__.__emit(event, JSON.parse(payload));", -1,
        g_variant_builder_end(&args), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                result, &error);
            if (v) g_object_unref(v);
            if (error) {
                host::diag(std::string("Ereignis nicht zugestellt: ") + error->message);
                g_error_free(error);
            }
        },
        nullptr);
}

void DesktopApp::serve_call(WebKitURISchemeRequest* request) {
    const char* page = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    if (webkit_uri_scheme_request_get_web_view(request) != view_ ||
        !host::is_trusted_sender(page ? page : "")) {
        channel::refuse(request, "Nachricht einer fremden Seite abgelehnt");
        return;
    }
    channel::receive(request, call_token_, start_.test_probe, [this](Result<Call, std::string> call) {
        if (!call) {
            if (start_.test_probe) host::diag("test: call refused " + call.error());
            return;
        }
        start_call(std::move(*call));
    });
}

void DesktopApp::start_call(Call call) {
    if (start_.test_probe) host::diag("test: call " + call.cmd);
    if (call.cmd == "take_startup_action") startup_action_taken_ = true;
    std::string_view name = call.cmd;
    if (name.substr(0, host::kShellPrefix.size()) == host::kShellPrefix) {
        std::string op(name.substr(host::kShellPrefix.size()));
        shell_operation(call, op);
        return;
    }
    host::dispatch_command(call, start_.parts.handler.get(), *this);
}

void DesktopApp::shell_operation(Call& call, std::string_view op) {
    // Shell arguments are small; they are read in a context of our own, never handed back to WebKit.
    if (!args_context_) args_context_ = jsc_context_new();
    JSCContext* ctx = args_context_;
    bool test_op = start_.test_probe && op.substr(0, 5) == "test.";
    if (!test_op && !host::shell_operation_granted(op, start_.config.grant)) {
        call.reply.reject_text(host::refused_operation_text(call.cmd));
        return;
    }
    JSCValue* args = call.bytes_payload ? nullptr : jsc_value_new_from_json(ctx, call.args_json.c_str());
    struct Unref {
        JSCValue* v;
        ~Unref() {
            if (v) g_object_unref(v);
        }
    } unref{args};
    auto bad_args = [&](std::string_view why) {
        call.reply.reject_text("Ungültige Argumente für \u201e" + call.cmd + "\u201c: " + std::string(why));
    };
    if (!args || !jsc_value_is_object(args)) {
        if (!test_op || op != "test.echo_bytes") {
            bad_args("ein Objekt wird erwartet");
            return;
        }
    }

    if (op == "window.set_title") {
        auto title = js::string_property(args, "title");
        if (!title) return bad_args("title muss ein Text sein");
        gtk_window_set_title(GTK_WINDOW(window_), title->c_str());
        call.reply.resolve_null();
    } else if (op == "window.set_theme") {
        auto theme = js::optional_string_property(args, "theme");
        if (!theme || (*theme && **theme != "light" && **theme != "dark")) {
            return bad_args("theme muss \u201elight\u201c, \u201edark\u201c oder null sein");
        }
        gboolean dark = *theme ? (**theme == "dark") : system_prefers_dark_;
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
        call.reply.resolve_null();
    } else if (op == "window.destroy") {
        call.reply.resolve_null();
        // After the answer has left: the window goes with the page that asked.
        run_on_main([this] {
            if (window_) gtk_widget_destroy(window_);
        });
    } else if (op == "window.listen_close" || op == "window.unlisten_close") {
        close_listening_ = op == "window.listen_close";
        call.reply.resolve_null();
    } else if (op == "dialog.message") {
        auto o = dialogs::read_message_options(args);
        if (!o) return bad_args(o.error());
        dialogs::show_message(GTK_WINDOW(window_), std::move(*o), call.reply);
    } else if (op == "dialog.open" || op == "dialog.save") {
        auto o = dialogs::read_file_options(args, op == "dialog.save");
        if (!o) return bad_args(o.error());
        // Test runs that export what the window shows name the file up front: no one is there to
        // choose it.
        const char* save_as = start_.test_probe ? std::getenv("SKARVELL_TEST_SAVE_AS") : nullptr;
        if (o->save && save_as && *save_as) {
            host::diag(std::string("test: save dialog answered ") + save_as);
            call.reply.resolve_json(host::file_dialog_answer(*o, {save_as}));
            return;
        }
        dialogs::show_file_chooser(GTK_WINDOW(window_), std::move(*o), call.reply);
    } else if (op == "app.version") {
        call.reply.resolve_json(host::json_quote(version()));
    } else if (op == "test.report") {
        bool ok = js::bool_property(args, "ok").value_or(false);
        host::diag(std::string("test: probe ") + (ok ? "ok " : "fail ") +
                   js::string_property(args, "name").value_or("?") + " " +
                   js::string_property(args, "detail").value_or(""));
        call.reply.resolve_null();
    } else if (op == "test.done") {
        probe_window_size(call.reply);
    } else if (op == "test.startup_action_taken") {
        call.reply.resolve_json(startup_action_taken_ ? "true" : "false");
    } else if (op == "test.finish") {
        host::diag("test: probe done");
        call.reply.resolve_null();
    } else if (op == "test.emit_from_worker") {
        auto event = js::string_property(args, "event");
        JSCValue* payload = jsc_value_object_get_property(args, "payload");
        char* json = payload ? jsc_value_to_json(payload, 0) : nullptr;
        std::string payload_json = json ? json : "null";
        g_free(json);
        if (payload) g_object_unref(payload);
        spawn([this, event = event.value_or("test:ping"), payload_json, reply = call.reply] {
            auto r = emit(event, payload_json);
            if (r)
                reply.resolve_null();
            else
                reply.reject_text(r.error());
        });
    } else if (op == "test.request_close") {
        call.reply.resolve_null();
        // As if the user pressed the window's close button.
        run_on_main([this] {
            if (window_) gtk_window_close(GTK_WINDOW(window_));
        });
    } else if (op == "test.echo_bytes") {
        call.reply.resolve_bytes(call.bytes);
    } else if (op == "test.big_reply") {
        // A result of the asked size in MB: a JSON string, so the page can check every byte arrived.
        JSCValue* mb_value = jsc_value_object_get_property(args, "mb");
        double mb = mb_value && jsc_value_is_number(mb_value) ? jsc_value_to_double(mb_value) : 1;
        if (mb_value) g_object_unref(mb_value);
        size_t n = static_cast<size_t>(std::clamp(mb, 0.0, 64.0) * 1024 * 1024);
        std::string json;
        json.reserve(n + 2);
        json += '"';
        for (size_t i = 0; i < n; ++i) json += static_cast<char>('a' + i % 26);
        json += '"';
        call.reply.resolve_json(std::move(json));
    } else {
        call.reply.reject_text(host::refused_operation_text(call.cmd));
    }
}

void DesktopApp::probe_window_size(host::Reply reply) {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    host::diag("test: window size " + std::to_string(w) + "x" + std::to_string(h) + " title " +
               gtk_window_get_title(GTK_WINDOW(window_)));
    gtk_window_resize(GTK_WINDOW(window_), 600, 400);
    struct Step {
        DesktopApp* app;
        host::Reply reply;
    };
    g_timeout_add(
        700,
        [](gpointer data) -> gboolean {
            std::unique_ptr<Step> step(static_cast<Step*>(data));
            DesktopApp* self = step->app;
            if (!self->window_) return G_SOURCE_REMOVE;
            int w = 0, h = 0;
            gtk_window_get_size(GTK_WINDOW(self->window_), &w, &h);
            host::diag("test: window size after shrinking " + std::to_string(w) + "x" + std::to_string(h));
            gtk_window_resize(GTK_WINDOW(self->window_), self->start_.config.main_window().width,
                              self->start_.config.main_window().height);
            // Time for the window to be drawn again at its size and photographed.
            g_timeout_add(
                1000,
                [](gpointer data) -> gboolean {
                    host::diag("test: probe checks done");
                    g_timeout_add(
                        3000,
                        [](gpointer data) -> gboolean {
                            std::unique_ptr<host::Reply> reply(static_cast<host::Reply*>(data));
                            reply->resolve_null();
                            return G_SOURCE_REMOVE;
                        },
                        data);
                    return G_SOURCE_REMOVE;
                },
                new host::Reply(std::move(step->reply)));
            return G_SOURCE_REMOVE;
        },
        new Step{this, std::move(reply)});
}

void DesktopApp::serve(WebKitURISchemeRequest* request) {
    if (channel::is_call_request(request)) return serve_call(request);
    if (channel::is_cancel_request(request)) {
        const char* page = view_ ? webkit_web_view_get_uri(view_) : nullptr;
        if (webkit_uri_scheme_request_get_web_view(request) != view_ ||
            !host::is_trusted_sender(page ? page : "")) {
            return channel::refuse(request, "Nachricht einer fremden Seite abgelehnt");
        }
        return channel::receive_cancel(request, call_token_, [this](std::string_view id) {
            if (start_.test_probe) host::diag("test: cancel " + std::string(id));
            works().cancel(id);
        });
    }
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    auto fail = [&](const char* why) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    auto path = host::app_asset_path(uri ? uri : "");
    if (!path) return fail("Keine Datei der Oberfläche");
    const host::AssetEntry* entry = start_.config.assets.find(*path);
    if (!entry) return fail("Keine Datei der Oberfläche");
    auto content = start_.config.assets.read(*entry);
    if (!content) {
        host::diag("eingebettete Datei " + *path + ": " + content.error());
        return fail("Datei der Oberfläche beschädigt");
    }
    auto* owned = new std::string(std::move(*content));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, std::string(entry->mime).c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", start_.config.csp.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Content-Type", std::string(entry->mime).c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

gboolean DesktopApp::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Nothing is downloaded or shown that the view cannot render itself.
        auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(rd)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    auto* nd = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nd);
    WebKitURIRequest* req = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(req);
    bool gesture =
        webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    host::Navigation verdict = host::decide_navigation({uri ? uri : "", gesture});
    if (verdict == host::Navigation::Allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    if (verdict == host::Navigation::OpenExternally && start_.test_probe) {
        host::diag(std::string("test: open in the browser ") + uri);
    } else if (verdict == host::Navigation::OpenExternally) {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
            host::diag(std::string("Adresse konnte nicht im Browser geöffnet werden: ") +
                       (error ? error->message : "unbekannter Fehler"));
            if (error) g_error_free(error);
        }
    } else if (start_.test_probe) {
        host::diag(std::string("test: navigation blocked ") + (uri ? uri : ""));
    }
    // The page never leaves the app and never opens a second window.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean DesktopApp::on_delete() {
    if (start_.test_probe)
        host::diag(close_listening_ ? "test: close request sent to the page" : "test: window closed");
    if (!close_listening_) return FALSE;
    // The page decides: it answers with "shell:window.destroy" after its own checks, or stays.
    emit_now("shell:close-requested", "null");
    return TRUE;
}

void DesktopApp::on_load_changed(WebKitLoadEvent event) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    const char* uri = webkit_web_view_get_uri(view_);
    host::diag(std::string("Seite geladen: ") + (uri ? uri : ""));
    if (start_.test_probe && !probe_started_ && host::is_app_uri(uri ? uri : "")) {
        probe_started_ = true;
        webkit_web_view_evaluate_javascript(
            view_, test_probe::page_script(), -1, nullptr, "skarvell-probe.js", nullptr,
            [](GObject* source, GAsyncResult* result, gpointer) {
                GError* error = nullptr;
                JSCValue* v =
                    webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
                if (v) {
                    char* t = jsc_value_to_string(v);
                    host::diag(std::string("test: probe started ") + (t ? t : ""));
                    g_free(t);
                    g_object_unref(v);
                }
                if (error) {
                    host::diag(std::string("test: probe fail probe-started ") + error->message);
                    g_error_free(error);
                }
            },
            nullptr);
    }
}

void DesktopApp::build_window() {
    const host::WindowConfig& wc = start_.config.main_window();
    // The page's own storage (its theme choice, for one) lives in the program's data folder, apart
    // from other programs that use the same web view; nothing is written there before the page does.
    WebKitWebContext* context = nullptr;
    if (auto data = app_data_dir()) {
        std::string base = (*data / "webview").string();
        std::string cache =
            (std::filesystem::path(g_get_user_cache_dir()) / std::string(host::kAppIdentifier)).string();
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr);
        context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
    } else {
        context = webkit_web_context_new();
    }
    webkit_web_context_register_uri_scheme(
        context, std::string(host::kAppScheme).c_str(),
        [](WebKitURISchemeRequest* request, gpointer self) {
            static_cast<DesktopApp*>(self)->serve(request);
        },
        this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(host::kAppScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                std::string(host::kAppScheme).c_str());

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    const char* allow[] = {"skarvell://app/*", nullptr};
    std::string page_script = channel::page_script(call_token_);
    WebKitUserScript* script =
        webkit_user_script_new(page_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(context);
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // The plan is painted on a canvas by the page itself; composited on the GPU the same page took
    // half again as much memory in the web process and two to seven times as long per edit, zoom
    // and undo at 100,000 entities, so the view composites in software.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (start_.test_probe) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t,
                                    gpointer self) -> gboolean {
                         return static_cast<DesktopApp*>(self)->decide_policy(d, t);
                     }),
                     this);
    // A page whose process died would leave the window showing its last picture for ever, taking no
    // input. The start page comes back instead; what was not saved waits there as a crash copy.
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
                         host::diag(std::string("Die Seite wurde beendet (") +
                                    (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "zu viel Speicher"
                                                                                        : "abgestürzt") +
                                    "); sie wird neu geladen");
                         webkit_web_view_load_uri(view, kStartUri);
                     }),
                     nullptr);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                         static_cast<DesktopApp*>(self)->on_load_changed(e);
                     }),
                     this);
    // A file field of the page (the logo of a new plan, of a title block) opens a chooser with German
    // texts, as every other file choice does.
    g_signal_connect(
        view_, "run-file-chooser",
        G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) -> gboolean {
            auto* app = static_cast<DesktopApp*>(self);
            dialogs::show_page_file_chooser(app->window_ ? GTK_WINDOW(app->window_) : nullptr, request);
            return TRUE;
        }),
        this);
    // A page that asks for a new window gets none; its link, if a web address, was handled above.
    g_signal_connect(
        view_, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
        nullptr);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), wc.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), wc.width, wc.height);
    GdkGeometry hints{};
    hints.min_width = wc.min_width;
    hints.min_height = wc.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window_), wc.resizable);
    if (wc.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_icon_name(GTK_WINDOW(window_), "skarvell");
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                         return static_cast<DesktopApp*>(self)->on_delete();
                     }),
                     this);
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         auto* app = static_cast<DesktopApp*>(self);
                         if (app->start_.test_probe) host::diag("test: window destroyed");
                         app->alive_ = false;
                         app->window_ = nullptr;
                         app->view_ = nullptr;
                         gtk_main_quit();
                     }),
                     this);
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &system_prefers_dark_,
                 nullptr);
}

// Test runs only: a tick every 10 ms; a tick that comes late means the window's thread was busy
// that long, and each such stall above 50 ms is written to the diagnostics.
void DesktopApp::watch_main_loop() {
    static gint64 last = g_get_monotonic_time();
    g_timeout_add(
        10,
        [](gpointer) -> gboolean {
            gint64 now = g_get_monotonic_time();
            gint64 late_ms = (now - last) / 1000 - 10;
            last = now;
            if (late_ms > 50) host::diag("test: main loop stall " + std::to_string(late_ms) + " ms");
            return G_SOURCE_CONTINUE;
        },
        nullptr);
}

int DesktopApp::run() {
    // Every call of the page carries this token: only the script we injected knows it.
    auto token = host::new_session_token();
    if (!token) {
        host::diag("Skarvell konnte nicht gestartet werden: " + token.error());
        return 101;
    }
    call_token_ = std::move(*token);
    build_window();
    // The page loads from here on: the web process starts while the state is set up and the window
    // is shown. No call of the page is served before the main loop runs, and setup ends before it.
    webkit_web_view_load_uri(view_, kStartUri);
    alive_ = true;
    auto setup = host::setup_app(*this, std::move(start_.action), start_.parts.setup_state);
    if (!setup) {
        host::diag("Skarvell konnte nicht gestartet werden: " + setup.error());
        alive_ = false;
        gtk_widget_destroy(window_);
        return 101;
    }
    gtk_widget_show_all(window_);
    if (start_.test_probe) watch_main_loop();
    // Logging out and shutting down end the program with SIGTERM or SIGHUP. The main loop takes
    // them between two calls and closes the window without asking the page. Saves and crash copies
    // already asked for are written to their end before the program goes (the file workers finish
    // their queue); the teardown then releases the plan's lock file with the service state, and the
    // crash copy of unsaved changes stays for the next start.
    for (int sig : {SIGTERM, SIGHUP}) {
        g_unix_signal_add(
            sig,
            +[](gpointer self) -> gboolean {
                auto* app = static_cast<DesktopApp*>(self);
                const size_t open_files = app->file_pool_.pending();
                host::diag(open_files == 0
                               ? std::string("Beendet durch das System: Sperren werden freigegeben")
                               : "Beendet durch das System: " + std::to_string(open_files) +
                                     " Dateiaufträge (Speichern, Sicherungskopie, Öffnen) werden noch "
                                     "abgeschlossen, dann werden die Sperren freigegeben");
                if (app->window_) gtk_widget_destroy(app->window_);
                return G_SOURCE_REMOVE;
            },
            this);
    }
    gtk_main();
    return exit_code_;
}

}  // namespace

int run_desktop(DesktopStart start) {
    if (!gtk_init_check(nullptr, nullptr)) {
        host::diag("Skarvell konnte nicht gestartet werden: keine grafische Anzeige verfügbar");
        return 101;
    }
    // A program built without the test probe takes no test run's wishes.
    start.test_probe = start.test_probe && test_probe::built();
    DesktopApp app(std::move(start));
    return app.run();
}

namespace {

// GIO's messages are English; the kind of failure picks the German reason.
std::string open_failure(GError* error) {
    OpenFailure kind = OpenFailure::Other;
    std::string raw = error && error->message ? error->message : "";
    if (error && error->domain == G_IO_ERROR) {
        if (error->code == G_IO_ERROR_NOT_SUPPORTED)
            kind = OpenFailure::NoProgram;
        else if (error->code == G_IO_ERROR_NOT_FOUND)
            kind = OpenFailure::NotFound;
        else if (error->code == G_IO_ERROR_PERMISSION_DENIED)
            kind = OpenFailure::Denied;
    } else if (error && error->domain == G_SPAWN_ERROR) {
        kind = OpenFailure::ProgramFailed;
    }
    if (error) g_error_free(error);
    return open_failure_text(kind, raw);
}

}  // namespace

Result<void, std::string> open_with_default_program(const std::filesystem::path& path) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(std::filesystem::absolute(path).c_str(), nullptr, &error);
    if (!uri) return Err{open_failure(error)};
    gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (!ok) return Err{open_failure(error)};
    return {};
}

}  // namespace sk::platform
