/*
 * Follows long-running work from the id a page gives it, through its progress reports, to its
 * cancellation. A registry finds open work by id without owning it and remembers cancels that
 * arrive before the work is opened. Dispatching a command ties these together: it opens the work
 * named by the call, lets the handler report through it and emits each report as an event of the
 * application.
 */
#include "shell/work.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "shell/call.hpp"

namespace sk::host {
namespace {

TEST(WorkId, OnlyShortPlainIdsAreTaken) {
    struct Case {
        std::string id;
        bool ok;
    };
    // The limit is 64 characters from letters, digits, "-" and "_". Quotes and line breaks are
    // refused, as is "ä", which lies outside ASCII.
    for (const Case& c : std::vector<Case>{{"w1k2-3", true},
                                           {"A_z-09", true},
                                           {std::string(64, 'a'), true},
                                           {std::string(65, 'a'), false},
                                           {"", false},
                                           {"w 1", false},
                                           {"w\"1", false},
                                           {"w\n1", false},
                                           {"ä", false}}) {
        EXPECT_EQ(valid_work_id(c.id), c.ok) << c.id;
    }
}

TEST(Work, ReportsEachStageAndItsEndButThinsTheStepsBetween) {
    std::vector<std::string> sent;
    Work w("w1", [&](std::string payload) { sent.push_back(std::move(payload)); });
    w.report("read", 0, 100);
    for (int i = 1; i < 99; ++i) w.report("read", i, 100);  // within the gap: dropped
    // Sent although it falls within the gap, because done has reached total; the page would
    // otherwise stay at an earlier count.
    w.report("read", 100, 100);
    // A new stage is announced at once, even with a total of 0.
    w.report("convert", 0, 0);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], R"({"work":"w1","stage":"read","done":0,"total":100})");
    EXPECT_EQ(sent[1], R"({"work":"w1","stage":"read","done":100,"total":100})");
    EXPECT_EQ(sent[2], R"({"work":"w1","stage":"convert","done":0,"total":0})");
    // Once the gap has passed, an ordinary step in the same stage goes out again.
    std::this_thread::sleep_for(Work::kReportGap);
    w.report("convert", 5, 0);
    EXPECT_EQ(sent.size(), 4u);
}

TEST(WorkRegistry, ACancelReachesTheWorkUnderWayAndOneThatComesLater) {
    WorkRegistry works;
    auto a = works.open("a", nullptr);
    // Taken before the cancel, yet it must notice it: the progress object looks at the work's
    // current state, not at a copy from its creation.
    Progress pa = a->progress();
    EXPECT_FALSE(pa.stopped());
    EXPECT_TRUE(works.cancel("a"));
    EXPECT_TRUE(a->cancelled());
    EXPECT_TRUE(pa.stopped());
    EXPECT_TRUE(a->stop_token().stop_requested());

    // The cancel overtook its call: the work starts cancelled, once.
    EXPECT_FALSE(works.cancel("b"));
    // Opening the work uses up the remembered cancel, so the next work with the same id starts
    // normally.
    EXPECT_TRUE(works.open("b", nullptr)->cancelled());
    EXPECT_FALSE(works.open("b", nullptr)->cancelled());

    // A work that has ended is not kept alive by the registry.
    std::weak_ptr<Work> gone = works.open("c", nullptr);
    // The shared pointer returned by open was a temporary, so the work ended with the statement
    // above; a strong reference in the registry would keep it alive.
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(works.cancel("unknown"));
}

TEST(WorkRegistry, KeepsOnlyTheLatestEarlyCancels) {
    WorkRegistry works;
    // Runs one time more than the number of cancels kept, so the oldest, "x0", is pushed out while
    // "x1" is still remembered.
    for (std::size_t i = 0; i <= WorkRegistry::kKeptCancels; ++i) works.cancel("x" + std::to_string(i));
    EXPECT_FALSE(works.open("x0", nullptr)->cancelled());
    EXPECT_TRUE(works.open("x1", nullptr)->cancelled());
}

// Records emitted events in order and runs tasks immediately, so the test can look at the results
// right after dispatching.
class EmittingApp : public AppHandle {
  public:
    Result<void, std::string> emit(std::string_view event, std::string payload) override {
        events.emplace_back(std::string(event), std::move(payload));
        return {};
    }
    void spawn(std::function<void()> task) override { task(); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const std::filesystem::path&) override { return {}; }
    std::vector<std::pair<std::string, std::string>> events;
};

class Reporting final : public CommandHandler {
  public:
    bool invoke_handler(Call& call, AppHandle&) override {
        // Overwritten on each call, so it describes the latest call only.
        seen_work = call.work != nullptr;
        if (call.work) call.work->report("pages", 1, 2);
        call.reply.resolve_null();
        return true;
    }
    bool seen_work = false;
};

TEST(Dispatch, OpensTheWorkTheCallNamesAndSendsItsReportsAsTheProgressEvent) {
    EmittingApp app;
    Reporting handler;
    // Neither an empty id nor one with a space gives the call a work, so the handler must cope
    // with a null pointer.
    for (std::string id : {"", "bad id"}) {
        Call call;
        call.cmd = "export_pdf";
        call.work_id = id;
        dispatch_command(call, &handler, app);
        EXPECT_FALSE(handler.seen_work) << id;
    }
    Call call;
    call.cmd = "export_pdf";
    call.work_id = "w7";
    dispatch_command(call, &handler, app);
    EXPECT_TRUE(handler.seen_work);
    ASSERT_EQ(app.events.size(), 1u);
    EXPECT_EQ(app.events[0].first, kProgressEvent);
    EXPECT_EQ(app.events[0].second, R"({"work":"w7","stage":"pages","done":1,"total":2})");
    // The page's cancel finds it through the application.
    EXPECT_TRUE(app.works().cancel("w7"));
    EXPECT_TRUE(call.work->cancelled());
}

}  // namespace
}  // namespace sk::host
