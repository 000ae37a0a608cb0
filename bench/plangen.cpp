// Writes plan files as planners draw them (plan_maker.hpp) for the window's smoke test and the
// benchmarks, through the model's own plan-file writer, and reads each back with its reader before
// the tool ends.
//
//   skarvell-plangen [--images-mb M] [--seed S] [--pages P] [--json DOC.json] N OUT.skplan
//       N entities on the page the editor opens (pictures included), and as many on each further
//       floor of P (default 1)
//   skarvell-plangen --check FILE.skplan     reads a plan file and tells what it holds
//   skarvell-plangen --from-json DOC.json OUT.skplan   writes a document given as JSON (the UI's
//                                                      form, assets inline) as a plan file

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "model/document/document_json.hpp"
#include "model/files/plan_file.hpp"
#include "plan_maker.hpp"

namespace fs = std::filesystem;
using namespace sk::doc;
using sk::bench::count_entities;

namespace {

int check(const fs::path& file) {
    auto r = sk::files::read_plan_file(file);
    if (!r) {
        std::fprintf(stderr, "plan file refused: %s\n", r.error().display_text().c_str());
        return 1;
    }
    long entities = 0, layers = 0;
    std::size_t asset_bytes = 0;
    for (const auto& p : r->pages) {
        layers += static_cast<long>(p.layers.size());
        for (const auto& l : p.layers) entities += count_entities(l.entities);
    }
    for (const auto& [id, a] : r->assets) asset_bytes += sk::base64_decoded_size(a.data);
    std::printf("pages %zu layers %ld entities %ld assets %zu asset-bytes %zu title %s\n", r->pages.size(),
                layers, entities, r->assets.size(), asset_bytes, r->meta.title.c_str());
    return 0;
}

int from_json(const fs::path& in, const fs::path& out) {
    std::ifstream file(in, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "reading %s failed\n", in.c_str());
        return 1;
    }
    auto d = read_document_json(text);
    if (!d) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), d.error().message.c_str());
        return 1;
    }
    if (auto w = sk::files::write_plan_file(*d, out); !w) {
        std::fprintf(stderr, "writing %s: %s\n", out.c_str(), w.error().display_text().c_str());
        return 1;
    }
    return check(out);
}

int usage() {
    std::fprintf(
        stderr,
        "usage: skarvell-plangen [--images-mb M] [--seed S] [--pages P] [--json DOC.json] N OUT.skplan\n"
        "       skarvell-plangen --check FILE.skplan\n"
        "       skarvell-plangen --from-json DOC.json OUT.skplan\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--check") return check(args[1]);
    if (args.size() == 3 && args[0] == "--from-json") return from_json(args[1], args[2]);
    double images_mb = 0;
    std::uint64_t seed = 1;
    int pages = 1;
    std::string json_out;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--images-mb" && has_value)
            images_mb = std::atof(args[++i].c_str());
        else if (args[i] == "--seed" && has_value)
            seed = std::strtoull(args[++i].c_str(), nullptr, 10);
        else if (args[i] == "--pages" && has_value)
            pages = std::atoi(args[++i].c_str());
        else if (args[i] == "--json" && has_value)
            json_out = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.size() != 2) return usage();
    const long entities = std::atol(rest[0].c_str());
    const fs::path out = rest[1];
    if (entities < 1 || images_mb < 0) return usage();
    auto made = sk::bench::make_plan({entities, images_mb, seed, pages});
    if (!made) {
        std::fprintf(stderr, "%s\n", made.error().c_str());
        return 1;
    }
    const Document& d = made->document;
    if (auto w = sk::files::write_plan_file(d, out); !w) {
        std::fprintf(stderr, "writing %s: %s\n", out.c_str(), w.error().display_text().c_str());
        return 1;
    }
    if (!json_out.empty()) {
        Document stripped = d;
        for (auto& [id, a] : stripped.assets) a.data.clear();
        auto text = document_json_text(stripped);
        std::ofstream(json_out, std::ios::binary) << *text;
    }
    std::printf("%s: %ld entities (first page %ld at 1:%g), %d pages, %ld pictures, %.1f MB file\n",
                out.c_str(), made->entities, made->first_page, d.pages.front().setup.scale.ratio, made->pages,
                made->pictures, fs::file_size(out) / 1e6);
    return check(out);
}
