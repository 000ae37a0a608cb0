// The JSON core alone, without records: our parse into a value and our writing of that value,
// against nlohmann::json parsing and dumping the very same text in the same run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "best_time.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

using namespace sk::json;

using sk::bench::best_seconds;

namespace {

// Takes both parts by value and moves them on, so whole lists and subtrees given with std::move go
// into the tree without a deep copy.
Member member(std::string key, Value v) { return Member{std::move(key), std::move(v)}; }

// Here the order of insertion is also key order, x before y; an entity, which starts with type and
// then id, is not sorted.
Value point(double x, double y) {
    Object o;
    o.push_back(member("x", Value::floating(x)));
    o.push_back(member("y", Value::floating(y)));
    return Value(std::move(o));
}

// A plan of the shape the editor stores: pages of layers of entities with point lists, texts,
// integers and nested groups; keys in record order, so most objects are not sorted by key.
Value generated_plan(std::size_t entities) {
    // The tree is built from the inside out: each list or object is completed first and then moved
    // into its parent, so nothing may be added to it afterwards.
    Array pages;
    const std::size_t page_count = 4, layer_count = 5;
    const std::size_t per_layer = entities / (page_count * layer_count);
    std::size_t n = 0;
    for (std::size_t p = 0; p < page_count; ++p) {
        Array layers;
        for (std::size_t l = 0; l < layer_count; ++l) {
            Array list;
            for (std::size_t i = 0; i < per_layer; ++i, ++n) {
                const double x = 1000.0 * static_cast<double>(i % 97) + 0.25 * static_cast<double>(n % 13);
                const double y = 750.5 * static_cast<double>(i % 89) - 12.125;
                Object e;
                // The same test on n picks the type here and the members below, and the two have
                // to agree. Multiples of 3 become texts, so 100000 entities are 33334 texts and
                // 66666 walls.
                e.push_back(member("type", Value::string(n % 3 ? "wall" : "text")));
                e.push_back(
                    member("id", Value::string("e" + std::to_string(n) + "-4f1c2a9b-8d3e-4c7a-9f0b")));
                if (n % 3) {
                    Array pts;
                    pts.push_back(point(x, y));
                    pts.push_back(point(x + 5000, y));
                    pts.push_back(point(x + 5000, y + 3000.5));
                    e.push_back(member("points", Value(std::move(pts))));
                    e.push_back(member("thickness", Value::floating(240)));
                    e.push_back(member("material", Value::string("Beton")));
                } else {
                    e.push_back(member("position", point(x, y)));
                    // The literal is split after \xBC because a hex escape takes every hex digit
                    // that follows, and the d would be read as part of it. The two bytes are ü in
                    // UTF-8; the quotes and the line break need escaping in JSON.
                    e.push_back(member("text", Value::string("Sammelplatz \"Hof\" S\xC3\xBC"
                                                             "d\n2. OG")));
                    e.push_back(member("size", Value::floating(350)));
                    // An unsigned integer among floating values, so number handling is measured
                    // for both. It stays within 0 to 39: n = 42 gives 2.
                    e.push_back(member("steps", Value::uint(n % 40)));
                }
                list.push_back(Value(std::move(e)));
            }
            Object layer;
            layer.push_back(
                member("id", Value::string("layer-" + std::to_string(p) + "-" + std::to_string(l))));
            layer.push_back(member("name", Value::string("Ebene " + std::to_string(l))));
            layer.push_back(member("visible", Value::boolean(true)));
            layer.push_back(member("locked", Value::boolean(false)));
            layer.push_back(member("entities", Value(std::move(list))));
            layers.push_back(Value(std::move(layer)));
        }
        Object page;
        page.push_back(member("id", Value::string("page-" + std::to_string(p))));
        page.push_back(member("layers", Value(std::move(layers))));
        pages.push_back(Value(std::move(page)));
    }
    Object doc;
    doc.push_back(member("schemaVersion", Value::uint(1)));
    doc.push_back(member("pages", Value(std::move(pages))));
    return Value(std::move(doc));
}

}  // namespace

int main() {
    // The generated tree is a temporary, freed at the end of this statement; only its text goes
    // into the measurements.
    const std::string text = to_pretty_text(generated_plan(100000));
    const double mb = static_cast<double>(text.size()) / 1e6;
    const int runs = 5;
    std::size_t sink = 0;

    // Keeps the tree of the last parse round for both writing measurements, so the parse has to
    // come before them.
    Value ours;
    const double ours_parse = best_seconds(runs, [&] {
        auto r = parse(text);
        if (!r) std::abort();
        ours = std::move(r).value();
    });
    // The tree is dropped within the round, so its release is timed too. The size added is that of
    // the outermost object, 2 members.
    const double ours_parse_text = best_seconds(runs, [&] {
        auto r = parse(text, {MemberOrder::Text});
        if (!r) std::abort();
        sink += r->as_object().size();
    });
    std::string buffer;
    // The compact text is the same value without the whitespace, so this capacity serves both
    // writers.
    buffer.reserve(text.size());
    const double ours_pretty = best_seconds(runs, [&] {
        buffer.clear();
        StringSink out(buffer);
        PrettyJsonWriter w(out);
        // The short circuit calls finish() only after the whole value was written, and a failure
        // of either one ends the run.
        if (!write_value(w, ours) || !w.finish()) std::abort();
        sink += buffer.size();
    });
    const double ours_compact = best_seconds(runs, [&] {
        buffer.clear();
        StringSink out(buffer);
        CompactJsonWriter w(out);
        if (!write_value(w, ours) || !w.finish()) std::abort();
        sink += buffer.size();
    });

    nlohmann::json peer;
    const double peer_parse = best_seconds(runs, [&] { peer = nlohmann::json::parse(text); });
    const double peer_pretty = best_seconds(runs, [&] { sink += peer.dump(2).size(); });
    const double peer_compact = best_seconds(runs, [&] { sink += peer.dump().size(); });

    std::printf("JSON core: %.1f MB of pretty JSON, 100000 entities (best of %d runs)\n", mb, runs);
    // Every rate is based on the size of the pretty text, including the row for compact writing,
    // whose output is smaller. The ratio isn't affected, since it divides the two times directly.
    auto row = [&](const char* what, double ours_s, const char* peer_name, double peer_s) {
        std::printf("%-22s ours %7.1f MB/s   %-26s %7.1f MB/s   ratio %.2fx\n", what, mb / ours_s, peer_name,
                    mb / peer_s, peer_s / ours_s);
    };
    row("parse (sorted view)", ours_parse, "nlohmann::json::parse", peer_parse);
    // Set against the same peer time as the row above, so the two ratios differ only by our own
    // parse times.
    row("parse (text view)", ours_parse_text, "nlohmann::json::parse", peer_parse);
    row("write pretty", ours_pretty, "nlohmann::json::dump(2)", peer_pretty);
    row("write compact", ours_compact, "nlohmann::json::dump()", peer_compact);
    return sink == 0 ? 1 : 0;
}
