#pragma once
// A plan named at start-up, read ahead on a thread of its own while the window and its page start,
// so that the page's first open of it finds the document ready. The read ahead changes nothing: it
// takes no lock, touches no state the user sees and shows none of its errors. Its document is only
// ever handed out for the same path and for exactly the bytes the file holds when it is opened;
// everything else reads the file as always.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "commands/plan_pictures.hpp"
#include "model/document/document.hpp"
#include "shell/command_line.hpp"

namespace sk::cmd {

struct ServiceState;

// Larger files are read when they are opened, as any other: the read ahead holds the file's bytes
// beside the document until it is taken.
inline constexpr std::size_t kPrefetchFileLimit = 256u * 1024u * 1024u;
// A read ahead that nothing takes gives its memory back after this long.
inline constexpr std::chrono::seconds kPrefetchKeep{60};

// A document read ahead, with its reply to the page written too when the writer took it, and its
// pictures apart from it for an open that asks for them so.
struct PreparedPlan {
    doc::Document document;
    std::optional<std::string> reply;
    std::optional<PicturesApart> apart;
};

class PlanPrefetch {
  public:
    // Starts the reading thread, which frees whatever is not taken itself; nothing for a path that
    // names no file or when no thread can be started.
    static std::shared_ptr<PlanPrefetch> start(std::string path);

    const std::string& path() const { return path_; }
    // Waits until the file's bytes are in (or could not be read); whether they are.
    bool wait_for_bytes();
    // Once: the document, when the file still holds exactly the bytes it was read from and it could
    // be read. Waits for the reading to end when it is still running on those bytes.
    std::optional<PreparedPlan> take();
    // Gives the read ahead up without waiting; its thread frees it.
    void drop();

    explicit PlanPrefetch(std::string path) : path_(std::move(path)) {}

  private:
    enum class Stage { Reading, BytesRead, Done };
    enum class Claim { None, Taking, Finished };
    void run();

    const std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Stage stage_ = Stage::Reading;
    Claim claim_ = Claim::None;
    bool have_bytes_ = false;
    bool handed_out_ = false;
    // Written by the thread before the stage passes Reading, then left alone until the claim is
    // finished: take() compares against it without the mutex.
    std::string bytes_;
    std::optional<PreparedPlan> document_;
};

// Starts reading ahead the plan that an "open" start-up action names (a project file is left
// alone); nothing for any other action.
std::shared_ptr<PlanPrefetch> prefetch_startup_plan(const host::StartupAction& action);
// Puts a read ahead into the state; an earlier one is given up.
void keep_plan_prefetch(ServiceState& svc, std::shared_ptr<PlanPrefetch> prefetch);
// Takes the read ahead out of the state, whatever the path: its document when it was made for this
// path and still matches the file (see PlanPrefetch::take), nothing otherwise.
std::optional<PreparedPlan> take_prefetched_plan(ServiceState& svc, const std::string& path);
// Another plan is opened or made: the read ahead is given up.
void drop_plan_prefetch(ServiceState& svc);

}  // namespace sk::cmd
