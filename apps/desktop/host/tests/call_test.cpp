#include "shell/call.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "shell/task_pool.hpp"

namespace sk::host {
namespace {

struct Recorder {
    std::mutex m;
    std::vector<Answer> answers;
    AnswerSink sink() {
        return [this](Answer a) {
            std::lock_guard lock(m);
            answers.push_back(std::move(a));
        };
    }
};

class FakeApp : public AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    void spawn(std::function<void()> task) override { pool.spawn(std::move(task)); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const std::filesystem::path&) override { return {}; }
    TaskPool pool{2};
};

TEST(Reply, OnlyTheFirstAnswerIsDelivered) {
    Recorder rec;
    {
        Reply r(rec.sink(), "open_plan");
        Reply copy = r;
        EXPECT_TRUE(r.resolve_json("{\"a\":1}"));
        EXPECT_TRUE(copy.answered());
        EXPECT_FALSE(copy.reject_text("zu spät"));
        EXPECT_FALSE(r.resolve_bytes({1, 2}));
    }
    ASSERT_EQ(rec.answers.size(), 1u);
    EXPECT_EQ(rec.answers[0].kind, Answer::Kind::Json);
    EXPECT_EQ(rec.answers[0].json, "{\"a\":1}");
}

TEST(Reply, DroppedUnansweredRejectsOnce) {
    Recorder rec;
    {
        Reply r(rec.sink(), "import_dwg");
        Reply copy = r;
    }
    ASSERT_EQ(rec.answers.size(), 1u);
    EXPECT_EQ(rec.answers[0].kind, Answer::Kind::Reject);
    EXPECT_EQ(rec.answers[0].json,
              "\"Befehl \xE2\x80\x9Eimport_dwg\xE2\x80\x9C wurde ohne Antwort beendet\"");
}

TEST(Reply, RacingAnswersFromManyThreadsDeliverOne) {
    Recorder rec;
    {
        Reply r(rec.sink(), "check_update");
        std::vector<std::jthread> threads;
        std::atomic<int> won{0};
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([r, i, &won]() mutable {
                if (i % 2 ? r.resolve_null() : r.reject_text("x")) ++won;
            });
        }
        threads.clear();
        EXPECT_EQ(won.load(), 1);
    }
    EXPECT_EQ(rec.answers.size(), 1u);
}

TEST(Reply, TextRejectionsAreJsonStrings) {
    Recorder rec;
    Reply r(rec.sink(), "x");
    r.reject_text("a \"b\" \\ \n\x01 ä");
    ASSERT_EQ(rec.answers.size(), 1u);
    EXPECT_EQ(rec.answers[0].json, "\"a \\\"b\\\" \\\\ \\n\\u0001 ä\"");
}

struct Table : CommandHandler {
    bool invoke_handler(Call& call, AppHandle& app) override {
        if (call.cmd == "echo") return call.reply.resolve_json(call.args_json), true;
        if (call.cmd == "later") {
            app.spawn([reply = call.reply] { reply.resolve_json("\"done\""); });
            return true;
        }
        if (call.cmd == "forgotten") {
            app.spawn([reply = call.reply] {});  // a task that never answers
            return true;
        }
        return false;
    }
};

TEST(Dispatch, UnknownNamesAndTasksAreAnsweredExactlyOnce) {
    FakeApp app;
    Table table;
    struct Want {
        std::string cmd;
        Answer::Kind kind;
        std::string json;
    };
    const std::vector<Want> wants = {
        {"echo", Answer::Kind::Json, "{\"k\":1}"},
        {"Echo", Answer::Kind::Reject, "\"Command Echo not found\""},
        {"echo ", Answer::Kind::Reject, "\"Command echo  not found\""},
        {"later", Answer::Kind::Json, "\"done\""},
        {"forgotten", Answer::Kind::Reject,
         "\"Befehl \xE2\x80\x9E"
         "forgotten\xE2\x80\x9C wurde ohne Antwort beendet\""},
    };
    for (const Want& w : wants) {
        Recorder rec;
        {
            Call call{w.cmd, "{\"k\":1}", false, {}, Reply(rec.sink(), w.cmd)};
            dispatch_command(call, &table, app);
        }
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(rec.m);
                if (!rec.answers.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(rec.m);
        ASSERT_EQ(rec.answers.size(), 1u) << w.cmd;
        EXPECT_EQ(rec.answers[0].kind, w.kind) << w.cmd;
        EXPECT_EQ(rec.answers[0].json, w.json) << w.cmd;
    }
    Recorder rec;
    {
        Call call{"echo", "{}", false, {}, Reply(rec.sink(), "echo")};
        dispatch_command(call, nullptr, app);
    }
    ASSERT_EQ(rec.answers.size(), 1u);
    EXPECT_EQ(rec.answers[0].json, "\"Command echo not found\"");
}

TEST(AppHandleState, RegisteredByTypeFirstWins) {
    FakeApp app;
    struct Svc {
        int v;
    };
    EXPECT_EQ(app.state<Svc>(), nullptr);
    app.manage(std::make_shared<Svc>(Svc{1}));
    app.manage(std::make_shared<Svc>(Svc{2}));
    ASSERT_NE(app.state<Svc>(), nullptr);
    EXPECT_EQ(app.state<Svc>()->v, 1);
    EXPECT_EQ(app.state<Svc>(), app.state<Svc>());  // shared, never a copy
    EXPECT_EQ(app.version(), "0.11.0");
}

TEST(TaskPool, QueuedTasksAreReleasedAtShutdown) {
    Recorder rec;
    {
        TaskPool pool(1);
        std::atomic<bool> go{false};
        pool.spawn([&go] {
            while (!go) std::this_thread::yield();
        });
        pool.spawn([reply = Reply(rec.sink(), "walk_fetch")] { reply.resolve_null(); });
        go = true;
    }
    // The second task either ran or was dropped; either way its call was answered once.
    EXPECT_EQ(rec.answers.size(), 1u);
}

TEST(TaskPool, TheFileLaneFinishesItsQueueAtShutdown) {
    Recorder rec;
    std::atomic<int> ran{0};
    std::atomic<bool> go{false};
    {
        TaskPool pool(1, AtShutdown::Finish);
        pool.spawn([&go] {
            while (!go) std::this_thread::yield();
        });
        for (int i = 0; i < 5; ++i) {
            pool.spawn([&ran, reply = Reply(rec.sink(), "save_plan")] {
                ++ran;
                reply.resolve_null();
            });
        }
        EXPECT_EQ(pool.pending(), 6u);
        go = true;
    }
    EXPECT_EQ(ran.load(), 5);
    ASSERT_EQ(rec.answers.size(), 5u);
    for (const Answer& a : rec.answers) EXPECT_EQ(a.kind, Answer::Kind::Json);
}

}  // namespace
}  // namespace sk::host
