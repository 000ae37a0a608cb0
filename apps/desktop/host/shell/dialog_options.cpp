/*
 * Translates between the page's dialog requests and the values a native dialog works with. Names
 * of kinds and button sets become enum values and button lists, or a German error for an unknown
 * name; chosen paths become JSON text. Presets and custom labels lead to the same four button
 * keys, so dismiss_key_for serves both.
 */
#include "shell/dialog_options.hpp"

#include <algorithm>

#include "shell/call.hpp"

namespace sk::host {

Result<MessageKind, std::string> message_kind_from(std::optional<std::string_view> kind) {
    if (!kind || *kind == "info") return MessageKind::Info;
    if (*kind == "warning") return MessageKind::Warning;
    if (*kind == "error") return MessageKind::Error;
    return Err{"unbekannte Art \u201e" + std::string(*kind) + "\u201c"};
}

Result<std::vector<MessageButton>, std::string> message_buttons_from(std::optional<std::string_view> preset) {
    const MessageButton ok{"Ok", "OK"}, cancel{"Cancel", "Abbrechen"}, yes{"Yes", "Ja"}, no{"No", "Nein"};
    if (!preset || *preset == "Ok") return std::vector<MessageButton>{ok};
    if (*preset == "OkCancel") return std::vector<MessageButton>{ok, cancel};
    if (*preset == "YesNo") return std::vector<MessageButton>{yes, no};
    if (*preset == "YesNoCancel") return std::vector<MessageButton>{yes, no, cancel};
    return Err{"unbekannte Schaltflächen \u201e" + std::string(*preset) + "\u201c"};
}

Result<std::vector<MessageButton>, std::string> custom_message_buttons(std::optional<std::string> ok,
                                                                       std::optional<std::string> cancel,
                                                                       std::optional<std::string> yes,
                                                                       std::optional<std::string> no) {
    std::vector<MessageButton> out;
    // The two accepted shapes exclude each other. A yes without a no, an ok beside either of them,
    // or a cancel alone ends in the error.
    if (ok && !yes && !no) {
        out.push_back({"Ok", *ok});
    } else if (!ok && yes && no) {
        out.push_back({"Yes", *yes});
        out.push_back({"No", *no});
    } else {
        return Err{std::string("Schaltflächen: entweder ok oder yes und no")};
    }
    // Added last, so a custom set has the same order as the presets.
    if (cancel) out.push_back({"Cancel", *cancel});
    return out;
}

std::string dismiss_key_for(const std::vector<MessageButton>& buttons) {
    // The outer loop runs over the keys, so Cancel wins over No wherever it stands: Yes, No,
    // Cancel gives "Cancel", while Yes, No gives "No".
    for (const char* key : {"Cancel", "No"}) {
        for (const auto& b : buttons) {
            if (b.key == key) return b.key;
        }
    }
    return "Ok";
}

std::string case_insensitive_pattern(std::string_view extension) {
    std::string out = "*.";
    for (char c : extension) {
        // Only ASCII letters have two cases here. Other bytes, including those of multi-byte
        // characters, leave lo equal to up and are copied or escaped below: "7z" becomes
        // "*.7[zZ]".
        char lo = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (lo != up) {
            out += '[';
            out += lo;
            out += up;
            out += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            // A glob character in an extension means itself.
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::string file_dialog_answer(const FileDialogOptions& options, const std::vector<std::string>& chosen) {
    if (chosen.empty()) return "null";
    // With multiple set, even a single chosen path comes back as a list, so the page can rely on
    // the form it asked for.
    if (options.save || !options.multiple) return json_quote(chosen.front());
    std::string out = "[";
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (i) out += ',';
        out += json_quote(chosen[i]);
    }
    return out + "]";
}

PageChooserTexts page_chooser_texts(const std::vector<std::string>& accepted, bool multiple) {
    // all_of is true for an empty list, so a field that names no types has to be excluded first.
    // One other type is enough for the file texts: "image/png" beside "application/pdf" gives
    // "Datei wählen".
    bool pictures =
        !accepted.empty() && std::all_of(accepted.begin(), accepted.end(),
                                         [](const std::string& t) { return t.rfind("image/", 0) == 0; });
    if (pictures) return {multiple ? "Bilder wählen" : "Bild wählen", "Bilder"};
    return {multiple ? "Dateien wählen" : "Datei wählen", "Passende Dateien"};
}

}  // namespace sk::host
