#pragma once
// The records that cross the command channel besides the plan document: what the page sends for
// export, printing, templates and the companion, what the host answers after imports and exports,
// and the small application records (lock holder, recovery copies, start-up action, errors).
// Their tables are in command_tables.cpp; they are read and written by the one record engine
// (record_json.hpp) like the document's records.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/document/document.hpp"
#include "model/document/draft.hpp"
#include "model/document/schema.hpp"
#include "model/json/value.hpp"

namespace sk::doc {

// ---- DXF export: one page decomposed into layers of primitives ----

namespace primitive {
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
    double width = 0.0;  // only walls give one: their thickness in world millimetres
    friend bool operator==(const Polyline&, const Polyline&) = default;
};
struct Text {
    Point position;
    std::string text;
    double size = 0.0;
    double rotation = 0.0;  // degrees
    friend bool operator==(const Text&, const Text&) = default;
};
}  // namespace primitive

struct Primitive {
    using Variant = std::variant<primitive::Polyline, primitive::Text>;
    Variant v;
    friend bool operator==(const Primitive&, const Primitive&) = default;
};

struct PrimitiveLayer {
    std::string name;
    bool visible = false;
    std::vector<Primitive> items;
    friend bool operator==(const PrimitiveLayer&, const PrimitiveLayer&) = default;
};

// ---- bill of quantities ----

// A number or a text; a number is tried first, so "3" stays a text.
struct Cell {
    using Untagged = std::variant<double, std::string>;
    Untagged v;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Table {
    std::string title;
    std::vector<std::string> headers;
    std::vector<std::vector<Cell>> rows;  // rows need not be as long as the headers
    friend bool operator==(const Table&, const Table&) = default;
};

// ---- title-block templates ----

struct FieldSpec {
    std::string key;
    std::string label;
    bool wide = false;
    friend bool operator==(const FieldSpec&, const FieldSpec&) = default;
};

struct TitleBlockLayout {
    double width = 0.0;
    double title_height = 0.0;
    double row_height = 0.0;
    double logo_width = 0.0;
    std::uint64_t columns = 0;
    double font_size = 0.0;
    double title_font_size = 0.0;
    std::vector<FieldSpec> fields;
    friend bool operator==(const TitleBlockLayout&, const TitleBlockLayout&) = default;
};

struct LegendLayout {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const LegendLayout&, const LegendLayout&) = default;
};

struct Template {
    std::string id;
    PlanType plan_type = PlanType::EscapeRescue;
    std::string name;
    std::string default_title;
    TitleBlockLayout title_block;
    std::optional<LegendLayout> legend;  // written as null when absent
    friend bool operator==(const Template&, const Template&) = default;
};

// ---- rendered pages for export and printing ----

struct PageSvg {
    std::string svg;
    float width_mm = 0.0f;
    float height_mm = 0.0f;
    friend bool operator==(const PageSvg&, const PageSvg&) = default;
};

// ---- the on-site companion ----

struct TavoPage {
    std::string id;
    std::string name;
    std::string svg;
    double width_mm = 0.0;
    double height_mm = 0.0;
    friend bool operator==(const TavoPage&, const TavoPage&) = default;
};

struct TavoSession {
    std::string plan_id;
    std::string title;
    std::vector<TavoPage> pages;
    json::Value findings;  // served to the phones as the page sent it, never looked into
    friend bool operator==(const TavoSession&, const TavoSession&) = default;
};

// One finding as a phone sends it; the status is kept as any text the phone wrote.
struct TavoFinding {
    std::string id;
    std::string page_id;
    double x = 0.0;
    double y = 0.0;
    std::uint32_t number = 0;
    std::string title;
    std::string note;
    std::string status;
    std::string created;
    std::string author;
    std::vector<std::string> photos;  // data URLs of JPEG images
    friend bool operator==(const TavoFinding&, const TavoFinding&) = default;
};

struct TavoUpload {
    std::string plan_id;
    std::vector<TavoFinding> findings;
    friend bool operator==(const TavoUpload&, const TavoUpload&) = default;
};

