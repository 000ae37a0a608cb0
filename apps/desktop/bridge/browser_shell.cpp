#include "browser_shell.hpp"

#include "events.hpp"
#include "json_view.hpp"
#include "shell/host_config.hpp"
#include "shell/page_policy.hpp"

namespace sk::bridge {
namespace {

constexpr std::size_t kKeepAsked = 256;
constexpr std::size_t kMaxQueued = 4096;

const char* kind_name(JsonKind k) {
    switch (k) {
        case JsonKind::Null:
            return "null";
        case JsonKind::Bool:
            return "a boolean";
        case JsonKind::Number:
            return "a number";
        case JsonKind::String:
            return "a string";
        case JsonKind::Array:
            return "a sequence";
        case JsonKind::Object:
            return "a map";
    }
    return "a value";
}

std::string invalid_args(std::string_view key, std::string_view cmd, std::string_view why) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(cmd) +
           "`: " + std::string(why);
}

// The arguments object of a shell call; a byte payload or a non-object counts as no members.
struct Args {
    std::vector<JsonMember> members;
    bool bytes = false;
};

Result<Args, std::string> read_args(const sk::host::Call& call) {
    Args a;
    if (call.bytes_payload) {
        a.bytes = true;
        return a;
    }
    auto v = json_check(call.args_json);
    if (!v) return Err{"invalid args for command `" + call.cmd + "`: " + v.error()};
    if (json_kind(*v) != JsonKind::Object) return a;
    auto m = json_members(*v);
    if (!m) return Err{invalid_args("", call.cmd, m.error())};
    a.members = std::move(m).value();
    return a;
}

// A required text argument.
Result<std::string, std::string> text_arg(const Args& a, const sk::host::Call& call, std::string_view key) {
    if (a.bytes)
        return Err{invalid_args(key, call.cmd,
                                "command " + call.cmd + " expected a value for key " + std::string(key) +
                                    " but the IPC call used a bytes payload")};
    auto v = json_find(a.members, key);
    if (!v)
        return Err{
            invalid_args(key, call.cmd, "command " + call.cmd + " missing required key " + std::string(key))};
    if (json_kind(*v) != JsonKind::String)
        return Err{invalid_args(
            key, call.cmd, std::string("invalid type: ") + kind_name(json_kind(*v)) + ", expected a string")};
    return json_string(*v);
}

}  // namespace

void BrowserShell::handle(sk::host::Call& call, sk::host::AppHandle& app) {
    std::string_view name = call.cmd;
    std::string_view op = name.substr(sk::host::kShellPrefix.size());
    if (!sk::host::shell_operation_granted(op, sk::host::granted_shell_operations())) {
        call.reply.reject_text(sk::host::refused_operation_text(name));
        return;
    }
    auto args = read_args(call);
    if (!args) {
        call.reply.reject_text(args.error());
        return;
    }
    if (op == "window.set_title") {
        auto title = text_arg(*args, call, "title");
        if (!title) {
            call.reply.reject_text(title.error());
            return;
        }
        std::lock_guard lock(mutex_);
        title_ = std::move(title).value();
    } else if (op == "window.set_theme") {
        auto v = json_find(args->members, "theme");
        std::string theme = "null";
        if (v && json_kind(*v) != JsonKind::Null) {
            std::string t = json_kind(*v) == JsonKind::String ? json_string(*v) : std::string();
            if (t != "light" && t != "dark") {
                call.reply.reject_text(invalid_args(
                    "theme", call.cmd, "expected \"light\", \"dark\" or null, found " + std::string(*v)));
                return;
            }
            theme = json_quote_text(t);
        }
        std::lock_guard lock(mutex_);
        theme_json_ = theme;
    } else if (op == "window.destroy") {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
    } else if (op == "window.listen_close" || op == "window.unlisten_close") {
        std::lock_guard lock(mutex_);
        close_listening_ = op == "window.listen_close";
    } else if (op.substr(0, 7) == "dialog.") {
        dialog(op, call);
        return;
    } else if (op == "app.version") {
        call.reply.resolve_json(json_quote_text(app.version()));
        return;
    } else {
        // Granted but without a meaning in a browser.
        call.reply.reject_text(sk::host::refused_operation_text(name));
        return;
    }
    call.reply.resolve_null();
}

void BrowserShell::dialog(std::string_view op, sk::host::Call& call) {
    std::optional<DialogAnswer> answer;
    {
        std::lock_guard lock(mutex_);
        if (asked_.size() >= kKeepAsked) asked_.erase(asked_.begin());
        asked_.push_back({std::string(op), call.bytes_payload ? std::string("null") : call.args_json});
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
    }
    if (!answer) {
        call.reply.reject_text("Keine Antwort für den Dialog \u201e" + call.cmd + "\u201c vorbereitet");
        return;
    }
    if (!answer->op.empty() && answer->op != op) {
        call.reply.reject_text("Die vorbereitete Antwort gilt \u201eshell:" + answer->op +
                               "\u201c, gefragt wurde \u201e" + call.cmd + "\u201c");
        return;
    }
    call.reply.resolve_json(std::move(answer->answer_json));
}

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
        d.answer_json = std::string(*answer);
        if (auto op = json_find(*m, "op")) {
            if (json_kind(*op) != JsonKind::String) return Err{std::string("\"op\" must be a text")};
            d.op = json_string(*op);
            if (d.op.rfind(sk::host::kShellPrefix, 0) == 0) d.op.erase(0, sk::host::kShellPrefix.size());
            if (d.op != "dialog.open" && d.op != "dialog.save" && d.op != "dialog.message")
                return Err{"no such dialog: " + d.op};
        }
        add.push_back(std::move(d));
    }
    std::lock_guard lock(mutex_);
    if (answers_.size() + add.size() > kMaxQueued) return Err{std::string("too many queued answers")};
    for (auto& d : add) answers_.push_back(std::move(d));
    return answers_.size();
}

bool BrowserShell::request_close() {
    bool ask;
    {
        std::lock_guard lock(mutex_);
        ask = close_listening_ && !destroyed_;
        if (!close_listening_) destroyed_ = true;
    }
    if (ask) events_.append("shell:close-requested", "null");
    return !ask;
}

void BrowserShell::record_opened(std::string path) {
    std::lock_guard lock(mutex_);
    opened_.push_back(std::move(path));
}

std::string BrowserShell::state_json() const {
    std::lock_guard lock(mutex_);
    std::string out = "{\"title\":" + (title_ ? json_quote_text(*title_) : std::string("null"));
    out += ",\"theme\":" + theme_json_;
    out += std::string(",\"closeListening\":") + (close_listening_ ? "true" : "false");
    out += std::string(",\"destroyed\":") + (destroyed_ ? "true" : "false");
    out += ",\"queuedAnswers\":" + std::to_string(answers_.size());
    out += ",\"dialogs\":[";
    for (std::size_t i = 0; i < asked_.size(); ++i) {
        if (i) out += ',';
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
