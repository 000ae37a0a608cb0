// Any bytes as a DXF file, and as a DWG converter's output: the repair, the reader and the conversion
// answer with the import or one error, never a crash, and whatever they answer can be written as the
// command's reply.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io-import/dwg_import.hpp"
#include "io-import/dxf_import.hpp"
#include "model/document/record_json.hpp"

namespace {

// Smaller than the program's bounds, so that each run stays short; the paths are the same.
constexpr sk::imp::DxfLimits kLimits{2000, 20000, 200000};

// Every number of the answer is finite: a plan never receives a null in place of a coordinate.
void check_finite(const sk::doc::DxfImport& d) {
    auto finite = [](double v) { return std::isfinite(v); };
    if (!finite(d.bounds.x) || !finite(d.bounds.y) || !finite(d.bounds.w) || !finite(d.bounds.h))
        std::abort();
    for (const auto& layer : d.layers) {
        for (const auto& e : layer.entities) {
            if (const auto* l = e.get_if<sk::doc::entity::Line>()) {
                if (l->points.size() > 1000) std::abort();  // curves stay within their full figure
                for (const auto& p : l->points)
                    if (!finite(p.x) || !finite(p.y)) std::abort();
            } else if (const auto* t = e.get_if<sk::doc::entity::Text>()) {
                if (!finite(t->position.x) || !finite(t->position.y) || !finite(t->size) ||
                    !finite(t->rotation))
                    std::abort();
            }
        }
    }
}

void import(std::string_view bytes) {
    auto r = sk::imp::import_dxf_bytes(bytes, 1.0, kLimits);
    if (r) {
        if (r->entity_count > kLimits.entities) std::abort();
        check_finite(*r);
        if (!sk::doc::reply_json(*r)) std::abort();
    } else if (r.error().display().empty()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    import(bytes);
    if (auto repaired = sk::imp::read_converter_output(bytes)) {
        // The repair only ever removes lines.
        if (repaired->first.size() > bytes.size()) std::abort();
        import(repaired->first);
    }
    return 0;
}
