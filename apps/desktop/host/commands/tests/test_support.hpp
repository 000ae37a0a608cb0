#pragma once
// Shared pieces of the command layer's tests: a temporary folder, an application handle that runs
// everything in place, and calling the real table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/command_table.hpp"
#include "commands/service_state.hpp"
#include "model/document/record_json.hpp"
#include "shell/call.hpp"

namespace sk::cmd {

// A text as the JSON string a reply holds it in.
inline std::string json_string(const std::string& s) { return doc::reply_json(s).value(); }

}  // namespace sk::cmd

namespace sk::cmd::test {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "sk-commands-XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

class FakeApp final : public host::AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    void spawn(std::function<void()> task) override { task(); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const fs::path&) override { return {}; }
};

// One program as a test sees it: its own state over a settings path, and the full table.
struct Program {
    explicit Program(const fs::path& settings_path,
                     host::StartupAction action = host::StartupAction::none()) {
        auto made = create_service_state(settings_path, std::move(action));
        svc = made.value();
        app.manage<ServiceState>(svc);
        add_core_commands(table);
    }

    // Calls a command; nullopt when the table does not handle the name.
    std::optional<host::Answer> call(const std::string& cmd, const std::string& args = "{}") {
        std::optional<host::Answer> got;
        host::Call c;
        c.cmd = cmd;
        c.args_json = args;
        c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, cmd);
        if (!table.invoke_handler(c, app)) return std::nullopt;
        return got;
    }
    // The JSON of a resolved call; a rejection fails the test.
    std::string ok(const std::string& cmd, const std::string& args = "{}") {
        auto a = call(cmd, args);
        if (!a) return "<not handled>";
        EXPECT_EQ(a->kind, host::Answer::Kind::Json) << cmd << " " << args << " -> " << a->json;
        return a->json;
    }
    // The rejection value of a call; a resolved call fails the test.
    std::string rejected(const std::string& cmd, const std::string& args = "{}") {
        auto a = call(cmd, args);
        if (!a) return "<not handled>";
        EXPECT_EQ(a->kind, host::Answer::Kind::Reject) << cmd << " " << args << " -> " << a->json;
        return a->json;
    }

    std::shared_ptr<ServiceState> svc;
    FakeApp app;
    CommandTable table;
};

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace sk::cmd::test
