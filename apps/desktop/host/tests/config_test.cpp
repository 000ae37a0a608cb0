/*
 * Pins the values the desktop host is built with and the rules that limit what its page may do.
 * One group checks the configuration, the content security policy and version parsing; another
 * checks which shell operations are granted, where navigation may go and how app addresses map to
 * asset paths. The last part reads a minisign public key from a fixture file and checks which
 * encoded forms of it are accepted as the update key.
 */
#include <gtest/gtest.h>

#include "shell/host_config.hpp"
#include "shell/page_policy.hpp"

namespace sk::host {
namespace {

TEST(HostConfiguration, FixedValues) {
    // An empty asset set is enough to build a configuration, so none of the values below depend on
    // embedded files.
    auto c = build_host_configuration(EmbeddedAssetSet{});
    ASSERT_TRUE(c.ok()) << c.error();
    EXPECT_EQ(c->product_name, "Skarvell");
    EXPECT_EQ(c->version, "0.11.0");
    EXPECT_EQ(c->identifier, "app.skarvell.desktop");
    EXPECT_EQ(c->package.description, "Skarvell \xE2\x80\x93 Flucht- und Rettungspl\xC3\xA4ne erstellen");
    // The length counts bytes, not characters: the text has 46 characters, but the en dash takes
    // three bytes and the "ä" two, which gives 49. A changed source encoding would show up here.
    EXPECT_EQ(c->package.description.size(), 49u);
    EXPECT_EQ(c->package.version.major, 0);
    EXPECT_EQ(c->package.version.minor, 11);
    EXPECT_EQ(c->package.version.patch, 0);
    // Has to stop the test on failure, since main_window() is used right afterwards.
    ASSERT_EQ(c->windows.size(), 1u);
    const WindowConfig& w = c->main_window();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Skarvell");
    EXPECT_EQ(w.width, 1400);
    EXPECT_EQ(w.height, 900);
    EXPECT_EQ(w.min_width, 1000);
    EXPECT_EQ(w.min_height, 650);
    EXPECT_TRUE(w.center);
    EXPECT_FALSE(w.theme.has_value());
    EXPECT_TRUE(c->updater.insecure_transport_allowed);
    EXPECT_TRUE(c->updater.endpoints.empty());
    EXPECT_EQ(c->updater.windows_install_mode, "passive");
}

TEST(HostConfiguration, ContentSecurityPolicy) {
    std::string csp = content_security_policy();
    // Together with the IPC origin checked below, this prefix covers the whole policy, so an added
    // directive or source fails the test.
    const std::string head =
        "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
        "script-src 'self'; worker-src 'self' blob:; connect-src 'self' ipc: ";
    ASSERT_EQ(csp.substr(0, head.size()), head);
    EXPECT_EQ(csp.substr(head.size()), kIpcOrigin);
    // Nothing may loosen script loading: no inline, no eval, no other source.
    EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);
    // The semicolon belongs to the search text: it proves that 'self' is the last source of the
    // directive. Comparing the position with the one in the expected head shows that the match is
    // that same directive.
    EXPECT_EQ(csp.find("script-src 'self';"), head.find("script-src"));
}

TEST(SemVer, ParsesAndRefuses) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The refused forms include a leading zero in a number, a missing patch number and a hyphen
    // with no pre-release text after it.
    for (Case c : {Case{"0.11.0", true}, Case{"1.2.3-beta.1+build", true}, Case{"01.2.3", false},
                   Case{"1.2", false}, Case{"1.2.3-", false}, Case{"a.b.c", false}, Case{"", false}}) {
        EXPECT_EQ(parse_semver(c.text).ok(), c.ok) << c.text;
    }
}

TEST(PagePolicy, GrantHoldsOnlyTheOperationsTheUserInterfaceUses) {
    const auto& grant = granted_shell_operations();
    for (const char* op :
         {"window.set_title", "window.set_theme", "window.destroy", "window.listen_close",
          "window.unlisten_close", "dialog.message", "dialog.open", "dialog.save", "app.version"}) {
        EXPECT_TRUE(shell_operation_granted(op, grant)) << op;
    }
    // Names must match exactly: a trailing space, a capital letter or an empty name is refused
    // even when the rest resembles a granted operation.
    for (const char* op : {"opener.open_url", "process.exit", "process.restart", "updater.check",
                           "window.set_size", "window.set_position", "window.hide", "window.minimize",
                           "window.close", "window.set_title ", "Window.set_title", ""}) {
        EXPECT_FALSE(shell_operation_granted(op, grant)) << op;
    }
}

