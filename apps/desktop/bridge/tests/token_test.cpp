/*
 * Checks token comparison, the rule for acceptable tokens and the random hex generator.
 */
#include "bridge/token.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sk::bridge {
namespace {

TEST(Token, ComparesWholeTokens) {
    const std::string t = "0123456789abcdef";
    EXPECT_TRUE(token_equal(t, t));
    EXPECT_FALSE(token_equal("0123456789abcdeF", t));
    EXPECT_FALSE(token_equal("0123456789abcde", t));
    EXPECT_FALSE(token_equal(t + "0", t));
    EXPECT_FALSE(token_equal("", t));
    // An empty expected token matches nothing, not even an empty one, so an unset token lets
    // nobody in.
    EXPECT_FALSE(token_equal("", ""));
}

TEST(Token, AcceptsOnlyHeaderAndScriptSafeCharacters) {
    EXPECT_TRUE(token_acceptable("abcDEF0123456789-._~"));
    EXPECT_FALSE(token_acceptable("short"));
    EXPECT_FALSE(token_acceptable("0123456789abcdef\""));
    EXPECT_FALSE(token_acceptable("0123456789abcdef "));
    // One past the upper limit of 256.
    EXPECT_FALSE(token_acceptable(std::string(257, 'a')));
    EXPECT_EQ(random_hex(16).size(), 32u);
    // Two draws of 128 random bits are equal with negligible chance.
    EXPECT_NE(random_hex(16), random_hex(16));
}

}  // namespace
}  // namespace sk::bridge
