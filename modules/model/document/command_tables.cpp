// The JSON form of the records of the command channel: one table each, in declared order, which
// is the writing order and the order of the array form.

#include "model/document/command_records.hpp"
#include "model/document/document_schema.hpp"

namespace sk::doc::schema {

namespace {

// Omit stands beside Def or Opt wherever it is used below: a member the writer leaves out must
// also be allowed to be missing when the record is read back. Opt without Omit keeps the member
// and writes null.
constexpr Presence Def = Presence::Default;
constexpr Presence Opt = Presence::Optional;
constexpr WriteRule Omit = WriteRule::OmitEmpty;

namespace p = sk::doc::primitive;
namespace s = sk::doc::startup;

// The names are tied to the enumerators by position alone: LibreDwg is 0 and takes the first text,
// Oda is 1 and takes the second. A new enumerator needs its name at the same place.
constexpr std::string_view kDwgConverterKinds[] = {"libreDwg", "oda"};
constexpr std::string_view kUpdateSources[] = {"builtIn", "custom"};

// A member pointer and its JSON name stand side by side in each entry, so renaming the C++ member
// leaves the JSON unchanged, while changing the text changes what the page has to send. Moving an
// entry changes the array form.
constexpr Field kPolyline[] = {field<&p::Polyline::points>("points"), field<&p::Polyline::closed>("closed"),
                               field<&p::Polyline::width>("width", Def)};
constexpr Field kPrimitiveText[] = {field<&p::Text::position>("position"), field<&p::Text::text>("text"),
                                    field<&p::Text::size>("size"),
                                    field<&p::Text::rotation>("rotation", Def)};
// The items are unions, so each one goes through the kind table for Primitive near the end, not
// through a field list of its own.
constexpr Field kPrimitiveLayer[] = {field<&PrimitiveLayer::name>("name"),
                                     field<&PrimitiveLayer::visible>("visible"),
                                     field<&PrimitiveLayer::items>("items")};
constexpr Field kTable[] = {field<&Table::title>("title"), field<&Table::headers>("headers"),
                            field<&Table::rows>("rows")};

// The writer leaves out a wide that is false, and Def gives false back when the member is missing.
constexpr Field kFieldSpec[] = {field<&FieldSpec::key>("key"), field<&FieldSpec::label>("label"),
                                field<&FieldSpec::wide>("wide", Def, Omit)};
constexpr Field kTitleBlockLayout[] = {
    field<&TitleBlockLayout::width>("width"),
    field<&TitleBlockLayout::title_height>("titleHeight"),
    field<&TitleBlockLayout::row_height>("rowHeight"),
    field<&TitleBlockLayout::logo_width>("logoWidth"),
    field<&TitleBlockLayout::columns>("columns"),
    field<&TitleBlockLayout::font_size>("fontSize"),
    field<&TitleBlockLayout::title_font_size>("titleFontSize"),
    field<&TitleBlockLayout::fields>("fields"),
};
constexpr Field kLegendLayout[] = {field<&LegendLayout::width>("width"),
                                   field<&LegendLayout::height>("height")};
// The legend has no Omit, so a template without one still carries the member, as null.
constexpr Field kTemplate[] = {
    field<&Template::id>("id"),
    field<&Template::plan_type>("planType"),
    field<&Template::name>("name"),
    field<&Template::default_title>("defaultTitle"),
    field<&Template::title_block>("titleBlock"),
    field<&Template::legend>("legend", Opt),
};

constexpr Field kPageSvg[] = {field<&PageSvg::svg>("svg"), field<&PageSvg::width_mm>("widthMm"),
                              field<&PageSvg::height_mm>("heightMm")};

// The sizes are doubles here and floats in PageSvg, although both records use the names widthMm
// and heightMm.
constexpr Field kTavoPage[] = {field<&TavoPage::id>("id"), field<&TavoPage::name>("name"),
                               field<&TavoPage::svg>("svg"), field<&TavoPage::width_mm>("widthMm"),
                               field<&TavoPage::height_mm>("heightMm")};
// The findings are a raw JSON value here, whereas TavoUpload reads its findings as typed records.
// A change to kTavoFinding therefore does not affect what a session carries.
constexpr Field kTavoSession[] = {field<&TavoSession::plan_id>("planId"), field<&TavoSession::title>("title"),
                                  field<&TavoSession::pages>("pages"),
                                  field<&TavoSession::findings>("findings", Def)};
// Only the id, the page and the position lack a Def. A finding with nothing else still reads, with
// number 0, empty texts and no photos.
constexpr Field kTavoFinding[] = {
    field<&TavoFinding::id>("id"),
    field<&TavoFinding::page_id>("pageId"),
    field<&TavoFinding::x>("x"),
    field<&TavoFinding::y>("y"),
    field<&TavoFinding::number>("number", Def),
    field<&TavoFinding::title>("title", Def),
    field<&TavoFinding::note>("note", Def),
    field<&TavoFinding::status>("status", Def),
    field<&TavoFinding::created>("created", Def),
    field<&TavoFinding::author>("author", Def),
    field<&TavoFinding::photos>("photos", Def),
};
constexpr Field kTavoUpload[] = {field<&TavoUpload::plan_id>("planId"),
                                 field<&TavoUpload::findings>("findings")};
constexpr Field kTavoInfo[] = {field<&TavoInfo::url>("url"), field<&TavoInfo::port>("port"),
                               field<&TavoInfo::qr_svg>("qrSvg")};
constexpr Field kPublished[] = {field<&Published::id>("id"), field<&Published::token>("token")};

constexpr Field kImportedLayer[] = {field<&ImportedLayer::name>("name"),
                                    field<&ImportedLayer::entities>("entities")};
constexpr Field kDxfImport[] = {
    field<&DxfImport::layers>("layers"), field<&DxfImport::bounds>("bounds"), field<&DxfImport::unit>("unit"),
    field<&DxfImport::entity_count>("entityCount"), field<&DxfImport::warnings>("warnings")};
constexpr Field kDxfExportReport[] = {field<&DxfExportReport::entity_count>("entityCount"),
                                      field<&DxfExportReport::warnings>("warnings")};
// The report stays a nested record under its own name, so its members do not mix with the path.
constexpr Field kDxfExportResult[] = {field<&DxfExportResult::path>("path"),
                                      field<&DxfExportResult::report>("report")};
constexpr Field kImportedImage[] = {field<&ImportedImage::mime>("mime"), field<&ImportedImage::data>("data"),
                                    field<&ImportedImage::width_px>("widthPx"),
                                    field<&ImportedImage::height_px>("heightPx")};
constexpr Field kDwgConverter[] = {field<&DwgConverter::kind>("kind"), field<&DwgConverter::path>("path"),
                                   field<&DwgConverter::bundled>("bundled")};

constexpr Field kSymbolLibrary[] = {field<&SymbolLibrary::symbols>("symbols", Def),
                                    field<&SymbolLibrary::assets>("assets", Def)};
// With Omit, a save that has nothing to tell answers with path and document alone, not with a null
// notice.
constexpr Field kSavedPlan[] = {field<&SavedPlan::path>("path"), field<&SavedPlan::document>("document"),
                                field<&SavedPlan::notice>("notice", Def, Omit)};

// WriteOnly is what keeps a sameComputer found in a lock file from being taken over: the member
// stays false until the command layer sets it. The other three have Def, so a lock file that lacks
// one of them still yields the rest.
constexpr Field kLockOwner[] = {field<&LockOwner::user>("user", Def),
                                field<&LockOwner::computer>("computer", Def),
                                field<&LockOwner::since>("since", Def),
                                field<&LockOwner::same_computer>("sameComputer", Presence::WriteOnly)};
// Seconds and nanoseconds stay apart, and each is exact even where a JSON number is held as a
// double. One joint count of nanoseconds, around 1.7e18 today, would lie beyond 2^53 and lose its
// last digits.
constexpr Field kPlanFileStamp[] = {field<&PlanFileStamp::size>("size"),
                                    field<&PlanFileStamp::modified_sec>("modifiedSec"),
                                    field<&PlanFileStamp::modified_nsec>("modifiedNsec")};
constexpr Field kAutosaveInfo[] = {
    field<&AutosaveInfo::key>("key"), field<&AutosaveInfo::original_path>("originalPath", Opt),
    field<&AutosaveInfo::title>("title"), field<&AutosaveInfo::saved_at>("savedAt")};
// The first four entries must match kAutosaveInfo in name and order, and planFile must stay last:
// the array form goes by position, so an entry put before it would shift the members that readers
// of the shorter record expect.
constexpr Field kAutosaveInfoFile[] = {
    field<&AutosaveInfoFile::key>("key"), field<&AutosaveInfoFile::original_path>("originalPath", Opt),
    field<&AutosaveInfoFile::title>("title"), field<&AutosaveInfoFile::saved_at>("savedAt"),
    field<&AutosaveInfoFile::plan_file>("planFile", Opt, Omit)};
constexpr Field kStartupOpen[] = {field<&s::Open::path>("path")};
// The table treats url and source one by one. That both are null together is up to the code that
// fills the record.
constexpr Field kUpdateConfig[] = {field<&UpdateConfig::current_version>("currentVersion"),
                                   field<&UpdateConfig::url>("url", Opt),
                                   field<&UpdateConfig::source>("source", Opt)};
constexpr Field kAvailableUpdate[] = {
    field<&AvailableUpdate::version>("version"), field<&AvailableUpdate::current_version>("currentVersion"),
    field<&AvailableUpdate::notes>("notes", Opt), field<&AvailableUpdate::date>("date", Opt)};
// An error without issues is written with code and message only.
constexpr Field kCommandError[] = {field<&CommandError::code>("code"),
                                   field<&CommandError::message>("message"),
                                   field<&CommandError::issues>("issues", Def, Omit)};

}  // namespace

// The flag after the name tells a plain record (false) from an alternative of a union (true). The
// semicolon is part of the macro, so its uses carry none. Each use defines a static member by full
// specialization, which may stand only once in the program and so belongs in a source file, not in
// the header.
#define SK_RECORD(T, name, fields) \
    template <>                    \
    const RecordTable Schema<T>::table{name, false, fields};
#define SK_VARIANT(T, name, fields) \
    template <>                     \
    const RecordTable Schema<T>::table{name, true, fields};
// For alternatives without members: the field list is empty and the tag says everything.
#define SK_UNIT_VARIANT(T, name) \
    template <>                  \
    const RecordTable Schema<T>::table{name, true, {}};

template <>
const EnumTable EnumNames<DwgConverterKind>::table{kDwgConverterKinds};
template <>
const EnumTable EnumNames<UpdateSource>::table{kUpdateSources};

SK_VARIANT(p::Polyline, "Primitive::Polyline", kPolyline)
SK_VARIANT(p::Text, "Primitive::Text", kPrimitiveText)
SK_RECORD(PrimitiveLayer, "PrimitiveLayer", kPrimitiveLayer)
SK_RECORD(Table, "Table", kTable)
SK_RECORD(FieldSpec, "FieldSpec", kFieldSpec)
SK_RECORD(TitleBlockLayout, "TitleBlockLayout", kTitleBlockLayout)
SK_RECORD(LegendLayout, "LegendLayout", kLegendLayout)
SK_RECORD(Template, "Template", kTemplate)
SK_RECORD(PageSvg, "PageSvg", kPageSvg)
SK_RECORD(TavoPage, "TavoPage", kTavoPage)
SK_RECORD(TavoSession, "TavoSession", kTavoSession)
SK_RECORD(TavoFinding, "TavoFinding", kTavoFinding)
SK_RECORD(TavoUpload, "TavoUpload", kTavoUpload)
SK_RECORD(TavoInfo, "TavoInfo", kTavoInfo)
SK_RECORD(Published, "Published", kPublished)
SK_RECORD(ImportedLayer, "ImportedLayer", kImportedLayer)
SK_RECORD(DxfImport, "DxfImport", kDxfImport)
SK_RECORD(DxfExportReport, "DxfExportReport", kDxfExportReport)
SK_RECORD(DxfExportResult, "DxfExportResult", kDxfExportResult)
SK_RECORD(ImportedImage, "ImportedImage", kImportedImage)
SK_RECORD(DwgConverter, "DwgConverter", kDwgConverter)
SK_RECORD(SymbolLibrary, "SymbolLibrary", kSymbolLibrary)
SK_RECORD(SavedPlan, "SavedPlan", kSavedPlan)
SK_RECORD(LockOwner, "LockOwner", kLockOwner)
SK_RECORD(PlanFileStamp, "PlanFileStamp", kPlanFileStamp)
SK_RECORD(AutosaveInfo, "AutosaveInfo", kAutosaveInfo)
SK_RECORD(AutosaveInfoFile, "AutosaveInfo", kAutosaveInfoFile)
SK_UNIT_VARIANT(s::None, "StartupAction::None")
SK_UNIT_VARIANT(s::New, "StartupAction::New")
SK_VARIANT(s::Open, "StartupAction::Open", kStartupOpen)
SK_UNIT_VARIANT(s::LastSession, "StartupAction::LastSession")
SK_RECORD(UpdateConfig, "UpdateConfig", kUpdateConfig)
SK_RECORD(AvailableUpdate, "AvailableUpdate", kAvailableUpdate)
SK_RECORD(CommandError, "CommandError", kCommandError)

namespace {

// Each entry ties a tag to a table, and its place must equal the index of that type in the
// variant: Polyline is 0, Text is 1. Only addresses of the tables are taken, so these arrays can
// be constexpr although the tables are merely const.
constexpr VariantEntry kPrimitiveVariants[] = {
    {"polyline", &Schema<p::Polyline>::table},
    {"text", &Schema<p::Text>::table},
};
// The order follows StartupAction::Variant, where None comes first and is thus what a
// default-constructed action holds.
constexpr VariantEntry kStartupVariants[] = {
    {"none", &Schema<s::None>::table},
    {"new", &Schema<s::New>::table},
    {"open", &Schema<s::Open>::table},
    {"lastSession", &Schema<s::LastSession>::table},
};
// The number first: a text that holds digits stays a text.
constexpr const Codec* kCellAlternatives[] = {&ValueType<double>::codec, &ValueType<std::string>::codec};

// These compare counts, not order: an alternative added without its entry stops the build, but two
// swapped entries still compile.
static_assert(std::size(kPrimitiveVariants) == std::variant_size_v<Primitive::Variant>);
static_assert(std::size(kStartupVariants) == std::variant_size_v<StartupAction::Variant>);
static_assert(std::size(kCellAlternatives) == std::variant_size_v<Cell::Untagged>);

}  // namespace

// The second text names the member that holds the tag, so a text primitive has kind "text".
template <>
const UnionTable UnionSchema<Primitive>::table{"Primitive", "kind", kPrimitiveVariants};
template <>
const UnionTable UnionSchema<StartupAction>::table{"StartupAction", "kind", kStartupVariants};
// A cell has no tag member; the JSON type of the value decides. A bare 3 goes to the double codec,
// while "3" in quotes falls through to the string codec.
template <>
const UntaggedTable UntaggedSchema<Cell>::table{"Cell", kCellAlternatives};

}  // namespace sk::doc::schema
