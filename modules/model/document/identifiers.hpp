#pragma once
// New identifiers, new layers, and the embedded files that a document refers to.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "model/document/document.hpp"
#include "model/document/page.hpp"

namespace sk::doc {

// A random version-4 UUID in its usual text form, lower case: "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"
// with y one of 8, 9, a, b. The 122 random bits come from the operating system.
std::string new_id();
// The text form of 16 bytes with the version and variant bits set (what new_id draws).
std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes);

// An empty, visible, unlocked layer with a new identifier and the given name (any text).
Layer new_layer(std::string name);

// The asset ids in ascending byte order, each once. They view texts of the document and stay
// valid only while it is not changed.
using AssetIdSet = std::set<std::string_view>;

// The ids used by underlays (on every layer of every page and among the children of every custom
// symbol, inside groups at any depth) and by the photos of findings. Nothing else counts as a
// use: not the keys of the asset map, not symbol ids, not logos.
AssetIdSet collect_referenced_asset_ids(const Document& document);

}  // namespace sk::doc
