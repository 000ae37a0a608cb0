// The DWG conversion: recognising and finding converters, the output repair and the whole import with
// a stand-in for the converter process.

#include "io-import/dwg_import.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.hpp"

namespace sk::imp {
namespace {

namespace fs = std::filesystem;
using doc::DwgConverter;
using doc::DwgConverterKind;

// Deletes whatever an earlier run left under this name before making the folder again. The tests
// rely on that: a search must see just the programs the test itself puts there, and a work folder
// left over from the last run would make convert_and_import_dwg fail.
fs::path fresh_dir(const std::string& name) {
    fs::path d = test::scratch_dir() / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Puts a small file where an installed program would be, creates the folders above it and returns
// the path, so the call can stand inside an expectation. The mode is set explicitly because the
// executable bit is one of the things match_converter_name is tested on.
fs::path program(const fs::path& p, bool executable = true) {
    fs::create_directories(p.parent_path());
    test::write_file(p, "#!/bin/sh\n");
    ::chmod(p.c_str(), executable ? 0755 : 0644);
    return p;
}

// Covers the accepted spellings first: upper or lower case, with or without ".exe", and with
// further text after the known name. A name that merely contains "converter" is no match.
TEST(DwgConverters, RecognisedByTheStartOfTheName) {
    fs::path d = fresh_dir("names");
    struct Case {
        const char* name;
        std::optional<DwgConverterKind> kind;
    } cases[] = {
        {"ODAFileConverter", DwgConverterKind::Oda},
        {"ODAFileConverter.exe", DwgConverterKind::Oda},
        {"odafileconverter_qt6", DwgConverterKind::Oda},
        {"dwg2dxf", DwgConverterKind::LibreDwg},
        {"DWG2DXF.EXE", DwgConverterKind::LibreDwg},
        {"dwg2dxf-win64.exe", DwgConverterKind::LibreDwg},
        {"converter.exe", std::nullopt},
        {"notepad.exe", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file has to exist and be executable before the name is looked at, so it is created
        // right here in the argument.
        auto m = match_converter_name(program(d / c.name));
        // ASSERT, because the comparison below dereferences the expected kind once a match came
        // back.
        ASSERT_EQ(m.has_value(), c.kind.has_value());
        if (m) {
            EXPECT_EQ(m->kind, *c.kind);
            EXPECT_EQ(m->path, (d / c.name).string());
            // A match by name alone says nothing about where the program came from; the bundled
            // mark is set by the search further down.
            EXPECT_FALSE(m->bundled);
        }
    }
    // Four things with nothing to run behind them: a folder of the right name, a file without the
    // executable bit, a path that does not exist, and the root, which has no file name at all.
    fs::create_directories(d / "folder" / "dwg2dxf");
    EXPECT_FALSE(match_converter_name(d / "folder" / "dwg2dxf"));
    EXPECT_FALSE(match_converter_name(program(d / "plain" / "dwg2dxf", false)));
    EXPECT_FALSE(match_converter_name(d / "missing" / "dwg2dxf"));
    EXPECT_FALSE(match_converter_name("/"));
}

// The steps build on one another: programs are added to the same root and stay there, so each
// expectation holds for everything installed up to that point. Moving a step changes what the
// later ones prove.
TEST(DwgConverters, SearchOrder) {
    fs::path d = fresh_dir("search");
    fs::path root = d / "opt";
    fs::path bundled = program(d / "app" / "libredwg" / "dwg2dxf");
    // The first member lists the folders to search for installations, the second is the text of a
    // PATH variable, left out here. The root does not exist yet, which the first search has to put
    // up with.
    ConverterSearch search{{root}, std::nullopt};

    // Nothing installed: the bundled copy, marked as such.
    auto found = find_dwg_converters(std::nullopt, bundled, search);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, bundled.string());
    EXPECT_TRUE(found->bundled);
    // A bundled path is checked as well: with no file behind it the result is empty, not a
    // converter that cannot start.
    EXPECT_FALSE(find_dwg_converters(std::nullopt, d / "app" / "fehlt", search));

    // A LibreDWG installation does not win over the bundled copy.
    program(root / "libredwg" / "bin" / "dwg2dxf");
    EXPECT_EQ(find_dwg_converters(std::nullopt, bundled, search)->path, bundled.string());
    // The same installation is found as soon as no bundled copy is offered, so it lost above by
    // rank and not because it was overlooked.
    EXPECT_EQ(find_dwg_converters(std::nullopt, std::nullopt, search)->path,
              (root / "libredwg" / "bin" / "dwg2dxf").string());
    // A second folder layout, without "bin". The two folder names differ in case, so both exist
    // side by side on a case-sensitive file system, and this one is now returned.
    program(root / "LibreDWG" / "dwg2dxf");
    EXPECT_EQ(find_dwg_converters(std::nullopt, std::nullopt, search)->path,
              (root / "LibreDWG" / "dwg2dxf").string());

    // An ODA installation does, and the highest folder name in byte order is taken.
    program(root / "ODA" / "ODAFileConverter 24.12.0" / "ODAFileConverter");
    program(root / "ODA" / "ODAFileConverter 25.4.0" / "ODAFileConverter");
    found = find_dwg_converters(std::nullopt, bundled, search);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, DwgConverterKind::Oda);
    EXPECT_EQ(found->path, (root / "ODA" / "ODAFileConverter 25.4.0" / "ODAFileConverter").string());
    // Byte order is not version order: "25.12.0" and "25.4.0" first differ at '1' and '4', and '1'
    // is the smaller byte, so 25.4.0 stays the highest although 12 is more than 4.
    program(root / "ODA" / "ODAFileConverter 25.12.0" / "ODAFileConverter");
    EXPECT_EQ(find_dwg_converters(std::nullopt, bundled, search)->path,
              (root / "ODA" / "ODAFileConverter 25.4.0" / "ODAFileConverter").string());

    // The configured program first; once it is gone the search goes on.
    fs::path chosen = program(d / "tools" / "dwg2dxf");
    // The chosen program is a LibreDWG one and still comes before the ODA installations found a
    // moment ago.
    found = find_dwg_converters(chosen, bundled, search);
    EXPECT_EQ(found->path, chosen.string());
    EXPECT_FALSE(found->bundled);
    // The bundled copy chosen by the user counts as chosen, not as bundled.
    EXPECT_FALSE(find_dwg_converters(bundled, bundled, search)->bundled);
    // With the chosen file gone its path is passed on unchanged, as a stale setting would be. The
    // ODA installations from the earlier step are still there and take over.
    fs::remove(chosen);
    EXPECT_EQ(find_dwg_converters(chosen, bundled, search)->kind, DwgConverterKind::Oda);
}

// PATH is given as text in the search settings, so the test does not depend on the environment it
// runs in.
TEST(DwgConverters, PathFoldersLastAndOnlyAbsoluteOnes) {
    fs::path d = fresh_dir("pathvar");
    program(d / "bin1" / "dwg2dxf");
    program(d / "bin2" / "ODAFileConverter");
    program(d / "bin2" / "dwg2dxf");
    // The list starts with a relative entry and a folder that does not exist; both have to be
    // passed over without ending the search. Then bin2 stands before bin1, and bin2 holds both
    // kinds of converter.
    ConverterSearch search{
        {d / "no-opt"},
        "relative/bin:" + (d / "bin0").string() + ":" + (d / "bin2").string() + ":" + (d / "bin1").string()};
    auto found = find_dwg_converters(std::nullopt, std::nullopt, search);
    ASSERT_TRUE(found);
    // In a folder with both programs the ODA one is taken, as among the installations above.
    EXPECT_EQ(found->path, (d / "bin2" / "ODAFileConverter").string());

    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    fs::path cwd = fs::current_path();
    fs::current_path(d / "bin1");
    // From inside bin1 the entry "." would reach a real dwg2dxf if relative entries were followed.
    // An empty result therefore shows that they are skipped.
    ConverterSearch relative{{}, std::string(".:bin1")};
    // EXPECT and not ASSERT: a failed ASSERT would leave the test at once and skip the line that
    // restores the current folder.
    EXPECT_FALSE(find_dwg_converters(std::nullopt, std::nullopt, relative));
    fs::current_path(cwd);
}

// The label depends on the kind and on the bundled flag; the path does not appear in it. The
// import puts the same text into its first warning and into its error messages.
TEST(DwgConverters, Labels) {
    EXPECT_EQ(converter_label({DwgConverterKind::Oda, "/x", false}), "ODA File Converter");
    EXPECT_EQ(converter_label({DwgConverterKind::LibreDwg, "/x", true}), "LibreDWG (in Skarvell enthalten)");
    EXPECT_EQ(converter_label({DwgConverterKind::LibreDwg, "/x", false}), "LibreDWG dwg2dxf");
}

// Ends every item with the line end, the last one too. As DXF text is a sequence of code and value
// lines, the items are to be read in pairs.
std::string lines(std::initializer_list<const char*> ls, const char* eol = "\n") {
    std::string out;
    for (const char* l : ls) out += std::string(l) + eol;
    return out;
}

// An empty result means that the text can stay as it is. Otherwise the pair holds the repaired
// text and the number of surplus ENDBLK objects taken out.
TEST(ConverterOutput, RepairsOnlyWhatTripsReaders) {
    std::string clean =
        lines({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "0", "ENDSEC", "0", "EOF"});
    EXPECT_FALSE(read_converter_output(clean));
    // The length is given because the signature ends in a zero byte, which would otherwise end the
    // string: 18 characters, CR, LF, 0x1A and 0 make 22. The empty 310 group behind it would be
    // repaired in a text file, but binary DXF is left alone.
    EXPECT_FALSE(read_converter_output(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "310\n\n"));
    EXPECT_FALSE(read_converter_output(clean.substr(0, clean.size() - 1)));  // no final line feed

    // The thumbnail section has to go as a whole, from its own 0/SECTION to its own 0/ENDSEC,
    // while the header before it and the end marker after it stay.
    std::string thumb = lines({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "SECTION", "2",
                               "THUMBNAILIMAGE", "90", "4", "310", "AABB", "0", "ENDSEC", "0", "EOF"});
    auto r = read_converter_output(thumb);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->first, lines({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}));
    // The second number stays 0 here: it counts ENDBLK objects, not repairs in general.
    EXPECT_EQ(r->second, 0u);

