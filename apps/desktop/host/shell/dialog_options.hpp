#pragma once
// What the page asks of a native dialog ("shell:dialog.message", "shell:dialog.open",
// "shell:dialog.save") and how the answer is written back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sk::host {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

struct FileDialogOptions {
    bool save = false;
    std::optional<std::string> title;
    std::optional<std::string> default_path;  // a folder, a file name or a path to a file
    std::vector<FileFilter> filters;
    bool multiple = false;   // open only
    bool directory = false;  // open only
};

enum class MessageKind { Info, Warning, Error };

// The buttons of a message dialog, in the order they are shown. The key is what the page gets back.
struct MessageButton {
    std::string key;    // "Ok", "Cancel", "Yes", "No"
    std::string label;  // German text on the button
};

struct MessageDialogOptions {
    std::optional<std::string> title;
    std::string message;
    MessageKind kind = MessageKind::Info;
    std::vector<MessageButton> buttons;
    std::string dismiss_key;  // the answer when the dialog is closed without a button
};

// kind: "info" (also when absent), "warning", "error". buttons: absent, "Ok", "OkCancel", "YesNo",
// "YesNoCancel", or an object naming own labels {ok, cancel, yes, no} for a set of those.
Result<MessageKind, std::string> message_kind_from(std::optional<std::string_view> kind);
Result<std::vector<MessageButton>, std::string> message_buttons_from(std::optional<std::string_view> preset);
// The buttons of a custom set: ok with optional cancel, or yes and no with optional cancel.
Result<std::vector<MessageButton>, std::string> custom_message_buttons(std::optional<std::string> ok,
                                                                       std::optional<std::string> cancel,
                                                                       std::optional<std::string> yes,
                                                                       std::optional<std::string> no);
// Closing the dialog answers like its cancelling button, else like "No", else "Ok".
std::string dismiss_key_for(const std::vector<MessageButton>& buttons);

// A glob for one extension that matches it in any letter case: "skplan" → "*.[sS][kK][pP][lL][aA][nN]".
std::string case_insensitive_pattern(std::string_view extension);

// The answer of a file dialog as JSON: null when cancelled, a path, or for several files a list.
std::string file_dialog_answer(const FileDialogOptions& options, const std::vector<std::string>& chosen);

// The German texts of the chooser that a file field of the page opens, from the types the field
// accepts ("image/png", "image/*", ".svg"): a field for pictures alone asks for a picture, any other
// for a file; in the plural when it takes several.
struct PageChooserTexts {
    std::string title;
    std::string filter_name;
};
PageChooserTexts page_chooser_texts(const std::vector<std::string>& accepted, bool multiple);

}  // namespace sk::host
