/*
 * Checks the walk client in two ways: its address, link and body helpers directly on strings, and
 * its requests against a small HTTP server on loopback. That server gives the answer set with
 * reply() and records what it received, which seen() hands back in order. Failures carry a code
 * and a German message, and both are compared because callers can show or act on them. The last
 * test also covers an unreachable server, a failed TLS handshake and the settings read from the
 * environment.
 */
#include "companion/walk_client.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "companion/tests/loopback.hpp"
#include "model/json/parse.hpp"

namespace sk::companion {
namespace {

using test::StandInServer;

// Folds both outcomes into one string so that a single table can hold accepted and refused
// addresses.
std::string norm(std::string_view in) {
    auto r = normalize_server_address(in);
    return r ? *r : "error: " + r.error();
}

TEST(ServerAddress, Normalises) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  HTTPS://Walks.Example.COM:443/path/?q=1#x/ ", "https://walks.example.com"},
        {"walks.example.com:8080", "http://walks.example.com:8080"},
        {"walks.example.com:80/", "http://walks.example.com"},
        {"https://walks.example.com:8443", "https://walks.example.com:8443"},
        {"http://user:pw@Host.Local:3000/x", "http://host.local:3000"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"10.0.0.5", "http://10.0.0.5"},
        {"///", "error: Bitte die Adresse des Skarvell-Servers angeben."},
        {"   ", "error: Bitte die Adresse des Skarvell-Servers angeben."},
        {"ftp://files.example.com/", "error: „ftp://files.example.com“ ist keine gültige Server-Adresse."},
        {"https://:443", "error: „https://:443“ ist keine gültige Server-Adresse."},
        {"http://host:99999", "error: „http://host:99999“ ist keine gültige Server-Adresse."},
        {"http://ho st", "error: „http://ho st“ ist keine gültige Server-Adresse."},
    };
    // What remains is scheme, host and port: both names in lower case, with user, path, query and
    // fragment dropped. Without a scheme, http is assumed, and a port goes only if it is the
    // default of its scheme, so 443 disappears after https but 8443 stays. 99999 is above the
    // largest port, 65535. Error texts quote the input without its trailing slashes.
    for (const Case& c : cases) EXPECT_EQ(norm(c.in), c.out) << c.in;
}

TEST(WalkInfo, BuildsThePhoneAddressWithoutTrailingSlashes) {
    // Only the link is trimmed; server keeps the text it was given. The token follows the #, a
    // part of the address that browsers do not send to the server.
    WalkInfo w = walk_info("https://walks.example.com//", 42, "tok");
    EXPECT_EQ(w.server, "https://walks.example.com//");
    EXPECT_EQ(w.id, 42);
    EXPECT_EQ(w.url, "https://walks.example.com/tavo/#t=tok");
    EXPECT_TRUE(w.qr_svg.starts_with("<svg"));
}

TEST(PublishBody, MembersInOrderWithTheSessionUnchanged) {
    json::Value session = json::parse(R"({"planId":"p","pages":[],"title":"T"})").value();
    // Without an id the member is still written, as null. Keys come out sorted, inside the session
    // too: planId, pages, title turn into pages, planId, title.
    EXPECT_EQ(publish_body(session, std::nullopt, "PC-7"),
              R"({"computer":"PC-7","id":null,"session":{"pages":[],"planId":"p","title":"T"}})");
    EXPECT_EQ(publish_body(json::Value(), -3, ""), R"({"computer":"","id":-3,"session":null})");
}

class WalkClient : public ::testing::Test {
  protected:
    StandInServer server;
    // Built from server.address(), so it must stay declared after server. The extra slash means
    // the tests below pass only if addresses are normalised before use.
    WalkServerConfig config{server.address() + "/", "secret-credential"};
};

TEST_F(WalkClient, PublishSendsTheSessionAndReadsIdAndToken) {
    server.reply(200, R"({"id":17,"token":"walk-token","extra":true})");
    json::Value session = json::parse(R"({"planId":"p","title":"T","pages":[]})").value();
    auto info = walk_publish(config, session, std::nullopt);
    ASSERT_TRUE(info) << info.error().message;
    // The slash at the end of the configured address is gone here and in the link.
    EXPECT_EQ(info->server, server.address());
    EXPECT_EQ(info->id, 17);
    EXPECT_EQ(info->token, "walk-token");
    EXPECT_EQ(info->url, server.address() + "/tavo/#t=walk-token");
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/walks");
    EXPECT_EQ(seen[0].headers["authorization"], "Bearer secret-credential");
    EXPECT_EQ(seen[0].headers["content-type"], "application/json");
    // Compares with publish_body() for the same input; the exact text of that body is fixed by the
    // test further up.
    EXPECT_EQ(seen[0].body, publish_body(session, std::nullopt, computer_for_publish()));

    // Status 200 alone is not enough: the id must be a whole number, or the answer counts as an
    // error.
    server.reply(200, R"({"id":17.5,"token":"x"})");
    auto bad = walk_publish(config, session, 17);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, "walk");
    EXPECT_EQ(bad.error().message, "Unerwartete Antwort des Skarvell-Servers.");
    // The second request carries the id it was given. The comma in the pattern keeps a longer
    // number such as 175 from matching.
    EXPECT_NE(server.seen()[1].body.find("\"id\":17,"), std::string::npos);
}

