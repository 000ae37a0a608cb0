/*
 * Builds a DXF drawing from layers of polylines and texts and writes it to disk. export_dxf_file
 * has primitives_to_dxf make the whole text in memory and only then calls write_file_atomic, so a
 * refused drawing never touches the target. Inside, the Writer w hands out the handles and
 * collects the entities, while a second Writer f assembles the final file. The order is fixed:
 * handles that others refer to, then entities, then the remaining handles, because the header
 * states the next free handle and comes first in the file.
 */
#include "export/dxf_export.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

#include "base/atomic_file.hpp"

namespace sk::exports {

namespace {

// Decodes one UTF-8 sequence at i (the text came through the JSON reader, so it is well formed);
// answers the code point and moves i past it.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    // The lead byte gives the number of bytes that follow and each of them adds six bits. For "ä",
    // C3 A4, the lead leaves 3 and the result is 3 * 64 + 0x24 = 0xE4. i must be inside s on
    // entry.
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    // The size check stops at the end of the text even if a sequence were cut short.
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Gives the shortest text that reads back as the same double, with a point whatever the locale.
// That may be an exponent: 1e20 becomes "1e+20". NaN and infinity would come out as words, so the
// entity code filters them first.
std::string number(double v) {
    // The export negates y and rotation, so a plain 0 often arrives as -0.0, which compares equal
    // to 0.0.
    if (v == 0.0) return "0";  // never "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Changing ASCII letters alone is enough for layer names, since dxf_layer_name leaves no others.
std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A group value is one line of the file: a line break or another control character inside it
// would end the value early and break every group after it.
std::string one_line(std::string_view s) {
    std::string out(s);
    // The cast matters where char is signed: the bytes of an umlaut would be negative, count as
    // control characters and turn into blanks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

// True for an empty text too. It compares whole code points because spaces such as U+00A0 take
// several bytes in UTF-8.
bool blank(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = next_code_point(s, i);
        bool space = (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
                     (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
                     cp == 0x205F || cp == 0x3000;
        if (!space) return false;
    }
    return true;
}

// Collects DXF text and counts handles. The two are independent, which lets one Writer supply the
// handles for text that another one holds.
class Writer {
  public:
    // A group is two lines, the code and the value: code 8 with "Wand" gives "8" and below it
    // "Wand". The value is written as it is, so free text has to pass through one_line first.
    void group(int code, std::string_view value) {
        out_ += std::to_string(code);
        out_ += '\n';
        out_ += value;
        out_ += '\n';
    }
    void group(int code, double value) { group(code, number(value)); }
    // Counts and flags avoid number(), whose shortest form would write 100000 as "1e+05".
    void group_int(int code, long long value) { group(code, std::to_string(value)); }
    // Handles are upper-case hex without leading zeros and start at 1, because "0" is written
    // where an object has no owner.
    std::string handle() {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(next_++));
        return buf;
    }
    // Looks at the next handle without using it up.
    std::uint64_t next_handle() const { return next_; }
    std::string& text() { return out_; }

  private:
    std::string out_;
    std::uint64_t next_ = 1;
};

// Handles that are mentioned in one place and defined in another, often later. They are fixed
// before any text is written, so references can point forward.
struct Handles {
    std::string vport_table, ltype_table, layer_table, style_table, view_table, ucs_table, appid_table,
        dimstyle_table, block_record_table;
    std::string model_record, paper_record, root_dict, group_dict, layout_dict, model_layout, paper_layout;
};

// count has to match the records the caller writes next, and the caller closes the table with
// end_table.
void table_head(Writer& w, std::string_view name, const std::string& handle, long long count) {
    w.group(0, "TABLE");
    w.group(2, name);
    w.group(5, handle);
    w.group(330, "0");
    w.group(100, "AcDbSymbolTable");
    w.group_int(70, count);
}

void end_table(Writer& w) { w.group(0, "ENDTAB"); }

// Writes one LAYOUT object. Its first 330 groups name the dictionary that owns it, the last one
// the block record it shows; that record points back with group 340.
void write_layout(Writer& w, const std::string& handle, const Handles& h, std::string_view name, int flags,
                  int tab, const std::string& block_record) {
    w.group(0, "LAYOUT");
    w.group(5, handle);
    w.group(102, "{ACAD_REACTORS");
    w.group(330, h.layout_dict);
    w.group(102, "}");
    w.group(330, h.layout_dict);
    w.group(100, "AcDbPlotSettings");
    w.group(1, "");
    w.group(2, "none_device");
    w.group(4, "");
    w.group(6, "");
    for (int c : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}) w.group(c, 0.0);
    w.group(140, 0.0);
    w.group(141, 0.0);
    w.group(142, 1.0);
    w.group(143, 1.0);
    w.group_int(70, 688);
    w.group_int(72, 1);
    w.group_int(73, 0);
    w.group_int(74, 5);
    w.group(7, "");
    w.group_int(75, 16);
    w.group(147, 1.0);
    w.group_int(76, 0);
    w.group_int(77, 2);
    w.group_int(78, 300);
    w.group(148, 0.0);
    w.group(149, 0.0);
    // Codes 1, 70 and 76 occur again below with another meaning. A reader tells them apart by this
    // subclass marker, so the groups must stay on their side of it.
    w.group(100, "AcDbLayout");
    w.group(1, name);
    w.group_int(70, flags);
    w.group_int(71, tab);
    w.group(10, 0.0);
    w.group(20, 0.0);
    w.group(11, 420.0);
    w.group(21, 297.0);
    w.group(12, 0.0);
    w.group(22, 0.0);
    w.group(32, 0.0);
    // A minimum of 1e20 above a maximum of -1e20 is the usual way to state empty extents.
    w.group(14, 1e20);
    w.group(24, 1e20);
    w.group(34, 1e20);
    w.group(15, -1e20);
    w.group(25, -1e20);
    w.group(35, -1e20);
    w.group(146, 0.0);
    w.group(13, 0.0);
    w.group(23, 0.0);
    w.group(33, 0.0);
    w.group(16, 1.0);
    w.group(26, 0.0);
    w.group(36, 0.0);
    w.group(17, 0.0);
    w.group(27, 1.0);
    w.group(37, 0.0);
    w.group_int(76, 0);
    w.group(330, block_record);
}

}  // namespace

// Reduces a name to ASCII letters, digits, "$", "-" and "_". " Küche / Bad " first becomes
// "_Kueche___Bad_" and then "Kueche_Bad". Different names can end up equal; primitives_to_dxf
// separates them.
std::string dxf_layer_name(std::string_view name) {
    std::string mapped;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = next_code_point(name, i);
        // Each continue goes on with the for loop, and next_code_point has already moved i past
        // the character.
        switch (cp) {
            case U'Ä':
                mapped += "Ae";
                continue;
            case U'Ö':
                mapped += "Oe";
                continue;
            case U'Ü':
                mapped += "Ue";
                continue;
            case U'ä':
                mapped += "ae";
                continue;
            case U'ö':
                mapped += "oe";
                continue;
            case U'ü':
                mapped += "ue";
                continue;
            case U'ß':
                mapped += "ss";
                continue;
            case U'&':
                mapped += "und";
                continue;
            default:
                break;
        }
        bool keep = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
                    cp == '$' || cp == '-' || cp == '_';
        // One code point gives one underscore however many bytes it had. The cast loses nothing,
        // as keep is true for ASCII only.
        mapped += keep ? static_cast<char>(cp) : '_';
    }
    std::string out;
    std::size_t start = 0;
    // Joins the pieces between underscores with a single one and drops empty pieces, which also
    // strips both ends. After the last piece start is size + 1 and the loop stops.
    while (start <= mapped.size()) {
        std::size_t end = mapped.find('_', start);
        if (end == std::string::npos) end = mapped.size();
        if (end > start) {
            if (!out.empty()) out += '_';
            out.append(mapped, start, end - start);
        }
        start = end + 1;
    }
    // A name with nothing usable, such as "***", still needs a valid layer name.
    return out.empty() ? std::string("Ebene") : out;
}

// Returns the complete file text and the number of entities written, or an error when there are
// too many items. Items that cannot be drawn are skipped without an error.
Result<DxfDrawing, ExportError> primitives_to_dxf(const std::vector<doc::PrimitiveLayer>& layers) {
    std::uint64_t items = 0;
    // Counted before any text is built, so an oversized request costs almost nothing. Items that
    // would be skipped later count as well.
    for (const auto& l : layers) items += l.items.size();
    if (items > kMaxDxfItems) {
        return Err{ExportError::invalid(std::to_string(items) + " Objekte sind zu viele für den DXF-Export")};
    }

    // Layer names: CAD programs treat names without regard to case, and "0" is the drawing's own layer.
    std::vector<std::string> names;
    std::set<std::string> taken{"0"};
    for (const auto& l : layers) {
        std::string base = dxf_layer_name(l.name);
        std::string candidate = base;
        // Layers "Wand" and "wand" become "Wand" and "wand_2", and a layer called "0" becomes
        // "0_2". Since the result is recorded too, a later layer really named "wand_2" turns into
        // "wand_2_2".
        for (int n = 2; taken.count(lower_ascii(candidate)) != 0; ++n)
            candidate = base + "_" + std::to_string(n);
        taken.insert(lower_ascii(candidate));
        names.push_back(candidate);
    }

    Writer w;
    Handles h;
    // Takes the handles 1 to 10 in hex, sixteen in all, so the first entity gets 11.
    for (std::string* s :
         {&h.vport_table, &h.ltype_table, &h.layer_table, &h.style_table, &h.view_table, &h.ucs_table,
          &h.appid_table, &h.dimstyle_table, &h.block_record_table, &h.model_record, &h.paper_record,
          &h.root_dict, &h.group_dict, &h.layout_dict, &h.model_layout, &h.paper_layout})
        *s = w.handle();

    // Entities first, into their own text, so the header can name the next free handle.
    std::string entities;
    std::uint64_t count = 0;
    {
        Writer& e = w;  // holds no text yet: only handles were taken
        for (std::size_t li = 0; li < layers.size(); ++li) {
            for (const doc::Primitive& item : layers[li].items) {
                if (const auto* p = std::get_if<doc::primitive::Polyline>(&item.v)) {
                    // A single point makes no line. The item is dropped and not counted.
                    if (p->points.size() < 2) continue;
                    bool finite = true;
                    // One coordinate that is not finite drops the whole polyline, as leaving out
                    // the point alone would change its shape.
                    for (const auto& pt : p->points)
                        finite = finite && std::isfinite(pt.x) && std::isfinite(pt.y);
                    if (!finite) continue;
                    e.group(0, "LWPOLYLINE");
                    e.group(5, e.handle());
                    e.group(330, h.model_record);
                    e.group(100, "AcDbEntity");
                    // The name must be the one made unique above, since the LAYER table defines
                    // exactly these.
                    e.group(8, names[li]);
                    e.group(100, "AcDbPolyline");
                    // The number of vertices announced here has to equal the number of 10/20 pairs
                    // written below.
                    e.group_int(90, static_cast<long long>(p->points.size()));
                    e.group_int(70, p->closed ? 1 : 0);
                    // A negative, infinite or NaN width falls back to 0 and the line itself is
                    // kept.
                    e.group(43, p->width > 0.0 && std::isfinite(p->width) ? p->width : 0.0);
                    for (const auto& pt : p->points) {
                        e.group(10, pt.x);
                        // The y axis of DXF points up, so y changes its sign: (3, 5) is written as
                        // 3 and -5.
                        e.group(20, -pt.y);
                    }
                    ++count;
                } else if (const auto* t = std::get_if<doc::primitive::Text>(&item.v)) {
                    // A text of nothing but white space, or with a size that is zero, negative or
                    // not finite, would show nothing and is left out.
                    if (blank(t->text) || !(std::isfinite(t->size) && t->size > 0.0)) continue;
                    if (!std::isfinite(t->position.x) || !std::isfinite(t->position.y) ||
                        !std::isfinite(t->rotation))
                        continue;
                    e.group(0, "TEXT");
                    e.group(5, e.handle());
                    e.group(330, h.model_record);
                    e.group(100, "AcDbEntity");
                    e.group(8, names[li]);
                    e.group(100, "AcDbText");
                    e.group(10, t->position.x);
                    e.group(20, -t->position.y);
                    e.group(30, 0.0);
                    e.group(40, t->size);
                    e.group(1, one_line(t->text));
                    // Mirroring y reverses the sense of rotation, so 30 is written as -30.
                    e.group(50, -t->rotation);
                    e.group(7, "Standard");
                    // The TEXT entity carries this marker twice by its format; the second one is
                    // not a slip.
                    e.group(100, "AcDbText");
                    ++count;
                }
            }
        }
        // Takes the text and leaves the handle counter running, because w goes on numbering below.
        entities = std::move(e.text());
    }

    // Everything after the entities takes its handles from here on.
    std::vector<std::string> layer_handles;
    std::string ltype_byblock = w.handle(), ltype_bylayer = w.handle(), ltype_cont = w.handle();
    std::string layer0 = w.handle();
    // One handle per layer in the same order as names and layers, so the index i joins the three
    // lists later.
    for (std::size_t i = 0; i < layers.size(); ++i) layer_handles.push_back(w.handle());
    std::string vport = w.handle(), style = w.handle(), appid = w.handle(), dimstyle = w.handle();
    std::string model_block = w.handle(), model_end = w.handle(), paper_block = w.handle(),
                paper_end = w.handle();
    // Must stay behind the last call of w.handle(), or a used handle would be announced as free. A
    // drawing without layers has used 16 + 4 + 8 = 28 handles, so the seed is 29, written "1D".
    std::uint64_t seed = w.next_handle();

    // f only gathers text. Its own counter starts at 1 again, so taking a handle from it would
    // repeat one that w gave out.
    Writer f;
    auto g = [&](int c, std::string_view v) { f.group(c, v); };
    g(0, "SECTION");
    g(2, "HEADER");
    g(9, "$ACADVER");
    // AC1027 is the 2013 format, whose strings are UTF-8, so texts go out without being recoded.
    g(1, "AC1027");
    g(9, "$DWGCODEPAGE");
    g(3, "ANSI_1252");
    g(9, "$INSBASE");
    f.group(10, 0.0);
    f.group(20, 0.0);
    f.group(30, 0.0);
    g(9, "$HANDSEED");
    {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(seed));
        g(5, buf);
    }
    g(9, "$INSUNITS");
    // 4 stands for millimetres, and $MEASUREMENT 1 below for metric.
    f.group_int(70, 4);
    g(9, "$MEASUREMENT");
    f.group_int(70, 1);
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "CLASSES");
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "TABLES");

    table_head(f, "VPORT", h.vport_table, 1);
    g(0, "VPORT");
    g(5, vport);
    g(330, h.vport_table);
    g(100, "AcDbSymbolTableRecord");
    g(100, "AcDbViewportTableRecord");
    g(2, "*Active");
    f.group_int(70, 0);
    f.group(10, 0.0);
    f.group(20, 0.0);
    f.group(11, 1.0);
    f.group(21, 1.0);
    f.group(12, 0.0);
    f.group(22, 0.0);
    f.group(13, 0.0);
    f.group(23, 0.0);
    f.group(14, 10.0);
    f.group(24, 10.0);
    f.group(15, 10.0);
    f.group(25, 10.0);
    f.group(16, 0.0);
    f.group(26, 0.0);
    f.group(36, 1.0);
    f.group(17, 0.0);
    f.group(27, 0.0);
    f.group(37, 0.0);
    f.group(40, 1000.0);
    f.group(41, 1.34);
    f.group(42, 50.0);
    f.group(43, 0.0);
    f.group(44, 0.0);
    f.group(50, 0.0);
    f.group(51, 0.0);
    f.group_int(71, 0);
    f.group_int(72, 1000);
    f.group_int(73, 1);
    f.group_int(74, 3);
    f.group_int(75, 0);
    f.group_int(76, 0);
    f.group_int(77, 0);
    f.group_int(78, 0);
    end_table(f);

    table_head(f, "LTYPE", h.ltype_table, 3);
    for (auto [handle, name] : {std::pair{ltype_byblock, "ByBlock"}, std::pair{ltype_bylayer, "ByLayer"},
                                std::pair{ltype_cont, "Continuous"}}) {
        g(0, "LTYPE");
        g(5, handle);
        g(330, h.ltype_table);
        g(100, "AcDbSymbolTableRecord");
        g(100, "AcDbLinetypeTableRecord");
        g(2, name);
        f.group_int(70, 0);
        g(3, std::string_view(name) == "Continuous" ? "Solid line" : "");
        f.group_int(72, 65);
        f.group_int(73, 0);
        f.group(40, 0.0);
    }
    end_table(f);

    // One more than the given layers, for layer "0", which is written first.
    table_head(f, "LAYER", h.layer_table, static_cast<long long>(layers.size() + 1));
    auto layer_record = [&](const std::string& handle, std::string_view name, bool visible) {
        g(0, "LAYER");
        g(5, handle);
        g(330, h.layer_table);
        g(100, "AcDbSymbolTableRecord");
        g(100, "AcDbLayerTableRecord");
        g(2, name);
        f.group_int(70, 0);
        // A negative colour number switches a layer off. A hidden layer therefore keeps its
        // entities in the file and can be turned on in the CAD program.
        f.group_int(62, visible ? 7 : -7);
        g(6, "CONTINUOUS");
        f.group_int(290, 1);
        f.group_int(370, -3);
    };
    layer_record(layer0, "0", true);
    for (std::size_t i = 0; i < layers.size(); ++i)
        layer_record(layer_handles[i], names[i], layers[i].visible);
    end_table(f);

    table_head(f, "STYLE", h.style_table, 1);
    g(0, "STYLE");
    g(5, style);
    g(330, h.style_table);
    g(100, "AcDbSymbolTableRecord");
    g(100, "AcDbTextStyleTableRecord");
    g(2, "Standard");
    f.group_int(70, 0);
    f.group(40, 0.0);
    f.group(41, 1.0);
    f.group(50, 0.0);
    f.group_int(71, 0);
    f.group(42, 2.5);
    g(3, "txt");
    g(4, "");
    end_table(f);

    // The VIEW and UCS tables stay empty but are written with a count of 0 and a handle of their
    // own.
    table_head(f, "VIEW", h.view_table, 0);
    end_table(f);
    table_head(f, "UCS", h.ucs_table, 0);
    end_table(f);

    table_head(f, "APPID", h.appid_table, 1);
    g(0, "APPID");
    g(5, appid);
    g(330, h.appid_table);
    g(100, "AcDbSymbolTableRecord");
    g(100, "AcDbRegAppTableRecord");
    g(2, "ACAD");
    f.group_int(70, 0);
    end_table(f);

    table_head(f, "DIMSTYLE", h.dimstyle_table, 1);
    g(100, "AcDbDimStyleTable");
    f.group_int(71, 0);
    g(0, "DIMSTYLE");
    // DIMSTYLE records carry their handle in group 105, where other table records use 5.
    g(105, dimstyle);
    g(330, h.dimstyle_table);
    g(100, "AcDbSymbolTableRecord");
    g(100, "AcDbDimStyleTableRecord");
    g(2, "Standard");
    f.group_int(70, 0);
    end_table(f);

    table_head(f, "BLOCK_RECORD", h.block_record_table, 2);
    // Each block record names its layout in group 340, and write_layout names the same record in
    // its last group. Changing one pairing means changing the other.
    for (auto [handle, name, layout] : {std::tuple{h.model_record, "*Model_Space", h.model_layout},
                                        std::tuple{h.paper_record, "*Paper_Space", h.paper_layout}}) {
        g(0, "BLOCK_RECORD");
        g(5, handle);
        g(330, h.block_record_table);
        g(100, "AcDbSymbolTableRecord");
        g(100, "AcDbBlockTableRecord");
        g(2, name);
        g(340, layout);
        f.group_int(70, 0);
        f.group_int(280, 1);
        f.group_int(281, 0);
    }
    end_table(f);
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "BLOCKS");
    // Both blocks are empty here. The drawing's entities stand in the ENTITIES section and belong
    // to model space through their group 330.
    for (auto [begin, end, record, name, paper] :
         {std::tuple{model_block, model_end, h.model_record, "*Model_Space", false},
          std::tuple{paper_block, paper_end, h.paper_record, "*Paper_Space", true}}) {
        g(0, "BLOCK");
        g(5, begin);
        g(330, record);
        g(100, "AcDbEntity");
        // Group 67 marks paper space and is left out for model space; ENDBLK has to repeat it.
        if (paper) f.group_int(67, 1);
        g(8, "0");
        g(100, "AcDbBlockBegin");
        g(2, name);
        f.group_int(70, 0);
        f.group(10, 0.0);
        f.group(20, 0.0);
        f.group(30, 0.0);
        g(3, name);
        g(1, "");
        g(0, "ENDBLK");
        g(5, end);
        g(330, record);
        g(100, "AcDbEntity");
        if (paper) f.group_int(67, 1);
        g(8, "0");
        g(100, "AcDbBlockEnd");
    }
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "ENTITIES");
    // Already complete with handles and layer names, so the text is inserted unchanged.
    f.text() += entities;
    g(0, "ENDSEC");

    g(0, "SECTION");
    g(2, "OBJECTS");
    // The root dictionary comes first among the objects and has no owner, hence "0". Its entries
    // are pairs of a name in group 3 and a handle in group 350.
    g(0, "DICTIONARY");
    g(5, h.root_dict);
    g(330, "0");
    g(100, "AcDbDictionary");
    f.group_int(281, 1);
    g(3, "ACAD_GROUP");
    g(350, h.group_dict);
    g(3, "ACAD_LAYOUT");
    g(350, h.layout_dict);
    g(0, "DICTIONARY");
    g(5, h.group_dict);
    g(330, h.root_dict);
    g(100, "AcDbDictionary");
    f.group_int(281, 1);
    g(0, "DICTIONARY");
    g(5, h.layout_dict);
    g(330, h.root_dict);
    g(100, "AcDbDictionary");
    f.group_int(281, 1);
    g(3, "Layout1");
    g(350, h.paper_layout);
    g(3, "Model");
    g(350, h.model_layout);
    // The names must match the dictionary entries above. The tab order is 0 for Model and 1 for
    // Layout1.
    write_layout(f, h.paper_layout, h, "Layout1", 1, 1, h.paper_record);
    write_layout(f, h.model_layout, h, "Model", 1, 0, h.model_record);
    g(0, "ENDSEC");
    g(0, "EOF");

    // count covers only entities that were written, so it can be lower than the number of items
    // passed in.
    return DxfDrawing{std::move(f.text()), count};
}

// A failed build returns before the path is used. A failed write is reworded with the path for the
// user, and success reports the number of entities.
Result<doc::DxfExportReport, ExportError> export_dxf_file(const std::vector<doc::PrimitiveLayer>& layers,
                                                          const std::filesystem::path& path) {
    auto drawing = primitives_to_dxf(layers);
    if (!drawing) return Err{std::move(drawing).error()};
    auto written = write_file_atomic(path, drawing->text);
    if (!written) return Err{ExportError::dxf(write_failure_text(written.error(), path))};
    return doc::DxfExportReport{drawing->entity_count, {}};
}

}  // namespace sk::exports
