#pragma once
// The update settings fixed when the program is built.

#include <string_view>

namespace sk::update {

// The build setting SKARVELL_UPDATE_URL: the location used while the user has chosen none; may be
// blank (then there is none).
std::string_view built_in_update_location();

}  // namespace sk::update
