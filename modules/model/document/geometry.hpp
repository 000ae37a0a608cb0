#pragma once
// The two geometric values of a plan. The unit is the unit of the member holding them: world
// millimetres inside entities and guides, sheet millimetres in views and title blocks.

namespace sk::doc {

struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace sk::doc
