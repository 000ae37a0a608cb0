#pragma once
// How a call of the page reaches a command table and how it is answered. The shell turns every message
// of the page into a Call on the main thread; names beginning "shell:" are the shell's own operations,
// every other name is offered to the installed CommandHandler.
//
// Two transports deliver calls: the desktop window (script message handler with reply) and the
// loopback test bridge (POST /ipc). Both hand the table the same Call and the same AppHandle interface,
// so the table cannot tell them apart.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/result.hpp"
#include "shell/work.hpp"

namespace sk::host {

// What travels back to the page.
struct Answer {
    enum class Kind { Json, Bytes, Reject };
    Kind kind = Kind::Json;
    std::string json;            // Json: the result; Reject: the rejection value (a string or an object)
    std::vector<uint8_t> bytes;  // Bytes: the raw result, received by the page as an ArrayBuffer
};

// Delivers an answer to the page. A transport's sink may be called from any thread: it hands the
// answer to the thread that talks to the page.
using AnswerSink = std::function<void(Answer)>;

// The reply of one call. Copies share one answer slot: the first answer is delivered, later ones are
// dropped (and return false). When the last copy goes away unanswered, the call is rejected, so no
// promise of the page waits for ever. Safe to answer from any thread.
class Reply {
  public:
    Reply();  // answers go nowhere; for calls made up in tests
    Reply(AnswerSink sink, std::string cmd);

    bool resolve_json(std::string json) const;  // compact JSON text of the result
    bool resolve_null() const { return resolve_json("null"); }
    bool resolve_bytes(std::vector<uint8_t> bytes) const;
    bool reject_json(std::string json) const;       // e.g. a CommandError object
    bool reject_text(std::string_view text) const;  // a plain text, sent as a JSON string
    bool answered() const;

  private:
    struct Slot;
    std::shared_ptr<Slot> slot_;
    bool deliver(Answer answer) const;
};

struct Call {
    std::string cmd;
    std::string args_json = "{}";  // the arguments value as JSON text, as the page sent it
    bool bytes_payload = false;    // the page sent a byte buffer instead of an arguments object
    std::vector<uint8_t> bytes;    // that buffer
    Reply reply;
    std::string work_id;         // the id the page gave this call's work beside the call, or empty
    std::shared_ptr<Work> work;  // opened under work_id when the call is dispatched
};

// What command bodies get of the program: its version, the event channel to the page, worker tasks,
// opening files, the per-user folders and the shared state objects registered at start.
class AppHandle {
  public:
    virtual ~AppHandle() = default;

    // The program's version text.
    std::string_view version() const;

    // Sends an event to the page; the payload is JSON text and reaches the page's listeners parsed.
    // May be called from any thread. Fails when there is no page to deliver to; callers may ignore it.
    virtual Result<void, std::string> emit(std::string_view event, std::string payload_json) = 0;

    // Runs a task on one of the shell's worker threads. Tasks may answer their call's reply there.
    virtual void spawn(std::function<void()> task) = 0;

    // Runs a task of the user's files (saving, crash copies, opening) on workers of their own, so it
    // never waits behind long work given to spawn. Tasks queued when the program is told to end are
    // still run. A shell without such workers runs them as spawn does.
    virtual void spawn_file_task(std::function<void()> task) { spawn(std::move(task)); }

    // Runs a function on the main thread, after the current call has returned.
    virtual void run_on_main(std::function<void()> fn) = 0;

    // Opens a file with the default program of its type.
    virtual Result<void, std::string> open_path(const std::filesystem::path& path) = 0;

    // The per-user application data folder (not created here) and the program's resource folder.
    virtual Result<std::filesystem::path, std::string> app_data_dir() const;
    virtual Result<std::filesystem::path, std::string> resource_dir() const;

    // Shared state, registered once by type during the setup hook and handed to every command body
    // that asks for it. Registering a type twice keeps the first object.
    template <class T>
    void manage(std::shared_ptr<T> state) {
        std::lock_guard lock(state_mutex_);
        states_.try_emplace(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(state)));
    }
    // Null when no object of that type was registered.
    template <class T>
    std::shared_ptr<T> state() const {
        std::lock_guard lock(state_mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    // The works the page follows; dispatch_command opens one per call that names it, the page's
    // cancel request reaches it here.
    WorkRegistry& works() { return works_; }

  private:
    WorkRegistry works_;
    mutable std::mutex state_mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

// The command table plugs in here. invoke_handler runs on the main thread for every call whose name does not
// begin with "shell:". Return true when the name is one of the table's: the call then belongs to the
// table, which answers call.reply at once or moves the call into a task (app.spawn) and answers there.
// Return false to leave the call untouched; the shell then rejects it with not_found_text.
class CommandHandler {
  public:
    virtual ~CommandHandler() = default;
    virtual bool invoke_handler(Call& call, AppHandle& app) = 0;
};

// The JSON string of a text: the rejection form of a plain message.
std::string json_quote(std::string_view text);

// The text the shell rejects an unknown command name with: "Command {} not found".
std::string not_found_text(std::string_view cmd);

// Offers a call to the handler and rejects it when the handler does not know the name (or there is no
// handler); first opens the call's work when the page named one. Shared by every transport, so
// unknown names read the same everywhere.
void dispatch_command(Call& call, CommandHandler* handler, AppHandle& app);

}  // namespace sk::host
