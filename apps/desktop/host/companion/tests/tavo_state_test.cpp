#include "companion/tavo_state.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "companion/qr_svg.hpp"
#include "companion/tests/loopback.hpp"
#include "model/json/parse.hpp"

namespace sk::companion {
namespace {

constexpr const char* kToken = "00112233445566778899aabbccddeeff";

doc::TavoSession session(std::string title) {
    doc::TavoSession s;
    s.plan_id = "plan";
    s.title = std::move(title);
    s.pages = {doc::TavoPage{"p", "EG", "<svg/>", 210, 297}};
    return s;
}

std::string session_json(std::uint16_t port) {
    std::string r = test::exchange(
        port, std::string("GET /api/session HTTP/1.1\r\nX-Skarvell-Token: ") + kToken + "\r\n\r\n");
    return r.substr(r.find("\r\n\r\n") + 4);
}

TEST(TavoState, StartTwiceKeepsPortAndTokenAndReplacesTheSession) {
    TavoState state(kToken);
    state.preferred_port = 0;
    EXPECT_FALSE(tavo_status(state));
    auto first = tavo_start(state, session("Erster"), nullptr);
    ASSERT_TRUE(first) << first.error();
    std::regex url(R"(http://\d+\.\d+\.\d+\.\d+:(\d+)/#t=00112233445566778899aabbccddeeff)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first->url, m, url)) << first->url;
    EXPECT_EQ(m[1].str(), std::to_string(first->port));
    EXPECT_TRUE(first->qr_svg.starts_with("<svg"));
    EXPECT_NE(session_json(static_cast<std::uint16_t>(first->port)).find("\"title\":\"Erster\""),
              std::string::npos);

    auto second = tavo_start(state, session("Zweiter"), nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->port, first->port);
    EXPECT_NE(session_json(static_cast<std::uint16_t>(first->port)).find("\"title\":\"Zweiter\""),
              std::string::npos);
    auto status = tavo_status(state);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->port, first->port);

    tavo_set_findings(state, json::parse(R"([{"id":"x"}])").value());
    EXPECT_NE(session_json(static_cast<std::uint16_t>(first->port)).find(R"("findings":[{"id":"x"}])"),
              std::string::npos);

    tavo_stop(state);
    EXPECT_FALSE(tavo_status(state));
    tavo_stop(state);                         // off already: nothing happens
    tavo_set_findings(state, json::Value());  // dropped
    EXPECT_FALSE(tavo_status(state));
}

// A phone's page belongs to its address, port included: the server comes back where it was, within a
// run and in the next one (which remembers the port through the settings), and only a port that
// another program holds sends it on to the preferred one and then to any.
TEST(TavoState, ThePhoneServerComesBackOnItsLastPort) {
    test::StandInServer other;  // another program on the preferred port
    auto port_of = [](Result<TavoInfo, std::string>& r) {
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r ? r->port : std::uint16_t{0};
    };
    TavoState run(kToken);
    run.preferred_port = other.port();
    auto first = tavo_start(run, session("A"), nullptr);
    std::uint16_t home = port_of(first);
    EXPECT_NE(home, other.port());
    for (int i = 0; i < 3; ++i) {
        tavo_stop(run);
        auto again = tavo_start(run, session("A"), nullptr);
        EXPECT_EQ(port_of(again), home);
    }
    tavo_stop(run);

    TavoState next_run(kToken);
    next_run.preferred_port = other.port();
    auto remembered = tavo_start(next_run, session("A"), nullptr, home);
    EXPECT_EQ(port_of(remembered), home);

    // That port is held now (by next_run): a third run takes the preferred port when it is free.
    TavoState third_run(kToken);
    third_run.preferred_port = test::closed_port();
    auto preferred = tavo_start(third_run, session("A"), nullptr, home);
    EXPECT_EQ(port_of(preferred), third_run.preferred_port);
    tavo_stop(third_run);
    tavo_stop(next_run);
}

TEST(QrSvg, ModuleSizeQuietZoneAndColours) {
    EXPECT_EQ(qr_module_size(29), 6);  // a 37-unit symbol: 222 units square
    EXPECT_EQ(qr_module_size(21), 8);
    EXPECT_EQ(qr_module_size(177), 2);
    EXPECT_EQ(qr_module_size(500), 1);

    std::string svg = qr_svg("http://192.168.1.20:8765/#t=00112233445566778899aabbccddeeff");
    // 61 bytes at level M need version 4 (33 modules): (33 + 8) × 6 = 246 units.
    EXPECT_NE(svg.find("viewBox=\"0 0 246 246\""), std::string::npos) << svg.substr(0, 200);
    EXPECT_NE(svg.find("fill=\"#fff\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#000\""), std::string::npos);
    // The first dark module is the finder pattern's corner, 4 modules in.
    EXPECT_NE(svg.find("d=\"M24 24h42v6h-42z"), std::string::npos);
    EXPECT_EQ(qr_svg(std::string(8000, 'x')), "");  // too long for any version
}

}  // namespace
}  // namespace sk::companion
