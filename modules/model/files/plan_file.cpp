#include "model/files/plan_file.hpp"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "model/json/describe.hpp"
#include "model/json/parse.hpp"
#include "model/json/writer.hpp"

namespace sk::files {

namespace {

// The asset ids that the document refers to: underlays on every layer of every page and among
// the children of every custom symbol, inside groups at any depth, and the photos of findings.
// Groups are walked with a stack of our own, so no nesting depth can exhaust the call stack.
std::set<std::string_view> referenced_asset_ids(const doc::Document& d) {
    std::set<std::string_view> ids;
    std::vector<const std::vector<doc::Entity>*> pending;
    for (const doc::Page& page : d.pages) {
        for (const doc::Layer& layer : page.layers) pending.push_back(&layer.entities);
    }
    for (const doc::CustomSymbol& symbol : d.custom_symbols) pending.push_back(&symbol.children);
    while (!pending.empty()) {
        const std::vector<doc::Entity>* list = pending.back();
        pending.pop_back();
        for (const doc::Entity& e : *list) {
            if (const auto* u = e.get_if<doc::entity::Underlay>())
                ids.insert(u->asset_id);
            else if (const auto* g = e.get_if<doc::entity::Group>())
                pending.push_back(&g->children);
        }
    }
    for (const doc::Finding& f : d.findings) {
        for (const std::string& photo : f.photos) ids.insert(photo);
    }
    return ids;
}

// Hands the JSON writer's output to the deflating entry and keeps the entry's own refusal (the
// size limit), which the writer only sees as a failed sink.
class EntrySink final : public json::ByteSink {
  public:
    explicit EntrySink(DocumentJsonOut& out) : out_(out) {}
    Result<void, json::SinkError> write(std::string_view bytes) override {
        auto r = out_.write(bytes);
        if (r) return {};
        failure_ = std::move(r).error();
        return Err{json::SinkError{0, failure_->message}};
    }
    const std::optional<PlanFileError>& failure() const { return failure_; }

  private:
    DocumentJsonOut& out_;
    std::optional<PlanFileError> failure_;
};

Result<doc::Document, PlanFileError> read_from(PlanContainerReader& container) {
    auto text = container.read_document_json();
    if (!text) return Err{std::move(text).error()};
    auto value = json::parse(json::without_byte_order_mark(*text));
    if (!value) return Err{PlanFileError::json(value.error().text())};
    text->clear();
    text->shrink_to_fit();

    const json::Value* version = value->is_object() ? value->find("schemaVersion") : nullptr;
    if (!version || !version->is_uint()) return Err{PlanFileError::invalid("schemaVersion fehlt")};
    // A version beyond 32 bits is newer still, not its low 32 bits.
    if (version->as_uint() > kCurrentSchemaVersion) {
        return Err{PlanFileError::too_new(version->as_uint(), kCurrentSchemaVersion)};
    }
    auto migrated =
        migrate_document(std::move(value).value(), static_cast<std::uint32_t>(version->as_uint()));
    if (!migrated) return Err{std::move(migrated).error()};
    auto document = doc::document_from_json_value(std::move(migrated).value());
    if (!document) {
        const doc::ReadError& e = document.error();
        return Err{PlanFileError::json(
            e.position == json::Position{} ? e.message : json::at_position(e.message, e.position))};
    }

    for (auto& [id, asset] : document->assets) {
        auto bytes = container.read_asset(id);
        if (!bytes) return Err{std::move(bytes).error()};
        asset.data = base64_encode(*bytes);
    }
    return std::move(document).value();
}

}  // namespace

Result<json::Value, PlanFileError> migrate_document(json::Value value, std::uint32_t version) {
    if (version == 0) {
        return Err{
            PlanFileError::invalid("Schema-Version " + std::to_string(version) + " wird nicht unterstützt")};
    }
    return value;
}

Result<void, PlanFileError> write_plan_file(const doc::Document& document,
                                            const std::filesystem::path& path) {
    const std::set<std::string_view> referenced = referenced_asset_ids(document);

    // Everything that could refuse the document is checked before the disk is touched.
    std::vector<std::pair<std::string_view, std::string_view>> kept;
    for (const auto& [id, asset] : document.assets) {
        if (referenced.count(id)) kept.emplace_back(id, asset.data);
    }
    auto queue = queue_assets(kept);
    if (!queue) return Err{std::move(queue).error()};

    // The copy that is written: the kept assets with empty data, everything else as it is.
    doc::Document copy = document;
    copy.assets.clear();
    for (const auto& [id, data] : kept) {
        copy.assets.emplace(id, doc::Asset{document.assets.find(id)->second.mime, {}});
    }

    auto write_document = [&](DocumentJsonOut& out) -> Result<void, PlanFileError> {
        EntrySink sink(out);
        json::CompactJsonWriter writer(sink);
        auto written = doc::serialize_document(copy, writer);
        if (sink.failure()) return Err{*sink.failure()};
        if (!written) return Err{PlanFileError::json(doc::write_error_text(written.error()))};
        return {};
    };
    return write_plan_container(path, write_document, *queue);
}

Result<doc::Document, PlanFileError> read_plan_file(const std::filesystem::path& path) {
    auto container = PlanContainerReader::open(path);
    if (!container) return Err{std::move(container).error()};
    return read_from(*container);
}

Result<doc::Document, PlanFileError> read_plan_bytes(std::string_view bytes) {
    auto container = PlanContainerReader::open_bytes(bytes);
    if (!container) return Err{std::move(container).error()};
    return read_from(*container);
}

}  // namespace sk::files
