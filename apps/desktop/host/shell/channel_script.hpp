#pragma once
// The page's side of its channel to the host: window.__SKARVELL__ with invoke, listen and __emit.
// The desktop window and the test bridge carry the calls in their own wire formats; everything else
// (arguments, work ids and cancelling, reading the answer with progress, the listeners) is this one
// script, so a browser test of the bridge exercises the same page code as the window.

#include <string>
#include <string_view>

namespace sk::host {

// The whole script: the channel's core, then `transport`, script code run in the core's scope that
// calls `channel(transport)` once (see the core's head for the members a transport has) and may use
// the `emit` it returns. The script does nothing when the page already has its channel.
std::string channel_script(std::string_view transport);

}  // namespace sk::host
