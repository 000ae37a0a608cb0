/*
 * Feeds argument lists to parse_bridge_args and checks both the options it yields and the lists it
 * refuses. Everything goes through one helper that builds the argc and argv pair, so the cases
 * hold only what follows the program name.
 */
#include "bridge/cli.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk::bridge {
namespace {

Result<BridgeOptions, std::string> parse(std::vector<const char*> args) {
    // The list is taken by value, so this insert leaves the caller's vector alone. The name fills
    // argv[0], and argc counts it.
    args.insert(args.begin(), "skarvell-bridge");
    return parse_bridge_args(static_cast<int>(args.size()), args.data());
}

TEST(BridgeArgs, TakesExactlyPortTokenAndDist) {
    auto ok = parse({"--port", "0", "--token", "0123456789abcdef", "--dist", "apps/desktop/dist"});
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(ok->port, 0);
    EXPECT_EQ(ok->token, "0123456789abcdef");
    EXPECT_EQ(ok->dist, "apps/desktop/dist");
    EXPECT_EQ(parse({"--dist", "d", "--port", "65535", "--token", "0123456789abcdef"})->port, 65535);

    // Each list breaks one rule. 65536 is one past the highest port accepted above, and the token
    // ending in a quote has 17 characters, so its length is not what refuses it.
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"--port", "0", "--token", "0123456789abcdef"},
        {"--port", "65536", "--token", "0123456789abcdef", "--dist", "d"},
        {"--port", "-1", "--token", "0123456789abcdef", "--dist", "d"},
        {"--port", "", "--token", "0123456789abcdef", "--dist", "d"},
        {"--port", "0", "--port", "1", "--token", "0123456789abcdef", "--dist", "d"},
        {"--port", "0", "--token", "short", "--dist", "d"},
        {"--port", "0", "--token", "0123456789abcdef\"", "--dist", "d"},
        {"--port", "0", "--token", "0123456789abcdef", "--dist"},
        {"--port", "0", "--token", "0123456789abcdef", "--dist", "d", "--verbose"},
    };
    for (const auto& b : bad) EXPECT_FALSE(parse(b).ok()) << b.size();
}

TEST(BridgeArgs, NeverEchoesTheToken) {
    // Seventeen characters, refused for the quote, so the error path runs with a recognisable
    // token in hand.
    auto r = parse({"--port", "0", "--token", "secret\"0123456789", "--dist", "d"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().find("secret"), std::string::npos);
}

}  // namespace
}  // namespace sk::bridge
