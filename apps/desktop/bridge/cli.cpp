/*
 * Turns the bridge's argument vector into a BridgeOptions, or into a message about the first
 * problem met. One left-to-right pass takes flags and values in pairs, and the test that all three
 * flags appeared runs only after it.
 */
#include "cli.hpp"

#include <string_view>

#include "token.hpp"

namespace sk::bridge {

Result<BridgeOptions, std::string> parse_bridge_args(int argc, const char* const* argv) {
    BridgeOptions o;
    bool have_port = false, have_token = false, have_dist = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        // The pointer serves both as the test for a known flag and as the marker to set, so the
        // duplicate check needs no code per flag.
        bool* seen = flag == "--port"    ? &have_port
                     : flag == "--token" ? &have_token
                     : flag == "--dist"  ? &have_dist
                                         : nullptr;
        if (!seen) return Err{"unknown argument " + std::string(flag)};
        if (*seen) return Err{std::string(flag) + " given twice"};
        if (i + 1 >= argc) return Err{std::string(flag) + " needs a value"};
        // The value is taken as it stands, even when it looks like a flag: "--port --token" fails
        // as a bad port number.
        std::string_view value = argv[++i];
        *seen = true;
        if (flag == "--port") {
            unsigned long v = 0;
            // At most five digits keep v at 99999 or below, so the sum cannot overflow; "00080"
            // passes and gives 80.
            if (value.empty() || value.size() > 5) return Err{"--port must be 0 to 65535"};
            for (char c : value) {
                if (c < '0' || c > '9') return Err{"--port must be 0 to 65535"};
                v = v * 10 + static_cast<unsigned long>(c - '0');
            }
            if (v > 65535) return Err{"--port must be 0 to 65535"};
            o.port = static_cast<std::uint16_t>(v);
        } else if (flag == "--token") {
            // Never echoed: it is the key to the host.
            if (!token_acceptable(value))
                return Err{"--token must be 16 to 256 characters of A-Z a-z 0-9 . _ ~ -"};
            o.token = std::string(value);
        } else {
            if (value.empty()) return Err{"--dist needs a folder"};
            o.dist = std::string(value);
        }
    }
    if (!have_port || !have_token || !have_dist)
        return Err{std::string("--port, --token and --dist are required")};
    return o;
}

}  // namespace sk::bridge
