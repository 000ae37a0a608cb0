#include "shell/assets.hpp"

#include <gtest/gtest.h>

#include "shell/perfect_hash.hpp"

namespace sk::host {
namespace {

std::vector<AssetSource> bundle() {
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "export const v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    return {
        {"/index.html", "<!doctype html><html lang=\"de\"><div id=\"root\"></div></html>"},
        {"/assets/index-Bmc0lBqA.js", big},
        {"/assets/index-Bmc0lBqA.js.map", "{\"version\":3}"},
        {"/assets/index-w7JtPiu8.css", "body{margin:0}"},
        {"/assets/pdf.worker.min-CIqJB0yW.mjs", "self.onmessage=()=>{}"},
        {"/empty.txt", ""},
    };
}

TEST(EmbeddedAssets, ExactPathLookupAndDecompression) {
    auto files = bundle();
    EmbeddedAssetSet set = EmbeddedAssetSet::from_sources(files);
    ASSERT_EQ(set.size(), files.size());
    for (const auto& f : files) {
        const AssetEntry* e = set.find(f.path);
        ASSERT_NE(e, nullptr) << f.path;
        EXPECT_EQ(e->path, f.path);
        auto content = set.read(*e);
        ASSERT_TRUE(content.ok()) << f.path;
        EXPECT_EQ(*content, f.content) << f.path;
    }
    EXPECT_LT(set.find("/assets/index-Bmc0lBqA.js")->compressed_size, files[1].content.size() / 4);
    for (const char* miss : {"/", "index.html", "/INDEX.HTML", "/index.html ", "/assets/",
                             "/assets/index-Bmc0lBqA", "/../index.html", ""}) {
        EXPECT_EQ(set.find(miss), nullptr) << miss;
    }
    EmbeddedAssetSet moved = std::move(set);
    ASSERT_NE(moved.find("/index.html"), nullptr);
    EXPECT_EQ(*moved.read(*moved.find("/index.html")), files[0].content);
}

TEST(EmbeddedAssets, DamagedStreamIsAnErrorNotACrash) {
    std::string packed = brotli_compress("hallo welt, hallo welt, hallo welt");
    std::vector<uint8_t> bytes(packed.begin(), packed.end());
    EXPECT_EQ(*brotli_decompress(bytes, 34), "hallo welt, hallo welt, hallo welt");
    EXPECT_FALSE(brotli_decompress(bytes, 10).ok());  // more data than recorded
    EXPECT_FALSE(brotli_decompress(bytes, 40).ok());  // less data than recorded
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(brotli_decompress(bytes, 34).ok());
}

TEST(EmbeddedAssets, PerfectHashPutsEveryPathInItsOwnSlot) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("/assets/chunk-" + std::to_string(i) + ".js");
    std::vector<std::string_view> paths(names.begin(), names.end());
    auto ph = find_perfect_hash(paths);
    ASSERT_TRUE(ph.has_value());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(ph->slots[perfect_hash_slot(paths[i], ph->displacements.data(), ph->displacements.size(),
                                              ph->slots.size())],
                  i + 1);
    }
}

TEST(EmbeddedAssets, ContentTypes) {
    EXPECT_EQ(asset_mime("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(asset_mime("/assets/a.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(asset_mime("/assets/pdf.worker.min-CIqJB0yW.mjs"), "text/javascript; charset=utf-8");
    EXPECT_EQ(asset_mime("/assets/a.css"), "text/css; charset=utf-8");
    EXPECT_EQ(asset_mime("/assets/a.js.map"), "application/json");
    EXPECT_EQ(asset_mime("/x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace sk::host
