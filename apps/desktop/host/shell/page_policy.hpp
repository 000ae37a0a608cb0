#pragma once
// What the web view may load and who may talk to the host: the embedded page at skarvell://app/ and
// nothing else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sk::host {

// True for addresses of the embedded page (skarvell://app/…).
bool is_app_uri(std::string_view uri);

// The bundle path an app address asks for ("/" asks for "/index.html"); none for any other address or
// a path that is not plain text after percent-decoding.
std::optional<std::string> app_asset_path(std::string_view uri);

enum class Navigation { Allow, OpenExternally, Block };

struct NavigationRequest {
    std::string_view uri;
    bool user_gesture = false;  // a link the user clicked, or a new window the page asked for on a click
};

// Only app addresses load in the view. A clicked web or mail link goes to the default browser; every
// other address (a dropped file, a script's redirect, a data address) is blocked, and the page stays.
Navigation decide_navigation(const NavigationRequest& request);

// A message is answered only while the view shows the embedded page.
bool is_trusted_sender(std::string_view page_uri);

inline constexpr std::string_view kShellPrefix = "shell:";

// Whether a "shell:" operation (given without the prefix) is in the grant.
bool shell_operation_granted(std::string_view op, const std::vector<std::string>& grant);

// The rejection text of a refused shell operation (full name with prefix).
std::string refused_operation_text(std::string_view name);

}  // namespace sk::host
