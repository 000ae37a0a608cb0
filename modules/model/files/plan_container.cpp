#include "model/files/plan_container.hpp"

#include <cstring>

#include "base/atomic_file.hpp"
#include "base/base64.hpp"
#include "model/files/zip_reader.hpp"
#include "model/files/zip_writer.hpp"

namespace sk::files {

namespace {

// Decodes one UTF-8 sequence at s[i]; gives the code point and advances i, or -1 when the bytes
// are no valid UTF-8 (overlong forms, surrogates and values above U+10FFFF included).
long decode_utf8(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len;
    long cp;
    long min;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return -1;
    }
    if (i + len > s.size()) return -1;
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += len;
    return cp;
}

bool is_white_space(long cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Trims Unicode white space from both ends of valid UTF-8.
std::string_view trim_white_space(std::string_view s) {
    std::size_t first = s.size();
    std::size_t last = 0;  // one past the last character that is no white space
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        if (!is_white_space(decode_utf8(s, i))) {
            if (first == s.size()) first = start;
            last = i;
        }
    }
    return first == s.size() ? std::string_view() : s.substr(first, last - first);
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        if (decode_utf8(s, i) < 0) return false;
    }
    return true;
}

}  // namespace

bool is_valid_asset_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<std::vector<QueuedAsset>, PlanFileError> queue_assets(
    const std::vector<std::pair<std::string_view, std::string_view>>& id_and_base64) {
    std::vector<QueuedAsset> queue;
    queue.reserve(id_and_base64.size());
    for (const auto& [id, data] : id_and_base64) {
        if (!is_valid_asset_id(id)) {
            return Err{PlanFileError::invalid("ungültige Asset-ID " + std::string(id))};
        }
        // Judged before decoding, so an oversized asset costs no second copy.
        if (base64_decoded_size(data) > kAssetLimit) {
            return Err{PlanFileError::invalid("Asset " + std::string(id) + " ist zu groß")};
        }
        auto bytes = base64_decode(data);
        if (!bytes) {
            return Err{PlanFileError::invalid("Asset " + std::string(id) +
                                              " ist kein gültiges Base64: " + bytes.error())};
        }
        queue.push_back(QueuedAsset{std::string(id), std::move(bytes).value()});
    }
    return queue;
}

Result<void, PlanFileError> DocumentJsonOut::write(std::string_view bytes) {
    // The reader would refuse the file ("Dokument ist zu groß"); the writer says so in the words of
    // a save, not of a broken file.
    if (bytes.size() > kDocumentJsonLimit - written_) return Err{PlanFileError::too_large()};
    SK_TRY(zip_.write(bytes.data(), bytes.size()));
    written_ += bytes.size();
    return {};
}

Result<void, PlanFileError> write_plan_container(
    const std::filesystem::path& target,
    const std::function<Result<void, PlanFileError>(DocumentJsonOut&)>& write_document,
    const std::vector<QueuedAsset>& assets) {
    auto file = AtomicFile::create(target);
    if (!file) return Err{PlanFileError::io(file.error().message)};
    {
        // The zip writer goes before the file it writes into, whatever happens.
        auto zip = ZipWriter::open(*file);
        if (!zip) return Err{std::move(zip).error()};
        ZipWriter& z = **zip;
        SK_TRY(z.add_stored("mimetype", kPlanMimetype));
        SK_TRY(z.begin_deflated("document.json"));
        DocumentJsonOut out(z);
        SK_TRY(write_document(out));
        SK_TRY(z.end_entry());
        for (const QueuedAsset& a : assets) SK_TRY(z.add_stored("assets/" + a.id, a.bytes));
        SK_TRY(z.finish());
    }
    auto committed = file->commit();
    if (!committed) return Err{PlanFileError::io(committed.error().message)};
    return {};
}

PlanContainerReader::PlanContainerReader(std::unique_ptr<ZipReader> zip) : zip_(std::move(zip)) {}
PlanContainerReader::PlanContainerReader(PlanContainerReader&&) noexcept = default;
PlanContainerReader& PlanContainerReader::operator=(PlanContainerReader&&) noexcept = default;
PlanContainerReader::~PlanContainerReader() = default;

Result<PlanContainerReader, PlanFileError> PlanContainerReader::open(const std::filesystem::path& path) {
    auto zip = ZipReader::open_file(path);
    if (!zip) return Err{std::move(zip).error()};
    return check_marker(std::move(zip).value());
}

Result<PlanContainerReader, PlanFileError> PlanContainerReader::open_bytes(std::string_view bytes) {
    auto zip = ZipReader::open_bytes(bytes);
    if (!zip) return Err{std::move(zip).error()};
    return check_marker(std::move(zip).value());
}

Result<PlanContainerReader, PlanFileError> PlanContainerReader::check_marker(std::unique_ptr<ZipReader> zip) {
    // What one file may make us inflate in all: the document at its limit and eight times the
    // file's own size for the rest. Files we write store their assets, and images hardly shrink
    // under deflate, so real files stay far below; a small file of crafted deflate streams
    // cannot demand gigabytes.
    zip->set_budget(kDocumentJsonLimit + 8 * zip->archive_size());
    auto entry = zip->find("mimetype");
    if (!entry) return Err{PlanFileError::invalid("Kennung 'mimetype' fehlt")};
    auto text = zip->read(*entry, kMimetypeReadLimit);
    if (!text) return Err{std::move(text).error()};
    if (!is_valid_utf8(*text)) return Err{PlanFileError::io("stream did not contain valid UTF-8")};
    const std::string_view kind = trim_white_space(*text);
    if (kind != kPlanMimetype) {
        return Err{PlanFileError::invalid("unbekannter Typ '" + std::string(kind) + "'")};
    }
    return PlanContainerReader(std::move(zip));
}

Result<std::string, PlanFileError> PlanContainerReader::read_document_json() {
    auto entry = zip_->find("document.json");
    if (!entry) return Err{PlanFileError::invalid("'document.json' fehlt")};
    if (entry->declared_size > kDocumentJsonLimit) {
        return Err{PlanFileError::invalid("Dokument ist zu groß")};
    }
    return zip_->read(*entry, kDocumentJsonLimit);
}

Result<std::string, PlanFileError> PlanContainerReader::read_asset(std::string_view id) {
    const std::string name(id);
    if (!is_valid_asset_id(id)) return Err{PlanFileError::invalid("ungültige Asset-ID " + name)};
    auto entry = zip_->find("assets/" + name);
    if (!entry) return Err{PlanFileError::invalid("Asset " + name + " fehlt in der Datei")};
    if (entry->declared_size > kAssetLimit) {
        return Err{PlanFileError::invalid("Asset " + name + " ist zu groß")};
    }
    return zip_->read(*entry, kAssetLimit);
}

}  // namespace sk::files
