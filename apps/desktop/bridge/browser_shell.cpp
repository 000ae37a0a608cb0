/*
 * Plays the desktop window for a browser test. Shell operations arrive in handle, which checks
 * grant and arguments, then changes the recorded window state or passes dialogs on to dialog(). No
 * dialog is shown: the test queues answers beforehand with queue_answers, each dialog takes the
 * front one, and state_json reports what the page did. Commands run on the bridge's loop while the
 * test endpoints run on connection threads, so the shared state is used under mutex_. Every path
 * through handle must answer the call exactly once.
 */
#include "browser_shell.hpp"

#include "events.hpp"
#include "json_view.hpp"
#include "shell/dialog_options.hpp"
#include "shell/host_config.hpp"
#include "shell/page_policy.hpp"

namespace sk::bridge {
namespace {

// Beyond this number the oldest record goes, so the reported state shows the latest 256 dialogs.
constexpr std::size_t kKeepAsked = 256;
// Counts the whole queue, not one request: with 4000 answers waiting, 96 more are taken and 97 are
// refused.
constexpr std::size_t kMaxQueued = 4096;
constexpr std::size_t kMaxFilters = 64;  // as many as the desktop's dialog takes

using Members = std::vector<JsonMember>;

// The argument readers of the desktop's shell operations, with the same texts.

Result<std::optional<std::string>, std::string> optional_text(const Members& m, const char* name) {
    // The result has three outcomes: an error for a wrong kind, an empty optional for a missing or
    // null member, and the text. Callers must test the outer result before the inner optional.
    auto v = json_find(m, name);
    if (!v || json_kind(*v) == JsonKind::Null) return std::optional<std::string>();
    if (json_kind(*v) != JsonKind::String) return Err{std::string(name) + " muss ein Text sein"};
    return std::optional<std::string>(json_string(*v));
}

Result<bool, std::string> optional_flag(const Members& m, const char* name) {
    auto v = json_find(m, name);
    if (!v || json_kind(*v) == JsonKind::Null) return false;
    if (json_kind(*v) != JsonKind::Bool) return Err{std::string(name) + " muss true oder false sein"};
    // Compares the raw JSON text, which for a boolean is the bare literal.
    return *v == "true";
}

// A member that is a string; none for any other kind or when the value is no object.
std::optional<std::string> string_member(std::string_view object, const char* name) {
    if (json_kind(object) != JsonKind::Object) return std::nullopt;
    auto m = json_members(object);
    if (!m) return std::nullopt;
    auto v = json_find(*m, name);
    // A member of the wrong kind counts as missing, so a custom button given as {"ok": 5} simply
    // has no "ok" label.
    if (!v || json_kind(*v) != JsonKind::String) return std::nullopt;
    return json_string(*v);
}

// A missing or null list gives no filters. One bad entry fails the whole list, unlike a bad
// extension, which is only skipped.
Result<std::vector<sk::host::FileFilter>, std::string> read_filters(const Members& m) {
    std::vector<sk::host::FileFilter> out;
    auto list = json_find(m, "filters");
    if (!list || json_kind(*list) == JsonKind::Null) return out;
    if (json_kind(*list) != JsonKind::Array) return Err{std::string("filters muss eine Liste sein")};
    for (auto f : json_elements(*list)) {
        // Entries past the 64th are dropped without an error and without being looked at, so even
        // a malformed one there goes unnoticed.
        if (out.size() == kMaxFilters) break;
        auto name = string_member(f, "name");
        std::optional<std::string_view> exts;
        if (json_kind(f) == JsonKind::Object)
            if (auto fm = json_members(f)) exts = json_find(*fm, "extensions");
        if (!name || !exts || json_kind(*exts) != JsonKind::Array)
            return Err{std::string("jeder Filter braucht name und extensions")};
        sk::host::FileFilter filter{*name, {}};
        for (auto e : json_elements(*exts)) {
            if (filter.extensions.size() == kMaxFilters) break;
            // Values that are not text are left out and do not count towards the limit, which
            // looks at the extensions kept.
            if (json_kind(e) == JsonKind::String) filter.extensions.push_back(json_string(e));
        }
        out.push_back(std::move(filter));
    }
    return out;
}

// Members are read in a fixed order and the first error ends the reading, so with both title and
// filters wrong only the title is reported.
Result<sk::host::FileDialogOptions, std::string> read_file_options(const Members& m, bool save) {
    sk::host::FileDialogOptions o;
    o.save = save;
    auto title = optional_text(m, "title");
    if (!title) return Err{title.error()};
    o.title = *title;
    auto path = optional_text(m, "defaultPath");
    if (!path) return Err{path.error()};
    o.default_path = *path;
    auto filters = read_filters(m);
    if (!filters) return Err{filters.error()};
    o.filters = std::move(*filters);
    // A save dialog yields one new path, so these two flags are not read for it: even a value of
    // the wrong kind passes, and the defaults stay.
    if (!save) {
        auto multiple = optional_flag(m, "multiple");
        if (!multiple) return Err{multiple.error()};
        o.multiple = *multiple;
        auto directory = optional_flag(m, "directory");
        if (!directory) return Err{directory.error()};
        o.directory = *directory;
    }
    return o;
}

Result<sk::host::MessageDialogOptions, std::string> read_message_options(const Members& m) {
    sk::host::MessageDialogOptions o;
    auto title = optional_text(m, "title");
    if (!title) return Err{title.error()};
    o.title = *title;
    auto message = json_find(m, "message");
    // The one required member: missing, null and a wrong kind all get the same text.
    if (!message || json_kind(*message) != JsonKind::String)
        return Err{std::string("message muss ein Text sein")};
    o.message = json_string(*message);
    auto kind_text = optional_text(m, "kind");
    if (!kind_text) return Err{kind_text.error()};
    // A missing kind is passed on as an empty optional; message_kind_from decides what it stands
    // for.
    auto kind = sk::host::message_kind_from(*kind_text);
    if (!kind) return Err{kind.error()};
    o.kind = *kind;
    auto buttons = json_find(m, "buttons");
    // An array takes the custom branch too, but string_member finds nothing in it, so
    // custom_message_buttons gets four empty labels and has the say on that.
    if (buttons && (json_kind(*buttons) == JsonKind::Object || json_kind(*buttons) == JsonKind::Array)) {
        auto b =
            sk::host::custom_message_buttons(string_member(*buttons, "ok"), string_member(*buttons, "cancel"),
                                             string_member(*buttons, "yes"), string_member(*buttons, "no"));
        if (!b) return Err{b.error()};
        o.buttons = std::move(*b);
    } else {
        auto preset = optional_text(m, "buttons");
        // Replaces the error of optional_text, which would name only a text although an object is
        // accepted as well.
        if (!preset) return Err{std::string("buttons muss ein Text oder ein Objekt sein")};
        auto b = sk::host::message_buttons_from(*preset);
        if (!b) return Err{b.error()};
        o.buttons = std::move(*b);
    }
    // Must come after the buttons are settled, since the key is derived from them; chosen_button
    // returns it for a null answer.
    o.dismiss_key = sk::host::dismiss_key_for(o.buttons);
    return o;
}

// What the user "chose" in a file dialog, from a queued answer: null (cancelled), a path, or paths.
Result<std::vector<std::string>, std::string> chosen_paths(std::string_view answer) {
    // Null and an empty array both leave this list empty and are the same from here on. Whether
    // the dialog allowed several paths is not looked at here; the options go to file_dialog_answer
    // together with the list.
    std::vector<std::string> out;
    switch (json_kind(answer)) {
        case JsonKind::Null:
            return out;
        case JsonKind::String:
            out.push_back(json_string(answer));
            return out;
        case JsonKind::Array:
            for (auto e : json_elements(answer)) {
                if (json_kind(e) != JsonKind::String)
                    return Err{std::string("eine Liste von Pfaden erwartet")};
                out.push_back(json_string(e));
            }
            return out;
        default:
            return Err{std::string("null, ein Pfad oder eine Liste von Pfaden erwartet")};
    }
}

// The button a queued answer names: its key, or null for closing the dialog without a button.
Result<std::string, std::string> chosen_button(std::string_view answer,
                                               const sk::host::MessageDialogOptions& o) {
    if (json_kind(answer) == JsonKind::Null) return o.dismiss_key;
    if (json_kind(answer) == JsonKind::String) {
        std::string key = json_string(answer);
        // Only the key of a button this dialog has is accepted, compared exactly. The label the
        // user would see does not count.
        for (const auto& b : o.buttons)
            if (b.key == key) return key;
    }
    // Reached for an unknown key and for a value that is neither text nor null. Buttons with the
    // keys ok and cancel are listed as "ok, cancel", so the test sees what would have fitted.
    std::string keys;
    for (const auto& b : o.buttons) keys += (keys.empty() ? "" : ", ") + b.key;
    return Err{"eine der Schaltflächen " + keys + " oder null erwartet"};
}

}  // namespace

void BrowserShell::handle(sk::host::Call& call, sk::host::AppHandle& app) {
    std::string_view name = call.cmd;
    // Requires a name that starts with the prefix, which Bridge::ipc checks before it calls. Both
    // name and op are views into call.cmd, so that text must not change while they are in use.
    std::string_view op = name.substr(sk::host::kShellPrefix.size());
    // Comes before any look at the arguments, so an operation that is not granted is refused the
    // same way whatever was sent with it.
    if (!sk::host::shell_operation_granted(op, sk::host::granted_shell_operations())) {
        call.reply.reject_text(sk::host::refused_operation_text(name));
        return;
    }
    // Gives the answer itself and returns nothing, so "return bad_args(...)" both rejects the call
    // and leaves.
    auto bad_args = [&](std::string_view why) {
        call.reply.reject_text("Ungültige Argumente für \u201e" + call.cmd + "\u201c: " + std::string(why));
    };
    Members m;
    {
        // A byte payload has no arguments object and is turned into an error here, to share the
        // rejection below. The empty error texts are never shown.
        auto v = call.bytes_payload ? Result<std::string_view, std::string>(Err{std::string()})
                                    : json_check(call.args_json);
        auto members = v && json_kind(*v) == JsonKind::Object
                           ? json_members(*v)
                           : Result<Members, std::string>(Err{std::string()});
        if (!members) return bad_args("ein Objekt wird erwartet");
        m = std::move(members).value();
    }

    if (op == "window.set_title") {
        auto title = json_find(m, "title");
        if (!title || json_kind(*title) != JsonKind::String) return bad_args("title muss ein Text sein");
        // Each lock in these branches ends with its branch, so the reply at the end goes out
        // without mutex_ held.
        std::lock_guard lock(mutex_);
        title_ = json_string(*title);
    } else if (op == "window.set_theme") {
        auto theme = optional_text(m, "theme");
        // Missing and null are both allowed and reset the theme to null; a wrong kind and an
        // unknown name share one message.
        if (!theme || (*theme && **theme != "light" && **theme != "dark"))
            return bad_args("theme muss \u201elight\u201c, \u201edark\u201c oder null sein");
        std::lock_guard lock(mutex_);
        // Kept as finished JSON, quoted or the bare null, because state_json pastes it in as it
        // stands.
        theme_json_ = *theme ? json_quote_text(**theme) : std::string("null");
    } else if (op == "window.destroy") {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
    } else if (op == "window.listen_close" || op == "window.unlisten_close") {
        std::lock_guard lock(mutex_);
        // One flag serves both operations: true for listen, false for unlisten. It decides in
        // request_close whether the page is asked.
        close_listening_ = op == "window.listen_close";
    } else if (op == "dialog.message" || op == "dialog.open" || op == "dialog.save") {
        dialog(op, m, call);
        // dialog() has answered the call on each of its paths; going on to resolve_null below
        // would answer it twice.
        return;
    } else if (op == "app.version") {
        call.reply.resolve_json(json_quote_text(app.version()));
        return;
    } else {
        // Granted, but nothing a browser window could do.
        call.reply.reject_text(sk::host::refused_operation_text(name));
        return;
    }
    call.reply.resolve_null();
}

void BrowserShell::dialog(std::string_view op, const std::vector<JsonMember>& args, sk::host::Call& call) {
    // Exactly one of the two is filled, and the end of the method tells the dialog's kind by it.
    // The options are read before the queue is touched, so a call with bad arguments uses up no
    // answer and leaves no record.
    std::optional<sk::host::FileDialogOptions> file;
    std::optional<sk::host::MessageDialogOptions> message;
    if (op == "dialog.message") {
        auto o = read_message_options(args);
        if (!o) {
            call.reply.reject_text("Ungültige Argumente für \u201e" + call.cmd + "\u201c: " + o.error());
            return;
        }
        message = std::move(o).value();
    } else {
        auto o = read_file_options(args, op == "dialog.save");
        if (!o) {
            call.reply.reject_text("Ungültige Argumente für \u201e" + call.cmd + "\u201c: " + o.error());
            return;
        }
        file = std::move(o).value();
    }

    std::optional<DialogAnswer> answer;
    {
        std::lock_guard lock(mutex_);
        if (asked_.size() >= kKeepAsked) asked_.erase(asked_.begin());
        // Recorded even when no answer is ready, so the test can see in the state which dialog it
        // failed to prepare for.
        asked_.push_back({std::string(op), call.args_json});
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
    }
    // The faults below are the test's own (it prepared no or the wrong answer); they say so plainly.
    if (!answer) {
        call.reply.reject_text("Keine Antwort f\u00fcr den Dialog \u201e" + call.cmd + "\u201c vorbereitet");
        return;
    }
    // An empty op fits whichever dialog comes next. The answer has already left the queue, so a
    // mismatch uses it up and the next dialog gets the one behind it.
    if (!answer->op.empty() && answer->op != op) {
        call.reply.reject_text("Die vorbereitete Antwort gilt \u201eshell:" + answer->op +
                               "\u201c, gefragt wurde \u201e" + call.cmd + "\u201c");
        return;
    }
    auto unfit = [&](const std::string& why) {
        call.reply.reject_text("Die vorbereitete Antwort passt nicht zu \u201e" + call.cmd +
                               "\u201c: " + why);
    };
    if (message) {
        auto key = chosen_button(answer->answer_json, *message);
        if (!key) return unfit(key.error());
        call.reply.resolve_json(json_quote_text(*key));
    } else {
        auto chosen = chosen_paths(answer->answer_json);
        if (!chosen) return unfit(chosen.error());
        call.reply.resolve_json(sk::host::file_dialog_answer(*file, *chosen));
    }
}

// All or nothing: entries are gathered in a local list first, so a bad third entry leaves the
// queue as it was, without the first two.
Result<std::size_t, std::string> BrowserShell::queue_answers(std::string_view body_json) {
    auto v = json_check(body_json);
    if (!v) return Err{"invalid JSON: " + v.error()};
    if (json_kind(*v) != JsonKind::Object) return Err{std::string("expected {\"answers\": [...]}")};
    auto members = json_members(*v);
    if (!members) return Err{members.error()};
    auto list = json_find(*members, "answers");
    if (!list || json_kind(*list) != JsonKind::Array)
        return Err{std::string("expected {\"answers\": [...]}")};
    std::vector<DialogAnswer> add;
    for (auto e : json_elements(*list)) {
        if (json_kind(e) != JsonKind::Object)
            return Err{std::string("every answer is {\"op\"?: NAME, \"answer\": VALUE}")};
        auto m = json_members(e);
        if (!m) return Err{m.error()};
        auto answer = json_find(*m, "answer");
        if (!answer) return Err{std::string("an answer lacks \"answer\"")};
        DialogAnswer d;
        // Copied, because the answer stays queued after the request and its body are gone.
        d.answer_json = std::string(*answer);
        if (auto op = json_find(*m, "op")) {
            if (json_kind(*op) != JsonKind::String) return Err{std::string("\"op\" must be a text")};
            d.op = json_string(*op);
            // The name may come with or without the prefix; it is cut off because dialog()
            // compares the bare operation name.
            if (d.op.rfind(sk::host::kShellPrefix, 0) == 0) d.op.erase(0, sk::host::kShellPrefix.size());
            if (d.op != "dialog.open" && d.op != "dialog.save" && d.op != "dialog.message")
                return Err{"no such dialog: " + d.op};
        }
        add.push_back(std::move(d));
    }
    std::lock_guard lock(mutex_);
    // Checked under the same lock as the insertion, so two requests at once cannot together pass
    // the limit.
    if (answers_.size() + add.size() > kMaxQueued) return Err{std::string("too many queued answers")};
    for (auto& d : add) answers_.push_back(std::move(d));
    // The length of the whole queue, not the number just added: 3 new answers behind 2 waiting
    // ones give 5.
    return answers_.size();
}

// Without a listener the window is destroyed at once and the result is true. With one, a living
// window stays, the page gets the event and the result is false; the page then decides by calling
// window.destroy. With a listener and a window already destroyed, the result is true and no event
// is sent.
bool BrowserShell::request_close() {
    bool ask;
    {
        std::lock_guard lock(mutex_);
        ask = close_listening_ && !destroyed_;
        if (!close_listening_) destroyed_ = true;
    }
    // Sent after the lock is released, so mutex_ is not held during the call into the event log.
    if (ask) events_.append("shell:close-requested", "null");
    return !ask;
}

void BrowserShell::record_opened(std::string path) {
    std::lock_guard lock(mutex_);
    opened_.push_back(std::move(path));
}

std::string BrowserShell::state_json() const {
    // Held for the whole text, so the parts belong to one moment: a dialog listed as asked has
    // also taken its answer off the count, if there was one.
    std::lock_guard lock(mutex_);
    // A title that was never set reads null, which a test can tell from one set to an empty text.
    std::string out = "{\"title\":" + (title_ ? json_quote_text(*title_) : std::string("null"));
    out += ",\"theme\":" + theme_json_;
    out += std::string(",\"closeListening\":") + (close_listening_ ? "true" : "false");
    out += std::string(",\"destroyed\":") + (destroyed_ ? "true" : "false");
    out += ",\"queuedAnswers\":" + std::to_string(answers_.size());
    out += ",\"dialogs\":[";
    for (std::size_t i = 0; i < asked_.size(); ++i) {
        if (i) out += ',';
        // The arguments go in unquoted, as JSON. That holds because handle lets only a text that
        // parsed as an object reach dialog(), where it is recorded.
        out += "{\"op\":" + json_quote_text(asked_[i].op) + ",\"args\":" + asked_[i].args_json + "}";
    }
    out += "],\"opened\":[";
    for (std::size_t i = 0; i < opened_.size(); ++i) {
        if (i) out += ',';
        out += json_quote_text(opened_[i]);
    }
    out += "]}";
    return out;
}

}  // namespace sk::bridge
