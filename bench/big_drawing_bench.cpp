// Saving and opening a plan that holds an ordinary large DXF drawing (the floor drawing of
// dxf_maker.hpp: 10,000 rooms, 144,200 objects, 2.2 million points, a 16 MB file), against the zip
// and unzip programs on the same entries in the same run. Prints the best of a few rounds as ratios,
// and what the document costs per point. Our save also flushes the file to the disk, which zip does
// not.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "best_time.hpp"
#include "dxf_maker.hpp"
#include "io-import/dxf_import.hpp"
#include "model/document/document_json.hpp"
#include "model/document/record_json.hpp"
#include "model/files/plan_file.hpp"
#include "model/json/parse.hpp"

namespace fs = std::filesystem;

using sk::bench::best_seconds;

namespace {

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

class CountingSink final : public sk::json::ByteSink {
  public:
    sk::Result<void, sk::json::SinkError> write(std::string_view bytes) override {
        count += bytes.size();
        return {};
    }
    std::uint64_t count = 0;
};

}  // namespace

int main() {
    std::string templ = (fs::temp_directory_path() / "skbench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) return 1;
    const fs::path dir = templ;
    const fs::path dxf = dir / "drawing.dxf";
    write_file(dxf, sk::bench::make_floor_dxf({10000}));
    const auto i0 = std::chrono::steady_clock::now();
    auto drawing = sk::imp::import_dxf_file(dxf, 1.0);
    const std::chrono::duration<double> import_time = std::chrono::steady_clock::now() - i0;
    if (!drawing) {
        std::fprintf(stderr, "%s\n", drawing.error().display().c_str());
        return 1;
    }
    // The import's own measure of what the drawing takes of a plan, part of the import's time.
    std::uint64_t measured = 0;
    const double measure =
        best_seconds(3, [&] { measured = sk::imp::imported_document_bytes(drawing->layers); });
    const std::uint64_t entities = drawing->entity_count;
    const sk::doc::Document plan = sk::bench::plan_with_drawing(std::move(drawing).value());
    std::uint64_t points = 0;
    for (const auto& l : plan.pages[0].layers)
        for (const auto& e : l.entities)
            if (const auto* line = e.get_if<sk::doc::entity::Line>()) points += line->points.size();

    // The peers' payload: the same entries as loose files.
    const std::string json = sk::doc::document_file_text(plan).value();
    CountingSink pretty;
    sk::json::PrettyJsonWriter pretty_writer(pretty);
    if (!sk::doc::serialize_document(plan, pretty_writer)) return 1;
    const fs::path payload = dir / "payload";
    fs::create_directories(payload);
    write_file(payload / "mimetype", std::string(sk::files::kPlanMimetype));
    write_file(payload / "document.json", json);

    const int rounds = 3;
    const fs::path ours = dir / "ours.skplan";
    const double save = best_seconds(rounds, [&] {
        if (!sk::files::write_plan_file(plan, ours).ok()) std::abort();
    });
    // save_plan as the window calls it: the argument's text parsed and read into a document, the
    // file written, and the reply made (the path and the document as saved).
    const double command = best_seconds(rounds, [&] {
        auto value = sk::json::parse(json);
        if (!value) std::abort();
        auto document = sk::doc::read_argument<sk::doc::Document>(*value);
        if (!document) std::abort();
        if (!sk::files::write_plan_file(*document, ours).ok()) std::abort();
        if (!sk::doc::reply_json(*document).ok()) std::abort();
    });
    const auto peers = sk::bench::zip_peers(dir, payload, "mimetype document.json", rounds);
    const double zip6 = peers.zip6, unzip = peers.unzip;
    const double open = best_seconds(rounds, [&] {
        if (!sk::files::read_plan_file(ours).ok()) std::abort();
    });
    const double json_read = best_seconds(rounds, [&] {
        if (!sk::doc::read_document_json(json).ok()) std::abort();
    });

    std::printf(
        "plan: DXF drawing of %.1f MB, %llu objects, %llu points; document.json %.1f MB (%.1f bytes per "
        "point; one line per coordinate it would be %.1f MB), file %.1f MB (zip -6: %.1f MB)\n",
        fs::file_size(dxf) / 1e6, static_cast<unsigned long long>(entities),
        static_cast<unsigned long long>(points), json.size() / 1e6, double(json.size()) / double(points),
        pretty.count / 1e6, fs::file_size(ours) / 1e6, fs::file_size(dir / "peer.zip") / 1e6);
    std::printf("import %.3f s, of which measuring what the drawing takes of a plan (%.1f MB) %.3f s\n",
                import_time.count(), measured / 1e6, measure);
    std::printf("save  %.3f s   zip -6 %.3f s            ratio %.2f (goal <= 1.50)\n", save, zip6,
                save / zip6);
    std::printf("save_plan command (argument read, file, reply) %.3f s   ratio to zip -6 %.2f\n", command,
                command / zip6);
    std::printf("open  %.3f s   unzip %.3f s + JSON read %.3f s   ratio %.2f (goal <= 1.50)\n", open, unzip,
                json_read, open / (unzip + json_read));
    fs::remove_all(dir);
    return 0;
}
