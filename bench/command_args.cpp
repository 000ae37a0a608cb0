// Reading the "document" argument of save_plan (a compact JSON object as the page sends it,
// parsed by the command channel and read as a command argument) against reading the same
// document from its "document.json" text, in the same run. Goal: the argument within 1.2x.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "best_time.hpp"
#include "model/document/document_json.hpp"
#include "model/document/document_schema.hpp"
#include "model/document/record_json.hpp"
#include "model/json/parse.hpp"

using namespace sk;
using namespace sk::doc;

using sk::bench::best_seconds;

namespace {

// Entities of every kind on a few pages and layers, groups among them.
Document generated_plan(std::size_t entities) {
    Document d;
    d.meta = {"Benchmark", "2026-12-31T00:00:00Z", "2026-12-31T00:00:00Z", "0.1.0"};
    const std::size_t pages = 4, layers = 5;
    // The division drops any remainder: 100000 entities over 4 x 5 layers give 5000 each, while a
    // count below 20 would leave every layer empty.
    const std::size_t per_layer = entities / (pages * layers);
    // Runs on across layers and pages, while i starts again in each layer, so the ids made from n
    // stay unique in the whole plan.
    std::size_t n = 0;
    for (std::size_t p = 0; p < pages; ++p) {
        Page page;
        page.id = "page-" + std::to_string(p);
        page.name = "Geschoss " + std::to_string(p);
        page.view = {0, 0, 420, 297};
        page.title_block.legend_languages = {"de", "en"};
        for (std::size_t l = 0; l < layers; ++l) {
            Layer layer;
            layer.id = "layer-" + std::to_string(p) + "-" + std::to_string(l);
            layer.name = "Ebene " + std::to_string(l);
            for (std::size_t i = 0; i < per_layer; ++i, ++n) {
                // The factors are binary fractions, so the coordinates are exact doubles with few
                // decimals. For i = n = 98, x is 1000 * 1 + 0.25 * 7 = 1001.75 and y is 750.5 * 9
                // - 12.125 = 6742.375.
                const double x = 1000.0 * static_cast<double>(i % 97) + 0.25 * static_cast<double>(n % 13);
                const double y = 750.5 * static_cast<double>(i % 89) - 12.125;
                const std::string id = "e" + std::to_string(n);
                switch (n % 7) {
                    case 0:
                        layer.entities.push_back(entity::Wall{id, {{x, y}, {x + 5000, y}}, 240, "Beton"});
                        break;
                    case 1: {
                        entity::Line line{id, {{x, y}, {x + 1.5, y + 2.25}}, true, "#1f2937", 0.35};
                        line.fill = "#ffffff";
                        layer.entities.push_back(std::move(line));
                        break;
                    }
                    case 2:
                        layer.entities.push_back(entity::Text{id, {x, y}, "Sammelplatz Süd", 350, 90});
                        break;
                    case 3: {
                        entity::Symbol s{id, {x, y}, "E001", 500, 0};
                        s.info = ObjectInfo{};
                        s.info->legend_texts = {{"de", "Notausgang"}, {"en", "Emergency exit"}};
                        layer.entities.push_back(std::move(s));
                        break;
                    }
                    case 4:
                        layer.entities.push_back(
                            entity::Opening{id, OpeningKind::Door, {x, y}, 900, 240, 90, false, true});
                        break;
                    case 5:
                        layer.entities.push_back(entity::Dimension{
                            id, DimensionKind::Aligned, {{x, y}, {x + 2500, y}}, -500, 250, 2});
                        break;
                    // Reached for n % 7 == 6. A group counts as one entity and its stair comes on
                    // top, so 100000 entities bring 14285 further records inside groups. The
                    // suffix keeps the child's id apart from its group's.
                    default: {
                        entity::Group g;
                        g.id = id;
                        g.name = "Tisch";
                        g.children.push_back(
                            entity::Stair{id + "-s", StairKind::Stair, {x, y}, {x, y + 3000}, 1200, 12});
                        layer.entities.push_back(std::move(g));
                        break;
                    }
                }
            }
            page.layers.push_back(std::move(layer));
        }
        d.pages.push_back(std::move(page));
    }
    return d;
}

// What the command channel does with a call's arguments: parse the object, take the argument
// out by its key, read it as the record.
Document read_save_plan_argument(const std::string& arguments) {
    // A failure at any step aborts, so a broken reading can't enter the timings. The parsed tree
    // is local and freed on return, which puts its release inside the measured time.
    auto parsed = json::parse(arguments);
    if (!parsed) std::abort();
    // Points into parsed, which has to stay alive until the record is read; null when the key is
    // absent.
    json::Value* document = parsed->find("document");
    if (!document) std::abort();
    auto d = read_argument<Document>(*document);
    if (!d) std::abort();
    return std::move(d).value();
}

}  // namespace

int main() {
    const Document plan = generated_plan(100000);
    auto pretty = document_json_text(plan);
    auto compact = reply_json(plan);
    if (!pretty || !compact) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    // Concatenation is enough because each text is a complete JSON value, and JSON allows the
    // pretty one's whitespace between tokens.
    const std::string arguments = "{\"document\":" + *compact + "}";
    const std::string pretty_arguments = "{\"document\":" + *pretty + "}";
    // Checked once, outside the timings, so that the figures compare two ways to the same document
    // and not a reading that lost something.
    if (!(read_save_plan_argument(arguments) == plan)) {
        std::fprintf(stderr, "the argument does not read back as the plan\n");
        return 1;
    }
    // The three readings take turns, so a change in the machine's load meets all of them alike.
    const int runs = 7;
    // Gathers the page counts of the readings and decides the exit status, so the compiler can't
    // drop the timed work as unused.
    std::size_t sink = 0;
    // Larger than any real time, so the first round replaces each of them.
    double file = 1e300, argument = 1e300, same_text = 1e300;
    for (int i = 0; i < runs; ++i) {
        file = std::min(file, best_seconds(1, [&] {
                            auto d = read_document_json(*pretty);
                            if (!d) std::abort();
                            sink += d->pages.size();
                        }));
        argument = std::min(
            argument, best_seconds(1, [&] { sink += read_save_plan_argument(arguments).pages.size(); }));
        // Takes the argument's route with the pretty text. Set against file it shows the cost of
        // the route for an equal document text; set against argument, the cost of the whitespace.
        same_text = std::min(same_text, best_seconds(1, [&] {
                                 sink += read_save_plan_argument(pretty_arguments).pages.size();
                             }));
    }

    std::printf(
        "save_plan argument of 100000 entities: %.1f MB compact, document.json %.1f MB pretty (best of %d)\n",
        static_cast<double>(arguments.size()) / 1e6, static_cast<double>(pretty->size()) / 1e6, runs);
    // The ratio is time over time, so lower is better: 60 ms against 50 ms gives 1.20x. A missed
    // goal is only printed and doesn't change the exit status.
    std::printf(
        "document.json read %8.1f ms   argument read (parse + take + records) %8.1f ms   ratio %.2fx "
        "(goal <= 1.2x)\n",
        file * 1e3, argument * 1e3, argument / file);
    std::printf("same pretty text as the argument          %8.1f ms   ratio %.2fx\n", same_text * 1e3,
                same_text / file);
    return sink == 0 ? 1 : 0;
}
