/*
 * Brings a page call to its single answer. dispatch_command opens the call's work, offers the call
 * to the handler and rejects it when nobody takes it. Answers of all three kinds pass through
 * Reply::deliver, where the flag in the slot shared by a Reply's copies lets the first one through
 * to the sink.
 */
#include "shell/call.hpp"

#include <atomic>
#include <cstdio>

#include "model/json/writer.hpp"
#include "platform/paths.hpp"
#include "shell/diag.hpp"
#include "shell/host_config.hpp"

namespace sk::host {

struct Reply::Slot {
    AnswerSink sink;
    std::string cmd;
    std::atomic<bool> answered{false};

    // Runs when the last Reply copy is gone. A default Reply has no sink, so nothing is sent for
    // it.
    ~Slot() {
        if (!answered.exchange(true) && sink) {
            sink(Answer{Answer::Kind::Reject,
                        json_quote("Befehl \u201e" + cmd + "\u201c wurde ohne Antwort beendet"),
                        {}});
        }
    }
};

Reply::Reply() : slot_(std::make_shared<Slot>()) {}

Reply::Reply(AnswerSink sink, std::string cmd) : slot_(std::make_shared<Slot>()) {
    slot_->sink = std::move(sink);
    slot_->cmd = std::move(cmd);
}

bool Reply::deliver(Answer answer) const {
    // exchange sets the flag and reads its old value in one step, so of two threads answering at
    // once just one sees false and reaches the sink.
    if (slot_->answered.exchange(true)) {
        diag("second answer to \u201e" + slot_->cmd + "\u201c dropped");
        return false;
    }
    if (slot_->sink) slot_->sink(std::move(answer));
    return true;
}

bool Reply::resolve_json(std::string json) const {
    return deliver({Answer::Kind::Json, std::move(json), {}});
}
bool Reply::resolve_bytes(std::vector<uint8_t> bytes) const {
    return deliver({Answer::Kind::Bytes, {}, std::move(bytes)});
}
bool Reply::reject_json(std::string json) const {
    return deliver({Answer::Kind::Reject, std::move(json), {}});
}
bool Reply::reject_text(std::string_view text) const { return reject_json(json_quote(text)); }
bool Reply::answered() const { return slot_->answered.load(); }

std::string json_quote(std::string_view text) { return json::quoted(text); }

std::string not_found_text(std::string_view cmd) { return "Command " + std::string(cmd) + " not found"; }

void dispatch_command(Call& call, CommandHandler* handler, AppHandle& app) {
    if (!call.work && valid_work_id(call.work_id)) {
        // The progress callback keeps this bare pointer, so the AppHandle must outlive the work's
        // reports.
        AppHandle* a = &app;
        call.work = app.works().open(call.work_id, [a](std::string payload) {
            (void)a->emit(kProgressEvent, std::move(payload));  // a page gone meanwhile misses nothing
        });
    }
    // A handler that returns false must not have answered, or the rejection below would be dropped
    // as a second answer.
    if (handler && handler->invoke_handler(call, app)) return;
    call.reply.reject_text(not_found_text(call.cmd));
}

std::string_view AppHandle::version() const { return kVersion; }

Result<std::filesystem::path, std::string> AppHandle::app_data_dir() const {
    return platform::app_data_dir(kAppIdentifier);
}

Result<std::filesystem::path, std::string> AppHandle::resource_dir() const {
    return platform::resource_dir();
}

}  // namespace sk::host
