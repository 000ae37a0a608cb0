// A save while four long DXF imports are in flight, against the same save with nothing else to do,
// both through the real command table on the shell's worker lanes. Prints the median of a few rounds
// of each and their ratio (goal: at most 1.5). For comparison, the same with file work on the one
// shared pool that imports use, as the shell had it before the file lane.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "commands/command_table.hpp"
#include "commands/import_commands.hpp"
#include "commands/service_state.hpp"
#include "model/document/draft_rules.hpp"
#include "model/document/record_json.hpp"
#include "shell/task_pool.hpp"
#include "templates/builtin.hpp"
#include "templates/new_plan.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The shell's lanes; `shared` puts file work on the pool of long work, as before the file lane.
class LanesApp final : public sk::host::AppHandle {
  public:
    explicit LanesApp(bool shared) : shared_(shared) {}
    sk::Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    void spawn(std::function<void()> task) override { general_.spawn(std::move(task)); }
    void spawn_file_task(std::function<void()> task) override {
        if (shared_)
            general_.spawn(std::move(task));
        else
            files_.spawn(std::move(task));
    }
    void run_on_main(std::function<void()> fn) override { fn(); }
    sk::Result<void, std::string> open_path(const fs::path&) override { return {}; }

  private:
    bool shared_;
    sk::host::TaskPool general_{4};
    sk::host::TaskPool files_{4, sk::host::AtShutdown::Finish};
};

// A floor plan drawing of about 20 MB: walls as lines and room outlines as long polylines.
void write_drawing(const fs::path& path) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> at(0, 80000);
    std::ofstream out(path);
    out << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 150000; ++i) {
        out << "0\nLINE\n8\nWAND" << i % 9 << "\n10\n"
            << at(rng) << "\n20\n"
            << at(rng) << "\n11\n"
            << at(rng) << "\n21\n"
            << at(rng) << "\n";
    }
    for (int i = 0; i < 6000; ++i) {
        out << "0\nLWPOLYLINE\n8\nRAUM\n90\n40\n70\n1\n";
        for (int k = 0; k < 40; ++k) out << "10\n" << at(rng) << "\n20\n" << at(rng) << "\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
}

// A plan as planners save it while they draw: the new-plan page with a 2 MB scanned picture.
std::string save_args(const fs::path& plan) {
    auto templates = sk::tpl::builtin_templates().value();
    sk::doc::Document d = sk::tpl::create_plan_from_draft(sk::doc::default_new_plan_draft(),
                                                          {templates, "2026-03-02T09:30:00Z", "0.11.0"})
                              .value();
    std::mt19937 rng(7);
    std::string bytes(2 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    d.assets["scan"] = sk::doc::Asset{"image/png", sk::base64_encode(bytes)};
    sk::doc::entity::Underlay u;
    u.id = "u1";
    u.asset_id = "scan";
    u.rect = {0, 0, 1000, 700};
    u.opacity = 1;
    d.pages.front().layers.front().entities.push_back(std::move(u));
    return "{\"path\":" + sk::doc::reply_json(plan.string()).value() +
           ",\"document\":" + sk::doc::reply_json(d).value() + "}";
}

struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0;
    std::string failure;
    sk::host::Reply reply(const char* cmd) {
        return sk::host::Reply(
            [this](sk::host::Answer a) {
                std::lock_guard lock(mutex);
                if (a.kind != sk::host::Answer::Kind::Json && failure.empty())
                    failure = a.json.substr(0, 300);
                ++answered;
                changed.notify_all();
            },
            cmd);
    }
    void wait(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return answered >= n; });
    }
};

struct Program {
    explicit Program(const fs::path& dir, bool shared) : app(shared) {
        svc = sk::cmd::create_service_state(dir / "data" / "settings.json", sk::host::StartupAction::none())
                  .value();
        app.manage<sk::cmd::ServiceState>(svc);
        sk::cmd::add_core_commands(table);
        sk::cmd::add_import_commands(table);
    }
    void call(const std::string& cmd, std::string args, sk::host::Reply reply) {
        sk::host::Call c;
        c.cmd = cmd;
        c.args_json = std::move(args);
        c.reply = std::move(reply);
        table.invoke_handler(c, app);
    }
    std::shared_ptr<sk::cmd::ServiceState> svc;
    LanesApp app;
    sk::cmd::CommandTable table;
};

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds from asking for a save to its answer, alone or with four imports asked for just before.
double time_save(Program& p, const std::string& save, const fs::path& drawing, int imports,
                 std::string& failure) {
    Waiter w;
    for (int i = 0; i < imports; ++i)
        p.call("import_dxf", "{\"path\":\"" + drawing.string() + "\"}", w.reply("import_dxf"));
    Waiter s;
    auto t = Clock::now();
    p.call("save_plan", save, s.reply("save_plan"));
    s.wait(1);
    double ms = ms_since(t);
    w.wait(imports);
    if (failure.empty()) failure = s.failure.empty() ? w.failure : s.failure;
    return ms;
}

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / "sk-bench-save-lanes";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path drawing = dir / "Werk.dxf";
    write_drawing(drawing);
    const std::string save = save_args(dir / "Halle.skplan");
    std::printf("drawing %.1f MB, plan with a 2 MB picture\n", fs::file_size(drawing) / 1e6);

    for (bool shared : {false, true}) {
        Program p(dir, shared);
        std::string failure;
        // One import alone, for the scale of the work the save competes with.
        Waiter w;
        auto t = Clock::now();
        p.call("import_dxf", "{\"path\":\"" + drawing.string() + "\"}", w.reply("import_dxf"));
        w.wait(1);
        const double import_ms = ms_since(t);
        std::vector<double> alone, busy;
        for (int round = 0; round < 5; ++round) {
            alone.push_back(time_save(p, save, drawing, 0, failure));
            busy.push_back(time_save(p, save, drawing, 4, failure));
        }
        if (!failure.empty()) {
            std::printf("failed: %s\n", failure.c_str());
            return 1;
        }
        const double a = median(alone), b = median(busy);
        std::printf(
            "%s: one import %.0f ms; save alone %.1f ms, with 4 imports in flight %.1f ms: ratio %.2f%s\n",
            shared ? "file work on the import pool (before)" : "file lane", import_ms, a, b, b / a,
            shared ? "" : " (goal <= 1.5)");
    }
    fs::remove_all(dir);
    return 0;
}