    // Carriage returns stay in the lines they ended; blanks around codes do not hide them.
    std::string empty310 =
        lines({"  0", "SECTION", "  2", "OBJECTS", "310", "  ", "310", "AA", "0", "ENDSEC"}, "\r\n");
    r = read_converter_output(empty310);
    ASSERT_TRUE(r);
    // The 310 pair whose value is blank is gone and the one with "AA" stays. The other lines keep
    // their leading blanks and their CR LF.
    EXPECT_EQ(r->first, lines({"  0", "SECTION", "  2", "OBJECTS", "310", "AA", "0", "ENDSEC"}, "\r\n"));

    // Block A is closed twice. The second ENDBLK has to go together with its groups up to the next
    // code 0, or they would be read as part of the first. Block B has one ENDBLK, which must
    // survive.
    std::string stray = lines({"0",   "SECTION", "2",   "BLOCKS",
                               "0",   "BLOCK",   "2",   "A",
                               "0",   "ENDBLK",  "5",   "1F",
                               "330", "1E",      "100", "AcDbEntity",
                               "8",   "0",       "100", "AcDbBlockEnd",
                               "0",   "ENDBLK",  "5",   "20",
                               "330", "1E",      "100", "AcDbEntity",
                               "8",   "0",       "100", "AcDbBlockEnd",
                               "0",   "BLOCK",   "2",   "B",
                               "0",   "ENDBLK",  "0",   "ENDSEC",
                               "0",   "EOF"});
    r = read_converter_output(stray);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->second, 1u);
    EXPECT_EQ(r->first, lines({"0", "SECTION", "2",   "BLOCKS",       "0",   "BLOCK", "2",   "A",
                               "0", "ENDBLK",  "5",   "1F",           "330", "1E",    "100", "AcDbEntity",
                               "8", "0",       "100", "AcDbBlockEnd", "0",   "BLOCK", "2",   "B",
                               "0", "ENDBLK",  "0",   "ENDSEC",       "0",   "EOF"}));
    // An ENDBLK outside the BLOCKS section is left alone.
    EXPECT_FALSE(
        read_converter_output(lines({"0", "SECTION", "2", "ENTITIES", "0", "ENDBLK", "0", "ENDSEC"})));
}

