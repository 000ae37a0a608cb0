#pragma once
// Plans as planners draw them, for the window's smoke test and the benchmarks: floors of offices
// along corridors with walls, doors and windows, room areas and names, signs, furniture (lines,
// ellipses, groups), dimensions, escape routes, stairs, a scale bar and, on the fire brigade's page,
// the grid, on the layers of a new page; optionally underlays of real PNG and JPEG pictures. The
// same recipe always gives the same plan.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/document/document.hpp"

namespace sk::bench {

struct PlanRecipe {
    // On the page the editor opens, and on each further floor; every entity counts, those inside
    // groups included.
    long entities = 1000;
    double images_mb = 0;  // bytes of pictures, in millions
    std::uint64_t seed = 1;
    int pages = 1;  // floors; the second is the fire brigade's sheet
};

struct MadePlan {
    doc::Document document;
    long entities = 0;    // on all pages
    long first_page = 0;  // entities on the page the editor shows first
    long pictures = 0;
    int pages = 0;
};

// Fails only when the built-in templates cannot be read.
Result<MadePlan, std::string> make_plan(const PlanRecipe& recipe);

long count_entities(const std::vector<doc::Entity>& list);

}  // namespace sk::bench
