/*
 * Checks the helpers that turn dialog requests into what the user sees, and the user's choice into
 * what the page gets back. Filter patterns, chooser titles and button sets are derived from plain
 * strings, and unknown names are refused instead of being replaced by a default. Chosen paths come
 * back as JSON text, whose shape depends on the dialog options.
 */
#include "shell/dialog_options.hpp"

#include <gtest/gtest.h>

namespace sk::host {
namespace {

TEST(DialogOptions, ExtensionPatternsIgnoreLetterCase) {
    // Each letter becomes a bracket pair of both cases, because glob matching distinguishes case:
    // "PDF" and "pdf" give the same pattern.
    EXPECT_EQ(case_insensitive_pattern("skplan"), "*.[sS][kK][pP][lL][aA][nN]");
    EXPECT_EQ(case_insensitive_pattern("PDF"), "*.[pP][dD][fF]");
    EXPECT_EQ(case_insensitive_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
    // Wildcards inside an extension are bracketed as well, so they match themselves instead of
    // widening the filter.
    EXPECT_EQ(case_insensitive_pattern("x*?"), "*.[xX][*][?]");
}

TEST(DialogOptions, PageFileFieldsAskForPicturesOrFiles) {
    struct Case {
        std::vector<std::string> accepted;
        bool multiple;
        std::string title, filter;
    };
    // Picture wording needs every accepted entry to be an image type: a single ".dxf" beside
    // "image/png" switches to the general file texts. An empty list also counts as files. The
    // multiple flag changes only the title.
    const Case cases[] = {
        {{"image/*"}, false, "Bild wählen", "Bilder"},
        {{"image/png", "image/jpeg", "image/svg+xml"}, true, "Bilder wählen", "Bilder"},
        {{"image/png", ".dxf"}, false, "Datei wählen", "Passende Dateien"},
        {{"application/pdf"}, true, "Dateien wählen", "Passende Dateien"},
        {{}, false, "Datei wählen", "Passende Dateien"},
    };
    for (const auto& c : cases) {
        auto t = page_chooser_texts(c.accepted, c.multiple);
        EXPECT_EQ(t.title, c.title) << c.accepted.size();
        EXPECT_EQ(t.filter_name, c.filter) << c.accepted.size();
    }
}

TEST(DialogOptions, MessageButtonsAndTheirAnswers) {
    struct Case {
        // No preset at all is a valid request and gives the same single button as "Ok".
        std::optional<std::string_view> preset;
        std::vector<std::string> keys, labels;
        std::string dismiss;
    };
    const Case cases[] = {
        {std::nullopt, {"Ok"}, {"OK"}, "Ok"},
        {"Ok", {"Ok"}, {"OK"}, "Ok"},
        {"OkCancel", {"Ok", "Cancel"}, {"OK", "Abbrechen"}, "Cancel"},
        {"YesNo", {"Yes", "No"}, {"Ja", "Nein"}, "No"},
        {"YesNoCancel", {"Yes", "No", "Cancel"}, {"Ja", "Nein", "Abbrechen"}, "Cancel"},
    };
    for (const Case& c : cases) {
        auto b = message_buttons_from(c.preset);
        ASSERT_TRUE(b.ok());
        // Must hold before the loop, which indexes the expected lists by the size of the actual
        // one.
        ASSERT_EQ(b->size(), c.keys.size());
        for (size_t i = 0; i < b->size(); ++i) {
            EXPECT_EQ((*b)[i].key, c.keys[i]);
            EXPECT_EQ((*b)[i].label, c.labels[i]);
        }
        // Closing the dialog without choosing has to yield one of the offered keys: "Cancel" where
        // there is one, "No" for a yes/no question, and "Ok" when it is the sole button.
        EXPECT_EQ(dismiss_key_for(*b), c.dismiss);
    }
    // Preset names are case-sensitive.
    EXPECT_FALSE(message_buttons_from("okcancel").ok());
    auto custom = custom_message_buttons(std::nullopt, "Abbrechen", "Speichern", "Nicht speichern");
    ASSERT_TRUE(custom.ok());
    ASSERT_EQ(custom->size(), 3u);
    // The label passed last appears second, so the button order differs from the argument order.
    EXPECT_EQ((*custom)[1].label, "Nicht speichern");
    EXPECT_FALSE(custom_message_buttons("OK", std::nullopt, "Ja", std::nullopt).ok());
    // A label for cancelling is not enough by itself to make a custom button set.
    EXPECT_FALSE(custom_message_buttons(std::nullopt, "Abbrechen", std::nullopt, std::nullopt).ok());
    EXPECT_EQ(*message_kind_from(std::nullopt), MessageKind::Info);
    EXPECT_EQ(*message_kind_from("error"), MessageKind::Error);
    EXPECT_FALSE(message_kind_from("Fehler").ok());
}

TEST(DialogOptions, FileDialogAnswers) {
    FileDialogOptions open, many, save;
    many.multiple = true;
    save.save = true;
    save.multiple = true;  // a save dialog always yields one path
    EXPECT_EQ(file_dialog_answer(open, {}), "null");
    // Choosing nothing gives null even when several files were allowed, not an empty array.
    EXPECT_EQ(file_dialog_answer(many, {}), "null");
    EXPECT_EQ(file_dialog_answer(open, {"/a/Plan \"1\".skplan"}), "\"/a/Plan \\\"1\\\".skplan\"");
    // The option decides the shape, not the number of paths: one chosen file still arrives as an
    // array when multiple is set.
    EXPECT_EQ(file_dialog_answer(many, {"/a/x.png"}), "[\"/a/x.png\"]");
    EXPECT_EQ(file_dialog_answer(many, {"/a/x.png", "/b/ü.jpg"}), "[\"/a/x.png\",\"/b/ü.jpg\"]");
    EXPECT_EQ(file_dialog_answer(save, {"/a/out.pdf"}), "\"/a/out.pdf\"");
}

}  // namespace
}  // namespace sk::host