// A stand-in for the converter process: records its call and leaves the DXF text where the real
// program would.
struct FakeConverter {
    std::optional<std::string> output;  // written as out/plan.dxf
    bool timed_out = false;
    std::optional<std::string> start_failure;
    // The arguments of the latest call, for comparison with the command line the real program
    // expects.
    std::vector<std::string> args;

    // The returned function refers to this object, so the object must outlive every call of it. A
    // temporary FakeConverter in the argument list is enough, since it lives until the import call
    // has returned.
    ConverterRunner runner() {
        return
            [this](const fs::path&, const std::vector<std::string>& a) -> Result<ConverterRun, std::string> {
                // Recorded before the failures below, so the arguments are known even when the
                // start is refused.
                args = a;
                if (start_failure) return Err{*start_failure};
                if (output) {
                    fs::path out = a[0] == "-y" ? fs::path(a[2]) : fs::path(a[1]) / "plan.dxf";
                    test::write_file(out, *output);
                }
                return ConverterRun{timed_out};
            };
    }
};

// The default bytes begin with the version mark "AC1032", which is enough for the import to take
// the file for a DWG drawing; the converter is faked, so the rest need not be real. The name is
// plan.dwg in every folder, hence one folder per case.
fs::path dwg_file(const fs::path& dir, std::string_view bytes = "AC1032 stand-in drawing") {
    fs::create_directories(dir);
    test::write_file(dir / "plan.dwg", bytes);
    return dir / "plan.dwg";
}

