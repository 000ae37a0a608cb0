// Reading and writing a large plan document: our parse with record reading, and our pretty
// writing, against nlohmann::json parsing and dumping the very same text in the same run.

#include "model/document/document_json.hpp"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "best_time.hpp"

using namespace sk::doc;

using sk::bench::best_seconds;

namespace {

// About 100,000 entities of every kind across a few pages and layers.
Document generated_plan(std::size_t entities) {
    Document d;
    d.meta = {"Benchmark", "2026-12-31T00:00:00Z", "2026-12-31T00:00:00Z", "0.1.0"};
    const std::size_t pages = 4, layers = 5;
    // Whole layers only: 100000 / 20 is 5000 entities per layer, and a remainder would be left
    // out.
    const std::size_t per_layer = entities / (pages * layers);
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
                // Both moduli are primes, so x and y repeat together only after 97 * 89 = 8633
                // entities, more than the 5000 of one layer.
                const double x = 1000.0 * static_cast<double>(i % 97) + 0.25 * static_cast<double>(n % 13);
                const double y = 750.5 * static_cast<double>(i % 89) - 12.125;
                // The counter makes the id unique; the fixed tail of 24 characters brings it to a
                // length beyond the in-place buffer of common std::string implementations, so each
                // id also costs an allocation.
                const std::string id = "e" + std::to_string(n) + "-4f1c2a9b-8d3e-4c7a-9f0b";
                // Eight kinds in turn, so 100000 entities give 12500 of each, evenly mixed within
                // every layer rather than in long runs of one kind.
                switch (n % 8) {
                    case 0:
                        layer.entities.push_back(
                            entity::Wall{id, {{x, y}, {x + 5000, y}, {x + 5000, y + 3000.5}}, 240, "Beton"});
                        break;
                    case 1: {
                        entity::Line line{
                            id, {{x, y}, {x + 1.5, y + 2.25}, {x, y + 7}}, true, "#1f2937", 0.35};
                        line.fill = "#ffffff";
                        layer.entities.push_back(std::move(line));
                        break;
                    }
                    // The quotes need a backslash in JSON and the ü is more than one byte in
                    // UTF-8, so this text takes the writer and both parsers off the plain ASCII
                    // path.
                    case 2:
                        layer.entities.push_back(
                            entity::Text{id, {x, y}, "Sammelplatz \"Hof\" Süd", 350, 90});
                        break;
                    case 3: {
                        entity::Symbol s{id, {x, y}, "E001", 500, 0};
                        // The ObjectInfo has to be put in place before the arrow reaches into it.
                        s.info = ObjectInfo{};
                        s.info->description = "Notausgang";
                        s.info->legend_texts = {{"de", "Notausgang"}, {"en", "Emergency exit"}};
                        layer.entities.push_back(std::move(s));
                        break;
                    }
                    case 4:
                        layer.entities.push_back(entity::Area{
                            id, {{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}, "#22c55e", {}, {}});
                        break;
                    case 5:
                        layer.entities.push_back(
                            entity::Opening{id, OpeningKind::Door, {x, y}, 900, 240, 90, false, true});
                        break;
                    case 6:
                        layer.entities.push_back(entity::Dimension{
                            id, DimensionKind::Aligned, {{x, y}, {x + 2500, y}}, -500, 250, 2});
                        break;
                    // Taken for n % 8 == 7. The two children aren't counted by n, so the 12500
                    // groups add 25000 records to the 100000 entities. Their ids are the group's
                    // id with different endings, which keeps them distinct.
                    default: {
                        entity::Group g;
                        g.id = id;
                        g.name = "Tisch";
                        g.children.push_back(
                            entity::Ellipse{id + "-c", {x, y}, 400, 400, 0, 0, 360, "#000000", 0.25});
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

}  // namespace

int main() {
    const Document plan = generated_plan(100000);
    // One writing supplies the input of both parsers and the byte count behind all the rates.
    auto written = document_json_text(plan);
    if (!written) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    // Refers into written, which has to outlive every timed round below.
    const std::string& text = *written;
    const double mb = static_cast<double>(text.size()) / 1e6;
    const int runs = 7;

    std::size_t sink = 0;
    // The document is destroyed at the end of each round, so the time covers freeing the records
    // as well as building them.
    const double ours_read = best_seconds(runs, [&] {
        auto d = read_document_json(text);
        if (!d) std::abort();
        sink += d->pages.size();
    });
    // Ours streams into a sink (for the plan file a compressed entry); here a buffer that keeps
    // its capacity between runs. nlohmann::json can only build a new string.
    std::string buffer;
    buffer.reserve(text.size());
    const double ours_write = best_seconds(runs, [&] {
        // Emptied in every round, so that buffer.size() below counts the text of that round alone.
        buffer.clear();
        sk::json::StringSink out(buffer);
        if (!write_document_json(plan, out)) std::abort();
        sink += buffer.size();
    });
    // Declared outside the lambda because the dump below needs the tree: the parse rounds have to
    // run first. From the second round on, the assignment also frees the tree of the round before.
    nlohmann::json parsed;
    const double peer_parse = best_seconds(runs, [&] { parsed = nlohmann::json::parse(text); });
    const double peer_dump = best_seconds(runs, [&] { sink += parsed.dump(2).size(); });

    std::printf("document: %.1f MB of pretty JSON, 100000 entities (best of %d runs)\n", mb, runs);
    // Each rate is mb over seconds, so mb cancels out and the ratio is the peer's time over ours;
    // higher is better. With 0.15 s for ours and 0.30 s for the peer it prints 2.00x.
    std::printf(
        "read   ours (parse + records) %8.1f MB/s   nlohmann::json::parse %8.1f MB/s   ratio %.2fx (goal >= "
        "1.5x)\n",
        mb / ours_read, mb / peer_parse, peer_parse / ours_read);
    std::printf(
        "write  ours (pretty into a sink) %5.1f MB/s   nlohmann::json::dump(2) %6.1f MB/s   ratio %.2fx "
        "(goal >= 2x)\n",
        mb / ours_write, mb / peer_dump, peer_dump / ours_write);
    // Using the sum here keeps the timed results observable. It is zero only if the readings gave
    // no pages and the writings no text, which counts as a failure.
    return sink == 0 ? 1 : 0;
}
