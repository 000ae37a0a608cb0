/*
 * Feeds argument lists to parse_command_line and compares each outcome with a table row holding
 * either a start action or a German error text. The rows also fix the order in which problems are
 * reported, because several lists contain more than one. A second test pins the wording of the
 * error line and the names of the action kinds.
 */
#include "shell/command_line.hpp"

#include <gtest/gtest.h>

namespace sk::host {
namespace {

struct Case {
    std::vector<std::string> args;
    // Either an action or an error text.
    StartupAction action;
    // Selects the branch in the loop below: empty means the parse must succeed and yield the
    // action; otherwise the action is ignored.
    std::string error;
};

TEST(CommandLine, TableOfArguments) {
    using A = StartupAction;
    const std::string unknown = "Unbekannte Option: ";
    const std::string missing = "--open erwartet einen Dateipfad";
    const std::string twice = "Nur eine Startaktion erlaubt";
    // Arguments are judged from left to right and the first problem wins: "a b --bogus" stops at
    // "b" with the second-action error, while "-n --bogus" names the unknown option. An option
    // that takes a path consumes the next argument whatever it looks like, so "--open -n" opens a
    // file called "-n".
    const std::vector<Case> cases = {
        {{}, A::none(), ""},
        {{"-n"}, A::make_new(), ""},
        {{"--new"}, A::make_new(), ""},
        {{"--last-session"}, A::last_session(), ""},
        {{"plan.skplan"}, A::open("plan.skplan"), ""},
        {{"-o", "plan.skplan"}, A::open("plan.skplan"), ""},
        {{"--open", "plan.skplan"}, A::open("plan.skplan"), ""},
        {{"../rel/Plan 1.skplan"}, A::open("../rel/Plan 1.skplan"), ""},
        {{"projekt.skproj"}, A::open("projekt.skproj"), ""},
        {{"--open"}, {}, missing},
        {{"-o"}, {}, missing},
        {{"--open", "-n"}, A::open("-n"), ""},
        {{"--open", ""}, A::open(""), ""},
        {{"/n"}, A::open("/n"), ""},
        {{""}, A::open(""), ""},
        {{"-N"}, {}, unknown + "-N"},
        {{"--NEW"}, {}, unknown + "--NEW"},
        {{"--Open"}, {}, unknown + "--Open"},
        {{"-"}, {}, unknown + "-"},
        {{"--open=plan.skplan"}, {}, unknown + "--open=plan.skplan"},
        {{"a.skplan", "b.skplan"}, {}, twice},
        {{"-n", "-n"}, {}, twice},
        {{"-n", "a.skplan"}, {}, twice},
        {{"--last-session", "--new"}, {}, twice},
        {{"-n", "-o"}, {}, missing},
        {{"-n", "--bogus"}, {}, unknown + "--bogus"},
        {{"--bogus", "-n"}, {}, unknown + "--bogus"},
        {{"--bogus", "--other"}, {}, unknown + "--bogus"},
        {{"a", "b", "--bogus"}, {}, twice},
        // A path that is not UTF-8 could not reach the page as text: reported like an unknown option.
        {{"pl\xff"
          "an"},
         {},
         unknown + "pl\xEF\xBF\xBD"
                   "an"},
    };
    for (const Case& c : cases) {
        // The brackets keep empty arguments and embedded spaces visible in a failure message.
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        auto r = parse_command_line(c.args);
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << shown << ": " << r.error();
            EXPECT_EQ(*r, c.action) << shown;
        } else {
            ASSERT_FALSE(r.ok()) << shown;
            EXPECT_EQ(r.error(), c.error) << shown;
        }
    }
}

TEST(CommandLine, ErrorLineAndKindNames) {
    // The prefix in brackets is added by the test on both sides; the function supplies the text
    // after it, including the UTF-8 en dash.
    EXPECT_EQ("[skarvell] " + command_line_error_line("--open erwartet einen Dateipfad"),
              "[skarvell] --open erwartet einen Dateipfad \xE2\x80\x93 starte mit Startseite");
    EXPECT_EQ(startup_kind_name(StartupAction::Kind::None), "none");
    EXPECT_EQ(startup_kind_name(StartupAction::Kind::New), "new");
    EXPECT_EQ(startup_kind_name(StartupAction::Kind::Open), "open");
    EXPECT_EQ(startup_kind_name(StartupAction::Kind::LastSession), "lastSession");
}

}  // namespace
}  // namespace sk::host
