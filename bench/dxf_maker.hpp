#pragma once
// DXF text of an architect's floor drawing, for the tests and benchmarks of large imports: rooms in
// a grid in survey coordinates (metres, millions from the origin, so every point needs all its
// digits once scaled and shifted), each with walls, a door of a bulged polyline and an arc, a
// column, a spline, a room name in MTEXT or TEXT, a dimension and a hatch (neither imported), and a
// chair block inserted once or as an array. The same number of rooms always gives the same text.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "model/document/command_records.hpp"
#include "model/document/document.hpp"
#include "model/document/identifiers.hpp"

namespace sk::bench {

struct DxfDrawingRecipe {
    long rooms = 10000;
};

// What the import makes of it: 14 plan objects and 211 points per room, and for every 50th room,
// whose chair is an array of eight, 21 objects and 539 points more.
inline std::string make_floor_dxf(const DxfDrawingRecipe& recipe) {
    std::string s;
    s.reserve(static_cast<std::size_t>(recipe.rooms) * 2200);
    char buf[256];
    char text[128];
    auto add = [&](int code, const char* value) {
        std::snprintf(buf, sizeof buf, "%d\n%s\n", code, value);
        s += buf;
    };
    auto num = [&](int code, double v) {
        std::snprintf(buf, sizeof buf, "%d\n%.6f\n", code, v);
        s += buf;
    };
    auto point = [&](int code, double x, double y) {
        num(code, x);
        num(code + 10, y);
    };
    add(0, "SECTION");
    add(2, "HEADER");
    add(9, "$ACADVER");
    add(1, "AC1027");
    add(9, "$INSUNITS");
    add(70, "6");
    add(0, "ENDSEC");
    add(0, "SECTION");
    add(2, "BLOCKS");
    add(0, "BLOCK");
    add(8, "0");
    add(2, "CHAIR");
    add(70, "0");
    point(10, 0, 0);
    add(0, "CIRCLE");
    add(8, "0");
    point(10, 0.25, 0.25);
    num(40, 0.2);
    add(0, "LINE");
    add(8, "0");
    point(10, 0, 0);
    point(11, 0.5, 0);
    add(0, "LINE");
    add(8, "0");
    point(10, 0, 0.5);
    point(11, 0.5, 0.5);
    add(0, "ENDBLK");
    add(8, "0");
    add(0, "ENDSEC");
    add(0, "SECTION");
    add(2, "ENTITIES");
    const double ox = 32512345.678, oy = 5712345.321;  // UTM, zone 32
    const long columns = 100;
    for (long i = 0; i < recipe.rooms; ++i) {
        const double x = ox + static_cast<double>(i % columns) * 5.125;
        const double y = oy + static_cast<double>(i / columns) * 4.375;
        const double w = 4.8 + 0.001 * static_cast<double>(i % 7),
                     h = 4.1 - 0.001 * static_cast<double>(i % 5);
        const double wall[6][4] = {{x, y, x + w, y},
                                   {x + w, y, x + w, y + h},
                                   {x + w, y + h, x, y + h},
                                   {x, y + h, x, y},
                                   {x + 0.2, y + 0.2, x + w - 0.2, y + 0.2},
                                   {x + 0.2, y + h - 0.2, x + w - 0.2, y + h - 0.2}};
        for (const auto& l : wall) {
            add(0, "LINE");
            add(8, "Wände");
            point(10, l[0], l[1]);
            point(11, l[2], l[3]);
        }
        // The door leaf and its swing: six vertices, a quarter circle on the third.
        add(0, "LWPOLYLINE");
        add(8, "Türen");
        add(90, "6");
        add(70, "1");
        const double door[6][3] = {
            {x + 1, y, 0},        {x + 1.9, y, 0},         {x + 1.9, y + 0.05, 0.41421356},
            {x + 1, y + 0.95, 0}, {x + 0.95, y + 0.95, 0}, {x + 0.95, y, 0}};
        for (const auto& v : door) {
            point(10, v[0], v[1]);
            if (v[2] != 0) num(42, v[2]);
        }
        add(0, "ARC");
        add(8, "Türen");
        point(10, x + 1, y);
        num(40, 0.9);
        num(50, 0);
        num(51, 90);
        add(0, "CIRCLE");
        add(8, "Stützen");
        point(10, x + w / 2, y + h / 2);
        num(40, 0.15 + 0.0001 * static_cast<double>(i % 11));
        add(0, "SPLINE");
        add(8, "Möbel");
        add(70, "8");
        add(71, "3");
        add(73, "6");
        for (int k = 0; k < 6; ++k) point(10, x + 0.5 + 0.6 * k, y + 2 + 0.3 * ((k * 7 + i) % 3));
        if (i % 2 == 0) {
            add(0, "MTEXT");
            add(8, "Raumnamen");
            point(10, x + 0.5, y + 3.5);
            num(40, 0.25);
            std::snprintf(text, sizeof text, "{\\fArial|b1;Büro %ld}\\P%.2f m²", i + 1, w * h);
            add(1, text);
        } else {
            add(0, "TEXT");
            add(8, "Raumnamen");
            point(10, x + 0.5, y + 3.5);
            num(40, 0.25);
            std::snprintf(text, sizeof text, "Raum %ld", i + 1);
            add(1, text);
        }
        add(0, "DIMENSION");
        add(8, "Bemaßung");
        point(10, x, y - 0.5);
        point(13, x, y);
        point(14, x + w, y);
        add(70, "0");
        add(0, "HATCH");
        add(8, "Schraffur");
        point(10, 0, 0);
        add(2, "SOLID");
        add(70, "1");
        add(0, "INSERT");
        add(8, "Möbel");
        add(2, "CHAIR");
        point(10, x + 3.5, y + 1);
        if (i % 50 == 0) {
            add(70, "4");
            add(71, "2");
            num(44, 0.6);
            num(45, 0.7);
        }
    }
    add(0, "ENDSEC");
    add(0, "EOF");
    return s;
}

// A plan that holds an imported drawing as the window's import flow places it: one layer per
// drawing layer, on the first page.
inline doc::Document plan_with_drawing(doc::DxfImport drawing) {
    doc::Document d;
    d.meta.title = "Verwaltungsbau";
    d.meta.created = "2026-03-04T05:06:07Z";
    d.meta.modified = d.meta.created;
    d.meta.app_version = "0.1.0";
    doc::Page page{.id = "p1", .name = "EG"};
    for (doc::ImportedLayer& l : drawing.layers) {
        doc::Layer layer;
        layer.id = doc::new_id();
        layer.name = "DXF: " + l.name;
        layer.entities = std::move(l.entities);
        page.layers.push_back(std::move(layer));
    }
    d.pages.push_back(std::move(page));
    return d;
}

}  // namespace sk::bench
