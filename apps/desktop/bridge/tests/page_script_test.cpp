/*
 * Checks how the bridge prepares its page: where inject_script puts the nonced script, what
 * page_script writes into it, and how the page's security policy differs from the desktop host's.
 */
#include "bridge/page_script.hpp"

#include <gtest/gtest.h>

#include "shell/host_config.hpp"

namespace sk::bridge {
namespace {

TEST(InjectScript, GoesBeforeEveryOtherScript) {
    // The script goes right after the opening head tag, in either letter case and with attributes,
    // but header must not pass for head. A script that comes before the head moves the insertion
    // in front of it, and a page with neither gets it at the very start.
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<html><head><script src=a></script></head></html>",
         "<html><head><script nonce=\"n\">S</script><script src=a></script></head></html>"},
        {"<HTML><HEAD lang=de><title>x</title></HEAD></HTML>",
         "<HTML><HEAD lang=de><script nonce=\"n\">S</script><title>x</title></HEAD></HTML>"},
        {"<header></header><script>x</script>",
         "<header></header><script nonce=\"n\">S</script><script>x</script>"},
        {"<script>a</script><head></head>", "<script nonce=\"n\">S</script><script>a</script><head></head>"},
        {"plain", "<script nonce=\"n\">S</script>plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(inject_script(c.html, "S", "n"), c.expected) << c.html;
}

TEST(PageScript, CarriesTokenAndEventStartAsLiterals) {
    std::string s = page_script("tok-en_0123456789", 42);
    EXPECT_NE(s.find("const token = \"tok-en_0123456789\";"), std::string::npos);
    EXPECT_NE(s.find("let after = 42;"), std::string::npos);
    EXPECT_NE(s.find("value: Object.freeze({ invoke, listen, __emit: emit }),"), std::string::npos);
    // An HTML parser ends a script element at this text, even inside a string literal.
    EXPECT_EQ(s.find("</script"), std::string::npos);
    EXPECT_EQ(s.find('@'), std::string::npos);
}

TEST(PagePolicy, IsTheDesktopPolicyPlusTheNoncedScript) {
    std::string p = page_security_policy("abc");
    std::string desktop = sk::host::content_security_policy();
    auto at = p.find(" 'nonce-abc'");
    ASSERT_NE(at, std::string::npos);
    // The nonce part is 12 characters with its leading space. Cutting it out once must leave the
    // desktop policy exactly, so any other difference fails here.
    EXPECT_EQ(p.substr(0, at) + p.substr(at + 12), desktop);
    EXPECT_NE(p.find("script-src 'self' 'nonce-abc';"), std::string::npos);
}

}  // namespace
}  // namespace sk::bridge
