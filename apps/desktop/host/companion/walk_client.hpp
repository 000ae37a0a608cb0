#pragma once
// The walk exchange with the company server: publishing a plan's companion session as a walk,
// fetching the findings phones sent to it, and ending it. Each operation is one HTTP request with
// the access credential as a bearer token; nothing is kept between them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "companion/records.hpp"
#include "model/json/value.hpp"

namespace sk::companion {

inline constexpr long kWalkTimeoutSeconds = 180;
inline constexpr std::size_t kWalkReplyLimit = 256u * 1024 * 1024;

// A failed walk operation: code "walk" or "unknown_walk" and the German message.
struct WalkError {
    std::string code;
    std::string message;
};

// The company server this PC publishes to and the credential it sends there. They come from the
// environment (SKARVELL_SERVER, SKARVELL_SERVER_TOKEN), so the credential is never stored in a file
// of the program.
struct WalkServerConfig {
    std::string server;      // as configured, not yet normalised
    std::string credential;  // never logged or shown
};
Result<WalkServerConfig, WalkError> walk_config_from_environment();

// "scheme://host[:port]" in lower case, without path and trailing "/", the default port left out;
// or the German message for an empty or unusable address.
Result<std::string, std::string> normalize_server_address(std::string_view input);

// One request; a body is sent as compact JSON. The reply's body as JSON, null when it is none.
Result<json::Value, WalkError> walk_request(std::string_view method, const std::string& address,
                                            const std::optional<std::string>& json_body,
                                            std::string_view credential);

// {"computer":…,"id":…,"session":…}
std::string publish_body(const json::Value& session, std::optional<std::int64_t> id,
                         std::string_view computer);
// COMPUTERNAME, else HOSTNAME, when set and not blank; else empty.
std::string computer_for_publish();

Result<WalkInfo, WalkError> walk_publish(const WalkServerConfig& config, const json::Value& session,
                                         std::optional<std::int64_t> id);
Result<json::Value, WalkError> walk_fetch(const WalkServerConfig& config, std::string_view server,
                                          std::int64_t id, std::int64_t since);
Result<void, WalkError> walk_end(const WalkServerConfig& config, std::string_view server, std::int64_t id);
// No request: the phone address of a walk and its QR code.
WalkInfo walk_info(std::string_view server, std::int64_t id, std::string token);

}  // namespace sk::companion
