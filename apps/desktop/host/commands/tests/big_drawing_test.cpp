// A plan that holds an ordinary large DXF drawing, through the real table as the window calls it:
// imported, saved, written as a crash copy and opened again from both.

#include <gtest/gtest.h>

#include "commands/import_commands.hpp"
#include "commands/plan_commands.hpp"
#include "dxf_maker.hpp"
#include "io-import/dxf_import.hpp"
#include "model/document/document_json.hpp"
#include "model/document/record_json.hpp"
#include "model/files/plan_container.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class CountingSink final : public json::ByteSink {
  public:
    Result<void, json::SinkError> write(std::string_view bytes) override {
        count += bytes.size();
        return {};
    }
    std::uint64_t count = 0;
};

std::string quoted(const fs::path& p) { return json_string(p.string()); }

std::uint64_t points_of(const doc::Document& d) {
    std::uint64_t n = 0;
    for (const doc::Layer& l : d.pages[0].layers)
        for (const doc::Entity& e : l.entities)
            if (const auto* line = e.get_if<doc::entity::Line>()) n += line->points.size();
    return n;
}

TEST(BigDrawing, PlanWithALargeDrawingSavesWritesItsCrashCopyAndOpensAgain) {
    TempDir dir;
    test::Program p(dir / "data" / "settings.json");
    add_import_commands(p.table);
    const fs::path dxf = dir / "Verwaltungsbau.dxf";
    test::write_text(dxf, bench::make_floor_dxf({10000}));

    auto drawing = doc::read_json_text<doc::DxfImport>(p.ok("import_dxf", "{\"path\":" + quoted(dxf) + "}"));
    ASSERT_TRUE(drawing.ok());
    EXPECT_EQ(drawing->entity_count, 144200u);
    const doc::Document plan = bench::plan_with_drawing(std::move(drawing).value());
    ASSERT_EQ(points_of(plan), 2217800u);
    // In one line per coordinate this plan would be beyond what a plan file may hold.
    CountingSink pretty;
    json::PrettyJsonWriter pretty_writer(pretty);
    ASSERT_TRUE(doc::serialize_document(plan, pretty_writer).ok());
    EXPECT_GT(pretty.count, files::kDocumentJsonLimit);

    const std::string text = doc::document_file_text(plan).value();
    const fs::path saved = dir / "Verwaltungsbau.skplan";
    const std::string reply =
        p.ok("save_plan", "{\"path\":" + quoted(saved) + ",\"document\":" + text + ",\"force\":false}");
    ASSERT_EQ(reply.rfind("{\"path\":" + quoted(saved) + ",\"document\":", 0), 0u) << reply.substr(0, 200);
    EXPECT_EQ(p.ok("write_autosave",
                   "{\"key\":\"gross\",\"originalPath\":" + quoted(saved) + ",\"document\":" + text + "}")
                  .front(),
              '"');

    // What the file holds: the whole document, well within the reader's limit.
    auto container = files::PlanContainerReader::open(saved);
    ASSERT_TRUE(container.ok());
    const std::uint64_t held = container->read_document_json().value().size();
    EXPECT_LT(held, files::kDocumentJsonLimit / 2);
    EXPECT_LT(held / points_of(plan), 56u);

    // A reply holds the document in the file's own form, so equal texts are equal documents.
    const std::string prefix = "{\"path\":" + quoted(saved) + ",\"document\":";
    const std::string stamped = reply.substr(prefix.size(), reply.size() - prefix.size() - 1);
    EXPECT_NE(stamped.find("\"appVersion\":" + json_string(std::string(program_version()))),
              std::string::npos);
    EXPECT_TRUE(p.ok("open_plan", "{\"path\":" + quoted(saved) + "}") == stamped);
    EXPECT_TRUE(p.ok("load_autosave", "{\"key\":\"gross\"}") == text);
}

// What the import lets through fits a plan next to what else the plan holds; what would not fit is
// refused by the import, before anyone works on it.
TEST(BigDrawing, EveryDrawingTheImportTakesFitsAPlan) {
    const std::string dxf = bench::make_floor_dxf({300});
    auto taken = imp::import_dxf_bytes(dxf, 1.0);
    ASSERT_TRUE(taken.ok());
    const std::uint64_t measured = imp::imported_document_bytes(taken->layers);
    const std::uint64_t entities = taken->entity_count;
    const std::string alone = doc::document_file_text(bench::plan_with_drawing(doc::DxfImport{})).value();
    const std::string with =
        doc::document_file_text(bench::plan_with_drawing(std::move(taken).value())).value();
    // The measure never falls short of what the drawing adds to the plan's text.
    EXPECT_GE(measured, with.size() - alone.size());
    EXPECT_LT(measured, (with.size() - alone.size()) * 21 / 20);

    // Beside a drawing at the import's bound a plan keeps room for its own objects.
    EXPECT_GE(files::kDocumentJsonLimit - imp::kDxfDocumentBudget, std::uint64_t(32) << 20);

    imp::DxfLimits tight;
    tight.document_bytes = measured - 1;
    auto refused = imp::import_dxf_bytes(dxf, 1.0, tight);
    ASSERT_FALSE(refused.ok());
    const std::string text = refused.error().display();
    EXPECT_EQ(text.rfind("Die Zeichnung ist zu groß für einen Plan: ihre " +
                             std::to_string(entities).insert(1, ".") + " Objekte brauchen ",
                         0),
              0u)
        << text;
    tight.document_bytes = measured;
    EXPECT_TRUE(imp::import_dxf_bytes(dxf, 1.0, tight).ok());
}

}  // namespace
}  // namespace sk::cmd
