/*
 * Turns the macro SKARVELL_UPDATE_URL into a string view, empty unless defined.
 */
#include "update/build_settings.hpp"

#ifndef SKARVELL_UPDATE_URL
#define SKARVELL_UPDATE_URL ""
#endif

namespace sk::update {

std::string_view built_in_update_location() { return SKARVELL_UPDATE_URL; }

}  // namespace sk::update
