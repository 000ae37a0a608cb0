// The JSON form of every record of the plan document: one table each, in declared order, which
// is the writing order and the order of the array form. Defaults are the members' initial values.

#include "model/document/document_schema.hpp"

namespace sk::doc::schema {

namespace {

// A missing key is accepted and the member keeps its initial value. Def alone says nothing about
// writing: without Omit beside it, the member is still written every time, as null if it is an
// absent optional.
constexpr Presence Def = Presence::Default;
// Differs from Def in the array form, where the element may not be left out and an absent value
// has to be given as null. That matters for a member standing between others, since dropping its
// element would shift those behind it.
constexpr Presence Opt = Presence::Optional;
// Belongs together with Def: what the writer leaves out, the reader must accept as missing. The
// initial value has to be the omitted state as well. A plain bool that starts as true would be
// left out when false and come back as true.
constexpr WriteRule Omit = WriteRule::OmitEmpty;

// Texts are found by the enumerator's numeric value, because enum_index and enum_set are plain
// casts. Value 2 is "fire-protection" and text "custom" is value 4. The enumerators must therefore
// count up from 0 without gaps, in the same order as the texts, and a new one needs its text at
// the same place. The same holds for the name lists below.
constexpr std::string_view kPlanTypes[] = {"escape-rescue", "fire-brigade", "fire-protection",
                                           "explosion-protection", "custom"};
constexpr std::string_view kPaperFormats[] = {"A0", "A1", "A2", "A3", "A4"};
constexpr std::string_view kOrientations[] = {"portrait", "landscape"};
constexpr std::string_view kLengthUnits[] = {"mm", "cm", "m"};
constexpr std::string_view kAngleUnits[] = {"deg", "rad", "gon"};
constexpr std::string_view kSheetEdges[] = {"top", "right", "bottom", "left"};
constexpr std::string_view kDashes[] = {"solid", "dashed", "dotted", "dashDot"};
constexpr std::string_view kDimensionKinds[] = {"aligned", "horizontal", "vertical", "angle"};
constexpr std::string_view kOpeningKinds[] = {"door", "doubleDoor", "window", "passage"};
constexpr std::string_view kStairKinds[] = {"stair", "ramp"};
constexpr std::string_view kFindingStatuses[] = {"open", "done", "note"};

// ---- geometry ----

constexpr Field kPoint[] = {field<&Point::x>("x"), field<&Point::y>("y")};
// The order of the rows is the meaning of the array form: [10, 20, 30, 40] is x 10, y 20, w 30 and
// h 40. All four are required, so the derived mask is binary 1111, or 15.
constexpr Field kRect[] = {field<&Rect::x>("x"), field<&Rect::y>("y"), field<&Rect::w>("w"),
                           field<&Rect::h>("h")};

// ---- page and page setup ----

constexpr Field kMargins[] = {field<&Margins::top>("top"), field<&Margins::right>("right"),
                              field<&Margins::bottom>("bottom"), field<&Margins::left>("left")};
constexpr Field kScale[] = {field<&Scale::ratio>("ratio")};
constexpr Field kUnits[] = {field<&Units::length>("length"), field<&Units::angle>("angle")};
// A row holds the address of its member's codec, and that codec the address of the nested record's
// table. Nothing is read through these addresses while the rows are built, so the tables may be
// defined further down. Their specializations must already be declared at this point, though,
// which the SK_SCHEMA_* macros do.
constexpr Field kPageSetup[] = {
    field<&PageSetup::format>("format"),   field<&PageSetup::orientation>("orientation"),
    field<&PageSetup::margins>("margins"), field<&PageSetup::scale>("scale"),
    field<&PageSetup::units>("units"),
};
// The first seven rows are required, giving bits 0 to 6 of the mask, or 127; the last three may be
// missing. A new field is best added at the end with Def: a required one would refuse documents
// that lack it, and one in the middle would move the elements behind it in the array form. The
// keys are the stored names, so a C++ member can be renamed freely while a changed key no longer
// finds the old data.
constexpr Field kPage[] = {
    field<&Page::id>("id"),
    field<&Page::name>("name"),
    field<&Page::plan_type>("planType"),
    field<&Page::setup>("setup"),
    field<&Page::title_block>("titleBlock"),
    field<&Page::layers>("layers"),
    field<&Page::view>("view"),
    field<&Page::sheet_tab>("sheetTab", Def, Omit),
    field<&Page::guides>("guides", Def, Omit),
    field<&Page::trace>("trace", Def, Omit),
};

// ---- layers, guides, trace and sheet tab ----

constexpr Field kLayer[] = {
    field<&Layer::id>("id"),         field<&Layer::name>("name"),         field<&Layer::visible>("visible"),
    field<&Layer::locked>("locked"), field<&Layer::entities>("entities"),
};
constexpr Field kGuide[] = {field<&Guide::id>("id"), field<&Guide::point>("point"),
                            field<&Guide::angle>("angle")};
// snap may be missing when read, but it has no Omit, so a written record names it even when it is
// false.
constexpr Field kTraceSettings[] = {field<&TraceSettings::page_id>("pageId"),
                                    field<&TraceSettings::opacity>("opacity"),
                                    field<&TraceSettings::snap>("snap", Def)};
// The page may lack its sheet tab, but a tab that is present must be complete, as none of these
// four rows has a default.
constexpr Field kSheetTab[] = {field<&SheetTab::text>("text"), field<&SheetTab::edge>("edge"),
                               field<&SheetTab::offset>("offset"), field<&SheetTab::color>("color")};

// ---- title block and legend ----

constexpr Field kTitleField[] = {
    field<&TitleField::key>("key"),
    field<&TitleField::label>("label"),
    field<&TitleField::value>("value"),
    field<&TitleField::rect>("rect"),
    field<&TitleField::font_size>("fontSize"),
};
// The table of a variant lists its own members and not the tag. The tag key belongs to the union's
// table, so this one reads {"kind": "dataUri", "dataUri": "..."} with a single row.
constexpr Field kLogoDataUri[] = {field<&logo::DataUri::data_uri>("dataUri")};
constexpr Field kSignSymbol[] = {field<&legend::Symbol::symbol_id>("symbolId")};
constexpr Field kSignArea[] = {field<&legend::Area::color>("color")};
constexpr Field kSignLine[] = {field<&legend::Line::color>("color"), field<&legend::Line::dash>("dash", Def)};
// The sign has no object of its own: {"kind": "symbol", "symbolId": "s1", "label": "Exit"} is one
// item, with the sign's tag and members beside the label. No sign variant may therefore have a
// member called "label" or "hidden", and the item may have no key "kind", "symbolId", "color" or
// "dash". Parts mixed like this are told apart by key, and the record's table below turns the
// array form off. Flatten does not count as required, so the mask holds bit 1 for the label alone,
// or 2.
constexpr Field kLegendItem[] = {
    field<&LegendItem::sign>("", Presence::Flatten),
    field<&LegendItem::label>("label"),
    field<&LegendItem::hidden>("hidden", Def, Omit),
};
// No row is required, so an empty object is a valid legend holding the initial values. The member
// behind "auto" has another name because auto is a C++ keyword.
constexpr Field kLegendContent[] = {
    field<&LegendContent::automatic>("auto", Def),
    field<&LegendContent::items>("items", Def),
    field<&LegendContent::title>("title", Def, Omit),
    field<&LegendContent::columns>("columns", Def, Omit),
    field<&LegendContent::text_size>("textSize", Def, Omit),
};
// legendRect stands between required rows. An object may leave it out, but an array must hold null
// or a rectangle as its seventh element, or the languages would be taken for it. It is written as
// null when absent, which keeps the key visible. The mask is bits 0 to 5 and bit 7, or 191.
constexpr Field kTitleBlock[] = {
    field<&TitleBlock::template_id>("templateId"),
    field<&TitleBlock::rect>("rect"),
    field<&TitleBlock::title>("title"),
    field<&TitleBlock::fields>("fields"),
    field<&TitleBlock::logo_rect>("logoRect"),
    field<&TitleBlock::logo>("logo"),
    field<&TitleBlock::legend_rect>("legendRect", Opt),
    field<&TitleBlock::legend_languages>("legendLanguages"),
    field<&TitleBlock::legend>("legend", Def, Omit),
};

// ---- object information ----

constexpr Field kInfoField[] = {field<&InfoField::label>("label"), field<&InfoField::value>("value")};
// With 14 rows and none required, an empty object reads as a default ObjectInfo. In the array form
// a value is known by its place alone, so giving the number, the third row, needs elements for the
// two rows before it.
constexpr Field kObjectInfo[] = {
    field<&ObjectInfo::description>("description", Def, Omit),
    field<&ObjectInfo::legend_texts>("legendTexts", Def, Omit),
    field<&ObjectInfo::number>("number", Def, Omit),
    field<&ObjectInfo::sort_key>("sortKey", Def, Omit),
    field<&ObjectInfo::norm>("norm", Def, Omit),
    field<&ObjectInfo::status>("status", Def, Omit),
    field<&ObjectInfo::position>("position", Def, Omit),
    field<&ObjectInfo::use_for_evaluation>("useForEvaluation", Def, Omit),
    field<&ObjectInfo::use_for_legend>("useForLegend", Def, Omit),
    field<&ObjectInfo::no_mirror>("noMirror", Def, Omit),
    field<&ObjectInfo::no_rotate>("noRotate", Def, Omit),
    field<&ObjectInfo::no_scale>("noScale", Def, Omit),
    field<&ObjectInfo::own_snap_only>("ownSnapOnly", Def, Omit),
    field<&ObjectInfo::extra>("extra", Def, Omit),
};

// ---- entities ----

namespace e = sk::doc::entity;

// The key "type" is missing here on purpose, as the Entity union's table supplies it for all the
// entity tables below. A row with that key would clash with the tag in the same object.
constexpr Field kWall[] = {field<&e::Wall::id>("id"), field<&e::Wall::points>("points"),
                           field<&e::Wall::thickness>("thickness"),
                           field<&e::Wall::material>("material", Def, Omit)};
constexpr Field kEscapeRoute[] = {field<&e::EscapeRoute::id>("id"), field<&e::EscapeRoute::points>("points"),
                                  field<&e::EscapeRoute::material>("material", Def, Omit)};
constexpr Field kArea[] = {field<&e::Area::id>("id"), field<&e::Area::points>("points"),
                           field<&e::Area::fill>("fill"), field<&e::Area::holes>("holes", Def, Omit),
                           field<&e::Area::material>("material", Def, Omit)};
// rotation may be left out here and keeps its initial value, whereas kSymbol below refuses an
// entity without it.
constexpr Field kText[] = {field<&e::Text::id>("id"), field<&e::Text::position>("position"),
                           field<&e::Text::text>("text"), field<&e::Text::size>("size"),
                           field<&e::Text::rotation>("rotation", Def)};
constexpr Field kSymbol[] = {field<&e::Symbol::id>("id"),
                             field<&e::Symbol::position>("position"),
                             field<&e::Symbol::symbol_id>("symbolId"),
                             field<&e::Symbol::size>("size"),
                             field<&e::Symbol::rotation>("rotation"),
                             field<&e::Symbol::info>("info", Def, Omit)};
// dash and fill may be missing on reading but are written in any case, so an absent optional
// appears as null. material is the one row here whose key disappears when there is nothing to
// write.
constexpr Field kLine[] = {
    field<&e::Line::id>("id"),          field<&e::Line::points>("points"),
    field<&e::Line::closed>("closed"),  field<&e::Line::stroke>("stroke"),
    field<&e::Line::width>("width"),    field<&e::Line::dash>("dash", Def),
    field<&e::Line::fill>("fill", Def), field<&e::Line::material>("material", Def, Omit),
};
// Nine required rows come first, bits 0 to 8, or 511. Both angles are among them, so a full
// ellipse has to state its start and end too.
constexpr Field kEllipse[] = {
    field<&e::Ellipse::id>("id"),
    field<&e::Ellipse::center>("center"),
    field<&e::Ellipse::rx>("rx"),
    field<&e::Ellipse::ry>("ry"),
    field<&e::Ellipse::rotation>("rotation"),
    field<&e::Ellipse::start_angle>("startAngle"),
    field<&e::Ellipse::end_angle>("endAngle"),
    field<&e::Ellipse::stroke>("stroke"),
    field<&e::Ellipse::width>("width"),
    field<&e::Ellipse::dash>("dash", Def),
    field<&e::Ellipse::fill>("fill", Def),
    field<&e::Ellipse::material>("material", Def, Omit),
};
// id and children are required, and a group with an empty list of children still has to name the
// key. The three rows after them are dropped from the output when empty.
constexpr Field kGroup[] = {field<&e::Group::id>("id"), field<&e::Group::children>("children"),
                            field<&e::Group::name>("name", Def, Omit),
                            field<&e::Group::category>("category", Def, Omit),
                            field<&e::Group::info>("info", Def, Omit)};
// The "kind" here is an ordinary member with a text from kOpeningKinds, beside the union's tag
// "type". The two flips may be missing but are written even when false.
constexpr Field kOpening[] = {
    field<&e::Opening::id>("id"),
    field<&e::Opening::kind>("kind"),
    field<&e::Opening::position>("position"),
    field<&e::Opening::width>("width"),
    field<&e::Opening::depth>("depth"),
    field<&e::Opening::rotation>("rotation"),
    field<&e::Opening::flip_hinge>("flipHinge", Def),
    field<&e::Opening::flip_swing>("flipSwing", Def),
};
constexpr Field kStair[] = {field<&e::Stair::id>("id"),       field<&e::Stair::kind>("kind"),
                            field<&e::Stair::start>("start"), field<&e::Stair::end>("end"),
                            field<&e::Stair::width>("width"), field<&e::Stair::steps>("steps")};
constexpr Field kScaleBar[] = {field<&e::ScaleBar::id>("id"), field<&e::ScaleBar::position>("position"),
                               field<&e::ScaleBar::length>("length"),
                               field<&e::ScaleBar::divisions>("divisions"),
                               field<&e::ScaleBar::height>("height")};
constexpr Field kFireGrid[] = {field<&e::FireGrid::id>("id"),     field<&e::FireGrid::origin>("origin"),
                               field<&e::FireGrid::cell>("cell"), field<&e::FireGrid::cols>("cols"),
                               field<&e::FireGrid::rows>("rows"), field<&e::FireGrid::stroke>("stroke")};
// Another member called "kind" beside the tag, this time with a text from kDimensionKinds.
// decimals is the one row that may be missing, and it stands last so that an array may simply end
// before it.
constexpr Field kDimension[] = {field<&e::Dimension::id>("id"),
                                field<&e::Dimension::kind>("kind"),
                                field<&e::Dimension::points>("points"),
                                field<&e::Dimension::offset>("offset"),
                                field<&e::Dimension::text_size>("textSize"),
                                field<&e::Dimension::decimals>("decimals", Def)};
constexpr Field kUnderlay[] = {field<&e::Underlay::id>("id"), field<&e::Underlay::asset_id>("assetId"),
                               field<&e::Underlay::rect>("rect"), field<&e::Underlay::opacity>("opacity")};

// ---- findings, walk link and the document root ----

constexpr Field kFinding[] = {
    field<&Finding::id>("id"),
    field<&Finding::page_id>("pageId"),
    field<&Finding::x>("x"),
    field<&Finding::y>("y"),
    field<&Finding::number>("number"),
    field<&Finding::title>("title", Def),
    field<&Finding::note>("note", Def),
    field<&Finding::status>("status", Def),
    field<&Finding::photos>("photos", Def, Omit),
    field<&Finding::created>("created", Def),
    field<&Finding::author>("author", Def),
};
// The document may have no walk link at all, but one that is present needs server, id and token;
// only since falls back to its initial value.
constexpr Field kWalkRef[] = {field<&WalkRef::server>("server"), field<&WalkRef::id>("id"),
                              field<&WalkRef::token>("token"), field<&WalkRef::since>("since", Def)};
constexpr Field kDocumentMeta[] = {
    field<&DocumentMeta::title>("title"), field<&DocumentMeta::created>("created"),
    field<&DocumentMeta::modified>("modified"), field<&DocumentMeta::app_version>("appVersion")};
// An asset without data is accepted and keeps the member's initial value, so code using assets
// must expect that case. mime has no such fallback.
constexpr Field kAsset[] = {field<&Asset::mime>("mime"), field<&Asset::data>("data", Def)};
constexpr Field kCustomSymbol[] = {field<&CustomSymbol::id>("id"), field<&CustomSymbol::name>("name"),
                                   field<&CustomSymbol::children>("children"),
                                   field<&CustomSymbol::info>("info", Def, Omit)};
// Three rows are required, so the mask is 7. For schemaVersion the table demands presence and type
// and sets no limit on the number; any check of the version has to happen outside it.
constexpr Field kDocument[] = {
    field<&Document::schema_version>("schemaVersion"),
    field<&Document::meta>("meta"),
    field<&Document::pages>("pages"),
    field<&Document::assets>("assets", Def, Omit),
    field<&Document::custom_symbols>("customSymbols", Def, Omit),
    field<&Document::shared_title_fields>("sharedTitleFields", Def, Omit),
    field<&Document::findings>("findings", Def, Omit),
    field<&Document::walk>("walk", Def, Omit),
};

// ---- new-plan draft ----

constexpr Field kSheetDraft[] = {field<&SheetDraft::format>("format"),
                                 field<&SheetDraft::orientation>("orientation"),
                                 field<&SheetDraft::margins>("margins")};
// templateId comes first and may be absent, so an array has to begin with null when no template is
// chosen. Beginning with the logo would have it read as the template's id.
constexpr Field kTitleBlockDraft[] = {
    field<&TitleBlockDraft::template_id>("templateId", Opt),
    field<&TitleBlockDraft::logo>("logo"),
    field<&TitleBlockDraft::fields>("fields"),
    field<&TitleBlockDraft::legend_languages>("legendLanguages"),
};
constexpr Field kDraftIssue[] = {field<&DraftIssue::field>("field"), field<&DraftIssue::message>("message")};
// All five parts are required, mask 31, so a partly filled draft is refused instead of being
// completed with defaults.
constexpr Field kNewPlanDraft[] = {
    field<&NewPlanDraft::plan_type>("planType"),
    field<&NewPlanDraft::sheet>("sheet"),
    field<&NewPlanDraft::scale>("scale"),
    field<&NewPlanDraft::units>("units"),
    field<&NewPlanDraft::title_block>("titleBlock"),
};

}  // namespace

// These macros define explicit specializations, which must stand in a namespace enclosing the
// template. That is why the anonymous namespace is closed before they are used and opened again
// for the variant lists.
#define SK_ENUM(E, names) \
    template <>           \
    const EnumTable EnumNames<E>::table{names};
// The constructor is constexpr and its arguments are constants, so the table is initialized
// statically and is ready before any dynamic initializer runs. The constructor sets bit i for
// required row i in a 32-bit mask, so a required row must have an index below 32.
#define SK_RECORD(T, name, fields) \
    template <>                    \
    const RecordTable Schema<T>::table{name, false, fields};
// Differs from SK_RECORD in the flag that makes messages speak of a struct variant. Records that
// are alternatives of a tagged union use this one.
#define SK_VARIANT(T, name, fields) \
    template <>                     \
    const RecordTable Schema<T>::table{name, true, fields};
// The empty braces give a table without rows: the tag alone makes the value complete, as nothing
// can be missing.
#define SK_UNIT_VARIANT(T, name) \
    template <>                  \
    const RecordTable Schema<T>::table{name, true, {}};

SK_ENUM(PlanType, kPlanTypes)
SK_ENUM(PaperFormat, kPaperFormats)
SK_ENUM(Orientation, kOrientations)
SK_ENUM(LengthUnit, kLengthUnits)
SK_ENUM(AngleUnit, kAngleUnits)
SK_ENUM(SheetEdge, kSheetEdges)
SK_ENUM(Dash, kDashes)
SK_ENUM(DimensionKind, kDimensionKinds)
SK_ENUM(OpeningKind, kOpeningKinds)
SK_ENUM(StairKind, kStairKinds)
SK_ENUM(FindingStatus, kFindingStatuses)

SK_RECORD(Point, "Point", kPoint)
SK_RECORD(Rect, "Rect", kRect)
SK_RECORD(Margins, "Margins", kMargins)
SK_RECORD(Scale, "Scale", kScale)
SK_RECORD(Units, "Units", kUnits)
SK_RECORD(PageSetup, "PageSetup", kPageSetup)
SK_RECORD(Page, "Page", kPage)
SK_RECORD(Layer, "Layer", kLayer)
SK_RECORD(Guide, "Guide", kGuide)
SK_RECORD(TraceSettings, "TraceSettings", kTraceSettings)
SK_RECORD(SheetTab, "SheetTab", kSheetTab)
SK_RECORD(TitleField, "TitleField", kTitleField)
SK_UNIT_VARIANT(logo::Placeholder, "LogoRef::Placeholder")
SK_VARIANT(logo::DataUri, "LogoRef::DataUri", kLogoDataUri)
SK_VARIANT(legend::Symbol, "LegendSign::Symbol", kSignSymbol)
SK_UNIT_VARIANT(legend::EscapeRoute, "LegendSign::EscapeRoute")
SK_VARIANT(legend::Area, "LegendSign::Area", kSignArea)
SK_VARIANT(legend::Line, "LegendSign::Line", kSignLine)
template <>
const RecordTable Schema<LegendItem>::table{"LegendItem", false, kLegendItem, /*array_form=*/false};
SK_RECORD(LegendContent, "LegendContent", kLegendContent)
SK_RECORD(TitleBlock, "TitleBlock", kTitleBlock)
SK_RECORD(InfoField, "InfoField", kInfoField)
SK_RECORD(ObjectInfo, "ObjectInfo", kObjectInfo)
SK_VARIANT(entity::Wall, "Entity::Wall", kWall)
SK_VARIANT(entity::EscapeRoute, "Entity::EscapeRoute", kEscapeRoute)
SK_VARIANT(entity::Area, "Entity::Area", kArea)
SK_VARIANT(entity::Text, "Entity::Text", kText)
SK_VARIANT(entity::Symbol, "Entity::Symbol", kSymbol)
SK_VARIANT(entity::Line, "Entity::Line", kLine)
SK_VARIANT(entity::Ellipse, "Entity::Ellipse", kEllipse)
SK_VARIANT(entity::Group, "Entity::Group", kGroup)
SK_VARIANT(entity::Opening, "Entity::Opening", kOpening)
SK_VARIANT(entity::Stair, "Entity::Stair", kStair)
SK_VARIANT(entity::ScaleBar, "Entity::ScaleBar", kScaleBar)
SK_VARIANT(entity::FireGrid, "Entity::FireGrid", kFireGrid)
SK_VARIANT(entity::Dimension, "Entity::Dimension", kDimension)
SK_VARIANT(entity::Underlay, "Entity::Underlay", kUnderlay)
SK_RECORD(Finding, "Finding", kFinding)
SK_RECORD(WalkRef, "WalkRef", kWalkRef)
SK_RECORD(DocumentMeta, "DocumentMeta", kDocumentMeta)
SK_RECORD(Asset, "Asset", kAsset)
SK_RECORD(CustomSymbol, "CustomSymbol", kCustomSymbol)
SK_RECORD(Document, "Document", kDocument)
SK_RECORD(SheetDraft, "SheetDraft", kSheetDraft)
SK_RECORD(TitleBlockDraft, "TitleBlockDraft", kTitleBlockDraft)
SK_RECORD(NewPlanDraft, "NewPlanDraft", kNewPlanDraft)
SK_RECORD(DraftIssue, "DraftIssue", kDraftIssue)

namespace {

// Variant order is the index a nested entity may give as its tag: never reorder.
constexpr VariantEntry kEntityVariants[] = {
    {"wall", &Schema<entity::Wall>::table},           {"escapeRoute", &Schema<entity::EscapeRoute>::table},
    {"area", &Schema<entity::Area>::table},           {"text", &Schema<entity::Text>::table},
    {"symbol", &Schema<entity::Symbol>::table},       {"line", &Schema<entity::Line>::table},
    {"ellipse", &Schema<entity::Ellipse>::table},     {"group", &Schema<entity::Group>::table},
    {"opening", &Schema<entity::Opening>::table},     {"stair", &Schema<entity::Stair>::table},
    {"scaleBar", &Schema<entity::ScaleBar>::table},   {"fireGrid", &Schema<entity::FireGrid>::table},
    {"dimension", &Schema<entity::Dimension>::table}, {"underlay", &Schema<entity::Underlay>::table},
};
// An entry's position ties three things together: the tag, the record table and the alternative
// that union_emplace creates. "dataUri" is found at index 1, emplace<1> builds that alternative,
// and the table at index 1 fills it through untyped pointers. In a different order from
// LogoRef::Variant, the rows would cast the memory to the wrong struct.
constexpr VariantEntry kLogoVariants[] = {
    {"placeholder", &Schema<logo::Placeholder>::table},
    {"dataUri", &Schema<logo::DataUri>::table},
};
// Some tags also occur among the entities, but the records are different types: legend::Line has a
// color and a dash, while entity::Line requires an id, points and more. Naming the wrong namespace
// here would still compile.
constexpr VariantEntry kLegendSignVariants[] = {
    {"symbol", &Schema<legend::Symbol>::table},
    {"escapeRoute", &Schema<legend::EscapeRoute>::table},
    {"area", &Schema<legend::Area>::table},
    {"line", &Schema<legend::Line>::table},
};

// These checks catch a variant added on one side only. They compare counts, not order, so two
// swapped entries pass and the order must be kept by hand.
static_assert(std::size(kEntityVariants) == std::variant_size_v<Entity::Variant>);
static_assert(std::size(kLogoVariants) == std::variant_size_v<LogoRef::Variant>);
static_assert(std::size(kLegendSignVariants) == std::variant_size_v<LegendSign::Variant>);

}  // namespace

// Entities are tagged with "type" because openings, stairs and dimensions have a member "kind" of
// their own, which would collide with a tag of that name.
template <>
const UnionTable UnionSchema<Entity>::table{"Entity", "type", kEntityVariants};
template <>
const UnionTable UnionSchema<LogoRef>::table{"LogoRef", "kind", kLogoVariants};
// This tag is read from the legend item's own object, because the sign is flattened into it.
template <>
const UnionTable UnionSchema<LegendSign>::table{"LegendSign", "kind", kLegendSignVariants};

}  // namespace sk::doc::schema