// The address of the running phone server, as tavo_start answers it.
struct TavoInfo {
    std::string url;
    std::uint16_t port = 0;
    std::string qr_svg;
    friend bool operator==(const TavoInfo&, const TavoInfo&) = default;
};

// The company server's answer to publishing a walk.
struct Published {
    std::int64_t id = 0;
    std::string token;
    friend bool operator==(const Published&, const Published&) = default;
};

// ---- import and export results ----

struct ImportedLayer {
    std::string name;
    std::vector<Entity> entities;
    friend bool operator==(const ImportedLayer&, const ImportedLayer&) = default;
};

struct DxfImport {
    std::vector<ImportedLayer> layers;
    Rect bounds;       // world millimetres
    std::string unit;  // the drawing unit the import chose
    std::uint64_t entity_count = 0;
    std::vector<std::string> warnings;
    friend bool operator==(const DxfImport&, const DxfImport&) = default;
};

struct DxfExportReport {
    std::uint64_t entity_count = 0;
    std::vector<std::string> warnings;
    friend bool operator==(const DxfExportReport&, const DxfExportReport&) = default;
};

struct DxfExportResult {
    std::string path;
    DxfExportReport report;
    friend bool operator==(const DxfExportResult&, const DxfExportResult&) = default;
};

struct ImportedImage {
    std::string mime;
    std::string data;  // standard base64
    std::uint32_t width_px = 0;
    std::uint32_t height_px = 0;
    friend bool operator==(const ImportedImage&, const ImportedImage&) = default;
};

enum class DwgConverterKind : std::uint8_t { LibreDwg, Oda };

struct DwgConverter {
    DwgConverterKind kind = DwgConverterKind::LibreDwg;
    std::string path;
    bool bundled = false;
    friend bool operator==(const DwgConverter&, const DwgConverter&) = default;
};

// ---- plans and libraries ----

struct SymbolLibrary {
    std::vector<CustomSymbol> symbols;
    std::map<std::string, Asset, std::less<>> assets;  // keyed by asset id
    friend bool operator==(const SymbolLibrary&, const SymbolLibrary&) = default;
};

struct SavedPlan {
    std::string path;
    Document document;
    // What the user should know about the save that is no failure (the file had further names that
    // keep the old content); left out of the reply when there is nothing to say.
    std::optional<std::string> notice;
    friend bool operator==(const SavedPlan&, const SavedPlan&) = default;
};

// ---- application records ----

// Who holds a plan lock. sameComputer is never read from a lock file: the command layer sets it
// by comparing the computer read with this computer's name.
struct LockOwner {
    std::string user;
    std::string computer;
    std::string since;  // RFC 3339, UTC
    bool same_computer = false;
    friend bool operator==(const LockOwner&, const LockOwner&) = default;
};

// Size and last-write time of a plan file, as the file system reported them.
struct PlanFileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_sec = 0;
    std::int64_t modified_nsec = 0;
    friend bool operator==(const PlanFileStamp&, const PlanFileStamp&) = default;
};

// One crash-recovery copy.
struct AutosaveInfo {
    std::string key;
    std::optional<std::string> original_path;  // none for a plan never saved; written as null
    std::string title;
    std::string saved_at;  // RFC 3339, UTC
    friend bool operator==(const AutosaveInfo&, const AutosaveInfo&) = default;
};

// The information file of a copy: the record above and, after it, the plan file as the copied
// document knew it (opened or last saved), so that saving a restored copy still notices a
// colleague's save in between. Readers of the record above pass over the extra member; copies
// written before it was kept have none.
struct AutosaveInfoFile {
    std::string key;
    std::optional<std::string> original_path;
    std::string title;
    std::string saved_at;
    std::optional<PlanFileStamp> plan_file;  // left out when none
    friend bool operator==(const AutosaveInfoFile&, const AutosaveInfoFile&) = default;
};

namespace startup {
struct None {
    friend bool operator==(const None&, const None&) = default;
};
struct New {
    friend bool operator==(const New&, const New&) = default;
};
struct Open {
    std::string path;
    friend bool operator==(const Open&, const Open&) = default;
};
struct LastSession {
    friend bool operator==(const LastSession&, const LastSession&) = default;
};
}  // namespace startup

