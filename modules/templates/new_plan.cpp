/*
 * Builds a one-page document from a new-plan draft. The draft is validated first, then a template
 * is chosen, its block is placed in the sheet's drawable area, the title and field values are
 * filled in, and the page with its layers is put together. The first step that fails ends the run
 * with a CreatePlanError, so a document comes out only when each step succeeded. The templates in
 * the context are only read.
 */
#include "templates/new_plan.hpp"

#include "model/document/draft_rules.hpp"
#include "model/document/identifiers.hpp"
#include "templates/layout.hpp"
#include "templates/store.hpp"

namespace sk::tpl {

namespace {

// Used for both a failed choice and a failed placement; issues stays empty, since only an invalid
// draft fills it.
CreatePlanError template_error(TemplateError e) {
    CreatePlanError out;
    out.kind = CreatePlanError::Kind::Template;
    out.error = std::move(e);
    return out;
}

// With an id in the draft, that template must also have the draft's plan type; without one, the
// first template of the plan type in list order is taken. The result points into the list, which
// must stay alive and unchanged while it is used.
Result<const Template*, TemplateError> choose_template(const doc::NewPlanDraft& draft,
                                                       std::span<const Template> list) {
    const auto& wanted = draft.title_block.template_id;
    if (!wanted) return template_for_plan_type(list, draft.plan_type);
    auto found = find_template(list, *wanted);
    if (!found) return found;
    if ((*found)->plan_type != draft.plan_type)
        return Err{TemplateError{TemplateError::Kind::OtherPlanType, *wanted}};
    return found;
}

// A missing key and a value of white space alone both give the empty string.
std::string draft_value(const doc::NewPlanDraft& draft, std::string_view key) {
    const auto& fields = draft.title_block.fields;
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : std::string(trim_unicode_space(it->second));
}

}  // namespace

std::string CreatePlanError::text() const {
    return kind == Kind::InvalidDraft ? std::string("Eingaben ungültig") : error.text();
}

Result<doc::Document, CreatePlanError> create_plan_from_draft(const doc::NewPlanDraft& draft,
                                                              const CreatePlanContext& context) {
    if (auto issues = draft.validate()) {
        CreatePlanError e;
        e.kind = CreatePlanError::Kind::InvalidDraft;
        e.issues = std::move(*issues);
        return Err{std::move(e)};
    }

    doc::PageSetup setup;
    setup.format = draft.sheet.format;
    setup.orientation = draft.sheet.orientation;
    setup.margins = draft.sheet.margins;
    setup.scale = draft.scale;
    setup.units = draft.units;

    auto chosen = choose_template(draft, context.templates);
    if (!chosen) return Err{template_error(std::move(chosen).error())};
    const Template& t = **chosen;

    auto placed = place(t, doc::drawable_rect(setup));
    if (!placed) return Err{template_error(std::move(placed).error())};
    TitleBlockPlacement& p = *placed;

    std::string title = draft_value(draft, kTitleKey);
    // Tested after trimming, so a title of blanks also falls back to the template's default.
    if (title.empty()) title = t.default_title;

    doc::TitleBlock block;
    block.template_id = t.id;
    block.rect = p.rect;
    // The title is copied here because it is moved into the document's metadata further down.
    block.title = doc::TitleField{std::string(kTitleKey), std::string(kTitleLabel), title, p.title_rect,
                                  t.title_block.title_font_size};
    block.fields.reserve(p.field_rects.size());
    // The loop runs over the template's fields, so a draft value whose key the template lacks is
    // dropped.
    for (FieldRect& cell : p.field_rects) {
        // Looked up before the key is moved out of the cell on the next statement.
        std::string value = draft_value(draft, cell.field.key);
        block.fields.push_back(doc::TitleField{std::move(cell.field.key), std::move(cell.field.label),
                                               std::move(value), cell.rect, t.title_block.font_size});
    }
    block.logo_rect = p.logo_rect;
    block.logo = draft.title_block.logo;
    block.legend_rect = p.legend_rect;
    block.legend_languages = draft.title_block.legend_languages;

    doc::Page page;
    page.id = doc::new_id();  // before the layers' identifiers
    page.name = std::string(kFirstPageName);
    page.plan_type = draft.plan_type;
    page.setup = setup;
    page.title_block = std::move(block);
    for (std::string_view name : kNewPageLayers) page.layers.push_back(doc::new_layer(std::string(name)));
    page.view = doc::sheet_rect(setup);

    doc::Document document;
    document.schema_version = 1;
    document.meta.title = std::move(title);
    document.meta.created = context.now;
    document.meta.modified = context.now;
    document.meta.app_version = context.app_version;
    document.pages.push_back(std::move(page));
    return document;
}

}  // namespace sk::tpl