TEST(DwgImport, ConvertsAndImports) {
    fs::path d = fresh_dir("dwg-ok");
    std::string dxf = test::read_file(test::dxf_fixtures() / "line_mm.dxf");
    struct Case {
        DwgConverter converter;
        const char* first_warning;
    } cases[] = {
        {{DwgConverterKind::LibreDwg, "/x/dwg2dxf", true},
         "Umgewandelt mit LibreDWG (in Skarvell enthalten)"},
        {{DwgConverterKind::LibreDwg, "/x/dwg2dxf", false}, "Umgewandelt mit LibreDWG dwg2dxf"},
        {{DwgConverterKind::Oda, "/x/ODAFileConverter", false}, "Umgewandelt mit ODA File Converter"},
    };
    // Numbers the work folders, because the import refuses one that already exists.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_warning);
        FakeConverter fake{dxf};
        fs::path work = d / ("work" + std::to_string(n++));
        auto r = convert_and_import_dwg(c.converter, dwg_file(d), work, 1, fake.runner());
        ASSERT_TRUE(r) << r.error().display();
        // The whole list is compared: the fixture states its unit, so the line about the converter
        // must be the only warning.
        EXPECT_EQ(r->warnings, std::vector<std::string>{c.first_warning});
        EXPECT_EQ(r->entity_count, 1u);
        // The converter is given a copy inside the work folder, not the user's own file.
        EXPECT_EQ(test::read_file(work / "in" / "plan.dwg"), "AC1032 stand-in drawing");
        if (c.converter.kind == DwgConverterKind::Oda) {
            // ODA works on whole folders: input, output, target version, format, two switches and
            // a file filter. LibreDWG takes single files instead.
            EXPECT_EQ(fake.args, (std::vector<std::string>{(work / "in").string(), (work / "out").string(),
                                                           "ACAD2018", "DXF", "0", "1", "*.DWG"}));
        } else {
            EXPECT_EQ(fake.args, (std::vector<std::string>{"-y", "-o", (work / "out" / "plan.dxf").string(),
                                                           (work / "in" / "plan.dwg").string()}));
        }
        // The drawing is copied into this folder, so other accounts must not be able to look into
        // it. The mask 0777 removes the file type bits that st_mode also carries.
        struct stat st {};
        ASSERT_EQ(::stat(work.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }

    // The unit warning follows the converter's; a repaired output replaces the file.
    std::string unitless = test::read_file(test::dxf_fixtures() / "line_unitless.dxf");
    std::string with_thumb = unitless;
    // Inserted before the last "0/EOF" pair, hence rfind, so that the added section is still part
    // of the drawing. The repair has to take out exactly this text again.
    with_thumb.insert(with_thumb.rfind("  0\nEOF"),
                      "  0\nSECTION\n  2\nTHUMBNAILIMAGE\n 90\n1\n310\nAA\n  0\nENDSEC\n");
    FakeConverter fake{with_thumb};
    auto r = convert_and_import_dwg(cases[1].converter, dwg_file(d), d / "work-unit", 25.4, fake.runner());
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->warnings, (std::vector<std::string>{
                               "Umgewandelt mit LibreDWG dwg2dxf",
                               "Die Datei gibt keine Einheit an – angenommen: 1 Einheit = 25.4 mm"}));
    // The file on disk is byte for byte the fixture without the thumbnail, so the repaired text
    // was written back and not just used in memory.
    EXPECT_EQ(test::read_file(d / "work-unit" / "out" / "plan.dxf"), unitless);
}