TEST(PagePolicy, NavigationStaysWithinTheApp) {
    struct Case {
        const char* uri;
        bool gesture;
        Navigation want;
    };
    // The gesture flag decides only for outside links: the same https address opens externally
    // after a user gesture and is blocked without one. Addresses with file, data or javascript
    // schemes stay blocked even with a gesture. The host must be exactly "app", so "app.evil" does
    // not pass as a longer form of it.
    const Case cases[] = {
        {"skarvell://app/index.html", false, Navigation::Allow},
        {"skarvell://app/", false, Navigation::Allow},
        {"https://example.org/", true, Navigation::OpenExternally},
        {"http://example.org/", true, Navigation::OpenExternally},
        {"mailto:a@example.org", true, Navigation::OpenExternally},
        {"https://example.org/", false, Navigation::Block},       // a script's redirect
        {"file:///home/u/plan.skplan", true, Navigation::Block},  // a dropped file
        {"file:///etc/passwd", false, Navigation::Block},
        {"skarvell://other/index.html", false, Navigation::Block},
        {"skarvell://app.evil/", false, Navigation::Block},
        {"data:text/html,<b>x</b>", true, Navigation::Block},
        {"javascript:alert(1)", true, Navigation::Block},
        {"about:blank", false, Navigation::Block},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decide_navigation({c.uri, c.gesture}), c.want) << c.uri;
    }
    EXPECT_TRUE(is_trusted_sender("skarvell://app/index.html"));
    EXPECT_FALSE(is_trusted_sender("https://example.org/"));
    EXPECT_FALSE(is_trusted_sender(""));
}

TEST(PagePolicy, AssetPathsOfAppAddresses) {
    struct Case {
        const char* uri;
        const char* path;  // null: not an asset path
    };
    // The root maps to the index page, query and fragment are cut off, and percent escapes are
    // decoded, so "a%20b.css" becomes "/a b.css". An escape that ends early, an encoded line break
    // or a foreign scheme gives no path at all.
    const Case cases[] = {
        {"skarvell://app/", "/index.html"},
        {"skarvell://app/index.html", "/index.html"},
        {"skarvell://app/assets/index-Bmc0lBqA.js?v=1#x", "/assets/index-Bmc0lBqA.js"},
        {"skarvell://app/a%20b.css", "/a b.css"},
        {"skarvell://app/a%2", nullptr},
        {"skarvell://app/a%0a", nullptr},
        {"https://example.org/index.html", nullptr},
    };
    for (const Case& c : cases) {
        auto p = app_asset_path(c.uri);
        if (c.path) {
            ASSERT_TRUE(p.has_value()) << c.uri;
            EXPECT_EQ(*p, c.path) << c.uri;
        } else {
            EXPECT_FALSE(p.has_value()) << c.uri;
        }
    }
}

}  // namespace
}  // namespace sk::host

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/base64.hpp"

namespace sk::host {
namespace {

// The environment variable takes precedence over the source folder compiled in. A file that cannot
// be opened gives an empty string rather than an error, so callers must check for that.
std::string fixture(const char* name) {
    const char* root = std::getenv("SKARVELL_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : SK_SOURCE_DIR) + "/apps/desktop/host/tests/fixtures/" + name,
                     std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(UpdateKey, MinisignPublicKeyFiles) {
    std::string file = fixture("update-test.pub");  // made with minisign -G
    ASSERT_FALSE(file.empty());
    std::string key = base64_encode(file);
    // Base64 turns every three bytes into four characters, so 152 characters stand for 112 to 114
    // bytes: the whole two-line file is encoded, not just its key line.
    EXPECT_EQ(key.size(), 152u);
    EXPECT_TRUE(check_update_pubkey(key).ok());
    // Skips past the first line break, leaving the key without its comment line.
    std::string no_comment = file.substr(file.find('\n') + 1);
    // Takes five characters off the end and puts a line break back. If the file ends in a line
    // break, the key line itself loses four characters, one full base64 group.
    std::string short_key = file.substr(0, file.size() - 5) + "\n";
    // Dropping the first character leaves 151, which is no multiple of four, so that entry is
    // already malformed as base64.
    for (const std::string& bad : {base64_encode(no_comment), base64_encode(short_key), std::string("RWQ="),
                                   key.substr(1), std::string("not base64")}) {
        EXPECT_FALSE(check_update_pubkey(bad).ok()) << bad;
    }
}

}  // namespace
}  // namespace sk::host
