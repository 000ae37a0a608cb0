#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <set>

#include "platform/paths.hpp"
#include "shell/app_parts.hpp"
#include "shell/session_token.hpp"

namespace sk::host {
namespace {

class FakeApp : public AppHandle {
  public:
    Result<void, std::string> emit(std::string_view, std::string) override { return {}; }
    void spawn(std::function<void()> task) override { task(); }
    void run_on_main(std::function<void()> fn) override { fn(); }
    Result<void, std::string> open_path(const std::filesystem::path&) override { return {}; }
};

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
  public:
    void set(const char* name, const char* value) {
        const char* old = getenv(name);
        // The old value is copied before the change, because the pointer from getenv may stop
        // being valid once the variable is set. An unset variable is kept apart from an empty one,
        // so it is removed again rather than left empty.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        // A null value removes the variable for the test.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        // Goes backwards because one name may be set several times: for USERNAME, set first to
        // null and then to "bert", the oldest entry is applied last and brings back the value from
        // before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    // One entry per call to set, in call order, with duplicates kept.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(SessionToken, VersionFourUuidInLowerHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        auto t = new_session_token();
        ASSERT_TRUE(t.ok());
        ASSERT_EQ(t->size(), 32u);
        EXPECT_EQ(t->find_first_not_of("0123456789abcdef"), std::string::npos) << *t;
        // Position 12 is the version digit and position 16 carries the variant, whose two top bits
        // are 10, so it can only be 8, 9, a or b.
        EXPECT_EQ((*t)[12], '4') << *t;
        EXPECT_NE(std::string("89ab").find((*t)[16]), std::string::npos) << *t;
        seen.insert(*t);
    }
    EXPECT_EQ(seen.size(), 64u);
    std::array<uint8_t, 16> ones;
    // All ones and all zeros show which bits are forced: byte 6 turns from FF into 4F and from 00
    // into 40, byte 8 from FF into BF and from 00 into 80. The other bytes pass through unchanged.
    ones.fill(0xFF);
    EXPECT_EQ(format_uuid_v4_hex(ones), "ffffffffffff4fffbfffffffffffffff");
    EXPECT_EQ(format_uuid_v4_hex({}), "00000000000040008000000000000000");
}

TEST(Paths, ApplicationDataFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;  // null: cannot be resolved
    };
    // XDG_DATA_HOME counts only as an absolute path; unset, empty or relative, it gives way to
    // .local/share under HOME. HOME must be absolute too, or no folder can be resolved.
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/app.skarvell.desktop"},
        {nullptr, "/home/u", "/home/u/.local/share/app.skarvell.desktop"},
        {"", "/home/u", "/home/u/.local/share/app.skarvell.desktop"},
        {"relative/data", "/home/u", "/home/u/.local/share/app.skarvell.desktop"},
        {nullptr, nullptr, nullptr},
        {nullptr, "", nullptr},
        {"rel", "also-rel", nullptr},
    };
    for (const Case& c : cases) {
        // Created anew for each row, so one row's settings are undone before the next begins.
        EnvGuard env;
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        auto dir = platform::app_data_dir("app.skarvell.desktop");
        if (c.want) {
            ASSERT_TRUE(dir.ok()) << dir.error();
            EXPECT_EQ(dir->string(), c.want);
        } else {
            ASSERT_FALSE(dir.ok());
            EXPECT_NE(dir.error().find("Anwendungsdatenordner"), std::string::npos);
        }
    }
}

TEST(Paths, PrivateTempFolderAndNames) {
    auto dir = platform::make_private_temp_dir("skarvell-test-");
    ASSERT_TRUE(dir.ok()) << dir.error();
    struct stat st {};
    ASSERT_EQ(stat(dir->c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: full access for the owner and
    // none for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(dir->filename().string().rfind("skarvell-test-", 0), 0u);
    auto second = platform::make_private_temp_dir("skarvell-test-");
    ASSERT_TRUE(second.ok());
    // The same prefix must still give two different folders, even while the first exists.
    EXPECT_NE(*dir, *second);
    std::filesystem::remove(*dir);
    std::filesystem::remove(*second);

    EnvGuard env;
    env.set("USERNAME", nullptr);
    env.set("USER", "anna");
    EXPECT_EQ(platform::user_name(), "anna");
    // USER is still "anna" at this point, so the next check shows that USERNAME takes precedence.
    env.set("USERNAME", "bert");
    EXPECT_EQ(platform::user_name(), "bert");
    env.set("COMPUTERNAME", nullptr);
    env.set("HOSTNAME", "pc-7");
    EXPECT_EQ(platform::computer_name(), "pc-7");
    env.set("HOSTNAME", nullptr);
    EXPECT_FALSE(platform::computer_name().empty());  // from the system
    auto res = platform::resource_dir();
    ASSERT_TRUE(res.ok());
    EXPECT_TRUE(std::filesystem::is_directory(*res));
}

TEST(SetupHook, HandsTheResolvedInputsOn) {
    EnvGuard env;
    env.set("XDG_DATA_HOME", "/x/data");
    FakeApp app;
    SetupInputs seen;
    int runs = 0;
    // The callback moves the inputs out, so they can be examined after the hook has returned, and
    // counts its runs.
    auto r = setup_app(app, StartupAction::open("rel/Plan.skplan"), [&](AppHandle&, SetupInputs in) {
        seen = std::move(in);
        ++runs;
        return Result<void, std::string>{};
    });
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen.settings_path, "/x/data/app.skarvell.desktop/settings.json");
    EXPECT_EQ(seen.action, StartupAction::open("rel/Plan.skplan"));
    ASSERT_TRUE(seen.resource_converter.has_value());
    // The converter path is built from the resource folder; this check compares the path and does
    // not need the program to exist.
    EXPECT_EQ(*seen.resource_converter, *platform::resource_dir() / "libredwg" / "dwg2dxf");
    EXPECT_EQ(seen.session_token.size(), 32u);
    // Nothing was created on disk.
    EXPECT_FALSE(std::filesystem::exists("/x/data/app.skarvell.desktop"));
}

TEST(SetupHook, FailuresEndTheStart) {
    {
        // Each half has its own block, so the environment is restored before the second half sets
        // it up differently.
        EnvGuard env;
        env.set("XDG_DATA_HOME", nullptr);
        env.set("HOME", nullptr);
        FakeApp app;
        bool ran = false;
        auto r = setup_app(app, StartupAction::make_new(), [&](AppHandle&, SetupInputs) {
            ran = true;
            return Result<void, std::string>{};
        });
        EXPECT_FALSE(r.ok());
        // Without a data folder the hook must fail before it reaches the callback, so nothing
        // starts with an incomplete set of inputs.
        EXPECT_FALSE(ran);
    }
    {
        EnvGuard env;
        env.set("XDG_DATA_HOME", "/x/data");
        FakeApp app;
        auto r =
            setup_app(app, StartupAction::none(), [](AppHandle&, SetupInputs) -> Result<void, std::string> {
                // An error from the callback must come out of the hook with its text unchanged.
                return Err{std::string("Vorlagen konnten nicht geladen werden")};
            });
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Vorlagen konnten nicht geladen werden");
    }
}

}  // namespace
}  // namespace sk::host