TEST(DwgImport, Failures) {
    fs::path d = fresh_dir("dwg-bad");
    DwgConverter libre{DwgConverterKind::LibreDwg, "/x/dwg2dxf", false};
    struct Case {
        const char* name;
        std::string drawing;
        FakeConverter fake;
        const char* display;
        // Whether the work folder exists afterwards. Files that are no DWG are refused before it
        // is made; failures of the converter or of its output come later and leave it behind.
        bool work_made;
    } cases[] = {
        {"not-dwg", "AC10\x01", {}, "Die Datei ist keine DWG-Zeichnung", false},
        {"short", "AC1", {}, "Die Datei ist keine DWG-Zeichnung", false},
        {"pdf", "%PDF-1.4", {}, "Die Datei ist keine DWG-Zeichnung", false},
        {"timeout",
         "AC1032xx",
         {std::nullopt, true},
         "DXF-Datei ist ungültig: LibreDWG dwg2dxf hat nach 180 s nicht geantwortet",
         true},
        {"start",
         "AC1032xx",
         {std::nullopt, false, "Zugriff verweigert"},
         "DXF-Datei ist ungültig: LibreDWG dwg2dxf konnte nicht gestartet werden: Zugriff verweigert",
         true},
        {"nothing",
         "AC1032xx",
         {},
         "DXF-Datei ist ungültig: LibreDWG dwg2dxf hat keine DXF-Datei erzeugt. Ist die DWG-Datei beschädigt "
         "oder zu "
         "neu für den Konverter?",
         true},
        {"bad-dxf",
         "AC1032xx",
         {std::string("kein dxf\n")},
         "DXF-Datei ist ungültig: Ungültiger Gruppencode in Zeile 1",
         true},
    };
    // Not const, because runner() is a non-const member that hands out a pointer to the fake.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path work = d / (std::string("work-") + c.name);
        auto r = convert_and_import_dwg(libre, dwg_file(d / c.name, c.drawing), work, 1, c.fake.runner());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().display(), c.display);
        EXPECT_EQ(fs::exists(work), c.work_made);
    }
    auto missing =
        convert_and_import_dwg(libre, d / "fehlt.dwg", d / "work-missing", 1, FakeConverter{}.runner());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ImportError::Kind::Io);

    fs::path big = dwg_file(d / "big");
    // 200 × 1,048,576 bytes plus one, the smallest size over the limit. truncate lengthens the
    // file without writing data, so the test needs hardly any disk space.
    ASSERT_EQ(::truncate(big.c_str(), 209'715'201), 0);
    auto r = convert_and_import_dwg(libre, big, d / "work-big", 1, FakeConverter{}.runner());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "DWG-Datei ist größer als 200 MB");

    // A work folder that someone else made beforehand is not used.
    fs::create_directories(d / "taken");
    // The folder is empty and the drawing is good, so its mere existence is what makes the import
    // fail.
    auto taken = convert_and_import_dwg(libre, dwg_file(d / "ok"), d / "taken", 1, FakeConverter{}.runner());
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().kind, ImportError::Kind::Io);
}

}  // namespace
}  // namespace sk::imp
