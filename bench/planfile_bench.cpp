// Saving and opening a plan of 100,000 entities of every kind with 20 MB of pictures (PNG and JPEG,
// plan_maker.hpp), against the zip and unzip programs on the same payload in the same run. Prints the best of
// a few rounds as ratios: save against "zip -6", open against "unzip" plus our reading of the document's JSON
// text. Our save also flushes the file to the disk, which zip does not.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/base64.hpp"
#include "best_time.hpp"
#include "model/document/document_json.hpp"
#include "model/files/plan_file.hpp"
#include "plan_maker.hpp"

namespace fs = std::filesystem;
using sk::doc::Document;

using sk::bench::best_seconds;

namespace {

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

}  // namespace

int main() {
    std::string templ = (fs::temp_directory_path() / "skbench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) return 1;
    const fs::path dir = templ;
    auto made = sk::bench::make_plan({100000, 20.0});
    if (!made) return 1;
    const Document& plan = made->document;

    // The peers' payload: the same entries as loose files.
    Document stripped = plan;
    for (auto& [id, a] : stripped.assets) a.data.clear();
    const std::string json = sk::doc::document_file_text(stripped).value();
    const fs::path payload = dir / "payload";
    fs::create_directories(payload / "assets");
    write_file(payload / "mimetype", std::string(sk::files::kPlanMimetype));
    write_file(payload / "document.json", json);
    for (const auto& [id, a] : plan.assets)
        write_file(payload / "assets" / id, sk::base64_decode(a.data).value());

    const int rounds = 3;
    const fs::path ours = dir / "ours.skplan";
    const double save = best_seconds(rounds, [&] {
        if (!sk::files::write_plan_file(plan, ours).ok()) std::abort();
    });
    const auto peers = sk::bench::zip_peers(dir, payload, "mimetype document.json assets/*", rounds);
    const double zip6 = peers.zip6, unzip = peers.unzip;
    const double open = best_seconds(rounds, [&] {
        if (!sk::files::read_plan_file(ours).ok()) std::abort();
    });
    const double json_read = best_seconds(rounds, [&] {
        if (!sk::doc::read_document_json(json).ok()) std::abort();
    });

    std::printf(
        "plan: 100000 entities of every kind, document.json %.1f MB, pictures 20 MB, file %.1f MB (zip -6: "
        "%.1f MB)\n",
        json.size() / 1e6, fs::file_size(ours) / 1e6, fs::file_size(dir / "peer.zip") / 1e6);
    std::printf("save  %.3f s   zip -6 %.3f s            ratio %.2f (goal <= 1.30)\n", save, zip6,
                save / zip6);
    std::printf("open  %.3f s   unzip %.3f s + JSON read %.3f s   ratio %.2f (goal <= 1.50)\n", open, unzip,
                json_read, open / (unzip + json_read));
    fs::remove_all(dir);
    return 0;
}
