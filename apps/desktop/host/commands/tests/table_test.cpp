/*
 * Checks how the command table finds a command, reads its arguments and reports failure, and how
 * command errors turn into JSON. Most calls go through Program; two tests build the host::Call by
 * hand, one for a bytes payload and one for an application without state. An unknown name is left
 * unhandled, while a known name with bad arguments is handled and answered with a rejection, so
 * the two outcomes are tested differently.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;

using test::Program;
using test::TempDir;

TEST(CommandTable, MatchesNamesByteForByte) {
    TempDir dir;
    Program p(dir / "settings.json");
    // An empty optional means that the table did not take the name. A capital letter or a trailing
    // blank is enough for that, while the exact name below is handled.
    EXPECT_FALSE(p.call("Lock_plan"));
    EXPECT_FALSE(p.call("unlock_plan "));
    EXPECT_FALSE(p.call("shell:close"));
    EXPECT_TRUE(p.call("unlock_plan"));
}

TEST(CommandTable, RejectsArgumentsBeforeTheBodyRuns) {
    TempDir dir;
    Program p(dir / "settings.json");
    // Two kinds of failure are told apart. Null, a number or an array under path is a present
    // value of the wrong type; an empty object, an empty array or the key Path in another case
    // counts as a missing key.
    struct Case {
        const char* cmd;
        const char* args;
        const char* text;
    } cases[] = {
        {"lock_plan", "{}",
         "invalid args `path` for command `lock_plan`: command lock_plan missing required key path"},
        {"lock_plan", R"({"path":null})",
         "invalid args `path` for command `lock_plan`: invalid type: null, expected a string"},
        {"lock_holder", R"({"path":12})",
         "invalid args `path` for command `lock_holder`: invalid type: integer `12`, expected a string"},
        {"lock_holder", R"({"path":["a"]})",
         "invalid args `path` for command `lock_holder`: invalid type: sequence, expected a string"},
        {"lock_holder", R"({"Path":"a"})",
         "invalid args `path` for command `lock_holder`: command lock_holder missing required key path"},
        {"lock_holder", "[]",
         "invalid args `path` for command `lock_holder`: command lock_holder missing required key path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.rejected(c.cmd, c.args), json_string(c.text)) << c.cmd << " " << c.args;
    }
    // Two of the rejected calls were lock_plan, and neither may have left a lock behind.
    EXPECT_FALSE(p.svc->held_plan_lock);
    // Extra keys are ignored; a command without arguments ignores the object.
    EXPECT_EQ(p.ok("lock_holder", R"({"path":"/nirgends/x","extra":{"a":[1]}})"), "null");
    // With no lock held, unlocking still succeeds with null.
    EXPECT_EQ(p.ok("unlock_plan", R"({"whatever":1})"), "null");
}

TEST(CommandTable, ABytesPayloadHasNoKeys) {
    TempDir dir;
    Program p(dir / "settings.json");
    host::Call c;
    c.cmd = "lock_holder";
    // Program::call sends JSON text only, so this flag needs a call built by hand. The reply
    // callback fills got before invoke_handler returns, which is why it can be checked right
    // after.
    c.bytes_payload = true;
    std::optional<host::Answer> got;
    c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, c.cmd);
    ASSERT_TRUE(p.table.invoke_handler(c, p.app));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->json,
              json_string("invalid args `path` for command `lock_holder`: command lock_holder expected a "
                          "value for key path but the IPC call used a bytes payload"));
}

TEST(CommandTable, WithoutRegisteredStateTheCallIsRejectedByName) {
    // Unlike Program, this setup never hands a ServiceState to the application. The name is still
    // handled, so the caller gets an answer, and the text must mention both the command and svc.
    CommandTable table;
    add_core_commands(table);
    test::FakeApp app;
    host::Call c;
    c.cmd = "recent_files";
    std::optional<host::Answer> got;
    c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, c.cmd);
    ASSERT_TRUE(table.invoke_handler(c, app));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, host::Answer::Kind::Reject);
    EXPECT_NE(got->json.find("recent_files"), std::string::npos);
    EXPECT_NE(got->json.find("svc"), std::string::npos);
}

TEST(CommandErrors, IssuesAreWrittenOnlyWhenThereAreAny) {
    // Without issues the key is left out altogether, rather than written as an empty array.
    EXPECT_EQ(serialize_command_error(command_error("io", "Keine gültige Skarvell-Datei: x")),
              R"({"code":"io","message":"Keine gültige Skarvell-Datei: x"})");
    // The issues come last, after the message.
    CommandError invalid = command_error("invalid", "Eingaben ungültig");
    invalid.issues = {{"scale.ratio", "Maßstab"}, {"sheet.margins", "R"}};
    EXPECT_EQ(serialize_command_error(invalid),
              R"({"code":"invalid","message":"Eingaben ungültig","issues":[{"field":"scale.ratio",)"
              R"("message":"Maßstab"},{"field":"sheet.margins","message":"R"}]})");
    // The system error number is appended to the text: code 13 yields the suffix "(os error 13)".
    EXPECT_EQ(io_command_error(IoError{13, false, "Zugriff verweigert (/x)"}).message,
              "Zugriff verweigert (/x) (os error 13)");
}

}  // namespace
}  // namespace sk::cmd