struct StartupAction {
    using Variant = std::variant<startup::None, startup::New, startup::Open, startup::LastSession>;
    Variant v;
    friend bool operator==(const StartupAction&, const StartupAction&) = default;
};

// ---- updates ----

enum class UpdateSource : std::uint8_t { BuiltIn, Custom };

// The update location in effect: the user's setting, else the built-in one, else none.
struct UpdateConfig {
    std::string current_version;
    std::optional<std::string> url;      // written as null when there is none
    std::optional<UpdateSource> source;  // null exactly when url is
    friend bool operator==(const UpdateConfig&, const UpdateConfig&) = default;
};

// A newer version the update location offers.
struct AvailableUpdate {
    std::string version;
    std::string current_version;
    std::optional<std::string> notes;  // written as null when absent
    std::optional<std::string> date;   // RFC 3339; written as null when absent
    friend bool operator==(const AvailableUpdate&, const AvailableUpdate&) = default;
};

// The reply of a failed command (its issues are the draft rules' findings, DraftIssue). Its members go out
// in the order code, message, issues, and issues only when there are any.
struct CommandError {
    std::string code;
    std::string message;
    std::vector<DraftIssue> issues;
    friend bool operator==(const CommandError&, const CommandError&) = default;
};

}  // namespace sk::doc

SK_SCHEMA_RECORD(sk::doc::primitive::Polyline)
SK_SCHEMA_RECORD(sk::doc::primitive::Text)
SK_SCHEMA_UNION(sk::doc::Primitive)
SK_SCHEMA_RECORD(sk::doc::PrimitiveLayer)
SK_SCHEMA_UNTAGGED(sk::doc::Cell)
SK_SCHEMA_RECORD(sk::doc::Table)
SK_SCHEMA_RECORD(sk::doc::FieldSpec)
SK_SCHEMA_RECORD(sk::doc::TitleBlockLayout)
SK_SCHEMA_RECORD(sk::doc::LegendLayout)
SK_SCHEMA_RECORD(sk::doc::Template)
SK_SCHEMA_RECORD(sk::doc::PageSvg)
SK_SCHEMA_RECORD(sk::doc::TavoPage)
SK_SCHEMA_RECORD(sk::doc::TavoSession)
SK_SCHEMA_RECORD(sk::doc::TavoFinding)
SK_SCHEMA_RECORD(sk::doc::TavoUpload)
SK_SCHEMA_RECORD(sk::doc::TavoInfo)
SK_SCHEMA_RECORD(sk::doc::Published)
SK_SCHEMA_RECORD(sk::doc::ImportedLayer)
SK_SCHEMA_RECORD(sk::doc::DxfImport)
SK_SCHEMA_RECORD(sk::doc::DxfExportReport)
SK_SCHEMA_RECORD(sk::doc::DxfExportResult)
SK_SCHEMA_RECORD(sk::doc::ImportedImage)
SK_SCHEMA_ENUM(sk::doc::DwgConverterKind)
SK_SCHEMA_RECORD(sk::doc::DwgConverter)
SK_SCHEMA_RECORD(sk::doc::SymbolLibrary)
SK_SCHEMA_RECORD(sk::doc::SavedPlan)
SK_SCHEMA_RECORD(sk::doc::LockOwner)
SK_SCHEMA_RECORD(sk::doc::PlanFileStamp)
SK_SCHEMA_RECORD(sk::doc::AutosaveInfo)
SK_SCHEMA_RECORD(sk::doc::AutosaveInfoFile)
SK_SCHEMA_RECORD(sk::doc::startup::None)
SK_SCHEMA_RECORD(sk::doc::startup::New)
SK_SCHEMA_RECORD(sk::doc::startup::Open)
SK_SCHEMA_RECORD(sk::doc::startup::LastSession)
SK_SCHEMA_UNION(sk::doc::StartupAction)
SK_SCHEMA_ENUM(sk::doc::UpdateSource)
SK_SCHEMA_RECORD(sk::doc::UpdateConfig)
SK_SCHEMA_RECORD(sk::doc::AvailableUpdate)
SK_SCHEMA_RECORD(sk::doc::CommandError)