TEST_F(WalkClient, FetchAndEndUseTheWalkPaths) {
    server.reply(200, R"({"since":5,"planId":"p","findings":[]})");
    auto got = walk_fetch(config, server.address(), 17, 4);
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_TRUE(got->is_object());
    EXPECT_EQ(got->find("since")->as_uint(), 5u);
    // An empty body with status 200 is a valid answer and becomes a null value, not a parse error.
    server.reply(200, "");
    auto empty = walk_fetch(config, server.address(), 17, 5);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->is_null());
    // Ending a walk depends on the status alone, so a body that is not JSON does no harm.
    server.reply(204, "not json", "text/plain");
    EXPECT_TRUE(walk_end(config, server.address(), 17));
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method + " " + seen[0].target, "GET /api/walks/17/uploads?since=4");
    EXPECT_EQ(seen[2].method + " " + seen[2].target, "DELETE /api/walks/17");
    EXPECT_EQ(seen[2].headers["authorization"], "Bearer secret-credential");
}

TEST_F(WalkClient, ErrorAnswers) {
    // The rows show how an error body is read. A code without a message is kept and gets the
    // general text with the status number; a message without a code is kept under "walk". If the
    // message is not a string, as in the 403 row, the code is dropped as well. A redirect is not
    // followed but reported as an error.
    struct Case {
        int status;
        std::string body;
        std::string code;
        std::string message;
    } cases[] = {
        {404, R"({"code":"unknown_walk","message":"Diese Begehung gibt es nicht mehr."})", "unknown_walk",
         "Diese Begehung gibt es nicht mehr."},
        {500, "<html>kaputt</html>", "walk", "Der Skarvell-Server meldet Fehler 500."},
        {403, R"({"code":"denied","message":7})", "walk", "Der Skarvell-Server meldet Fehler 403."},
        {410, R"({"code":"unknown_walk"})", "unknown_walk", "Der Skarvell-Server meldet Fehler 410."},
        {302, R"({"message":"Umgeleitet"})", "walk", "Umgeleitet"},
    };
    for (const Case& c : cases) {
        server.reply(c.status, c.body);
        auto r = walk_fetch(config, server.address(), 1, 0);
        ASSERT_FALSE(r) << c.body;
        EXPECT_EQ(r.error().code, c.code) << c.body;
        EXPECT_EQ(r.error().message, c.message) << c.body;
    }
}

TEST_F(WalkClient, TheCredentialGoesOnlyToTheConfiguredServer) {
    StandInServer elsewhere;
    // The address stored with the walk differs from the configured one, so the call has to fail
    // before anything is sent; the empty seen() list below proves that the credential never left.
    auto r = walk_fetch(config, elsewhere.address(), 1, 0);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, "walk");
    EXPECT_EQ(r.error().message, "Die Begehung liegt auf dem Skarvell-Server „" + elsewhere.address() +
                                     "“, eingerichtet ist aber „" + server.address() + "“.");
    EXPECT_FALSE(walk_end(config, elsewhere.address(), 1));
    EXPECT_TRUE(elsewhere.seen().empty());
    // With blanks and slashes removed nothing is left, which gives the message for a missing
    // address rather than the one for a different server.
    auto empty = walk_end(config, " / ", 1);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message, "Bitte die Adresse des Skarvell-Servers angeben.");
}

TEST(WalkRequest, UnreachableServerAndMissingConfiguration) {
    std::string address = "http://127.0.0.1:" + std::to_string(test::closed_port());
    // Nothing listens on this port, so the connection is refused. No HTTP status exists in that
    // case, and the message asks about the network instead.
    auto r = walk_request("GET", address + "/api/walks/1/uploads?since=0", std::nullopt, "c");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, "walk");
    EXPECT_EQ(r.error().message, "Der Skarvell-Server ist nicht erreichbar. Ist der PC im Firmennetz?");
    // Plain http on the other end of an https address is a failed TLS handshake, not an answer.
    StandInServer plain;
    plain.reply(200, "{}");
    auto tls =
        walk_request("GET", "https://127.0.0.1:" + std::to_string(plain.port()) + "/", std::nullopt, "c");
    ASSERT_FALSE(tls);
    EXPECT_EQ(tls.error().message, "Der Skarvell-Server ist nicht erreichbar. Ist der PC im Firmennetz?");

    ::unsetenv("SKARVELL_SERVER");
    ::setenv("SKARVELL_SERVER_TOKEN", "x", 1);
    // The token is set but the server is not, and that alone must fail. These variables belong to
    // the whole process, so the test removes both when it is done.
    auto none = walk_config_from_environment();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, "walk");
    ::setenv("SKARVELL_SERVER", "walks.example.com", 1);
    ::setenv("SKARVELL_SERVER_TOKEN", "  ", 1);
    // A token made only of blanks counts as missing.
    auto no_credential = walk_config_from_environment();
    ASSERT_FALSE(no_credential);
    EXPECT_EQ(no_credential.error().message.find("x"), std::string::npos);
    ::setenv("SKARVELL_SERVER_TOKEN", "cred", 1);
    auto ok = walk_config_from_environment();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->credential, "cred");
    ::unsetenv("SKARVELL_SERVER");
    ::unsetenv("SKARVELL_SERVER_TOKEN");
}

}  // namespace
}  // namespace sk::companion
