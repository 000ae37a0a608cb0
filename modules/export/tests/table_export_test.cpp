/*
 * Exercises the CSV and XLSX export of a table with real files in a temporary folder. CSV files
 * are compared byte by byte and workbooks are read back through Python's openpyxl, so what counts
 * is what another program finds in them. Cell texts, number texts and sheet names are also checked
 * on their own, without a file. Refusals are compared by their German display text.
 */
#include "export/table_export.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "export/tests/export_test_support.hpp"

namespace sk::exports {
namespace {

using testing::quoted;
using testing::run;
using testing::TempDir;

doc::Cell num(double v) { return doc::Cell{v}; }
doc::Cell txt(std::string s) { return doc::Cell{std::move(s)}; }

TEST(TableShape, ChecksRunBeforeAnythingIsWritten) {
    TempDir dir;
    struct Case {
        doc::Table table;
        std::string text;
    };
    // Rows may be shorter than the header but not longer: with two columns, rows of one and two
    // cells pass and the third row, counted from 1, is named in the error.
    std::vector<Case> cases = {
        {{"T", {}, {}}, "Ungültige Eingabe: Tabelle ohne Spalten"},
        {{"T", {"a", "b"}, {{num(1)}, {num(1), num(2)}, {num(1), num(2), num(3)}}},
         "Ungültige Eingabe: Zeile 3 hat mehr Zellen als Spalten"},
        {{"T", {"a"}, std::vector<std::vector<doc::Cell>>(1000001)},
         "Ungültige Eingabe: Tabelle hat zu viele Zeilen"},
    };
    for (const auto& c : cases) {
        auto csv = export_table_csv(c.table, dir / "t.csv");
        ASSERT_FALSE(csv);
        EXPECT_EQ(display_text(csv.error()), c.text);
        auto xlsx = export_table_xlsx(c.table, dir / "t.xlsx");
        ASSERT_FALSE(xlsx);
        EXPECT_EQ(display_text(xlsx.error()), c.text);
    }
    // Both exporters ran against this folder for each case, so one stray or half-written file from
    // a refused table would show here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TableCsv, FieldTexts) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The apostrophe is put in front before the field is quoted, so "=a;b" ends up with it inside
    // the quotes. Text "-5" gets one, while the number -3 below stays bare.
    for (auto c :
         {Case{"=SUMME(A1)", "'=SUMME(A1)"}, Case{"+49 30", "'+49 30"}, Case{"-5", "'-5"}, Case{"@x", "'@x"},
          Case{"EG; Nord", "\"EG; Nord\""}, Case{"Zoll \"1\"", "\"Zoll \"\"1\"\"\""},
          Case{"a\nb", "\"a\nb\""}, Case{"=a;b", "\"'=a;b\""}, Case{"", ""}, Case{"Tür", "Tür"},
          // A formula behind a leading tab or carriage return is still one.
          Case{"\t=SUMME(A1)", "'\t=SUMME(A1)"}, Case{"\r=1+1", "\"'\r=1+1\""}}) {
        EXPECT_EQ(csv_cell_text(c.in), c.out) << c.in;
    }
    struct NumberCase {
        double in;
        const char* out;
    };
    // Numbers use a decimal comma and at most three decimals without trailing zeros: 1.0004 rounds
    // to 1,000 and is written as 1. Infinity and NaN have no text and leave the field empty.
    for (auto c :
         {NumberCase{12, "12"}, NumberCase{-3, "-3"}, NumberCase{0, "0"}, NumberCase{2.5, "2,5"},
          NumberCase{0.1234, "0,123"}, NumberCase{12.3456, "12,346"}, NumberCase{1.0004, "1"},
          NumberCase{1e15, "1000000000000000"}, NumberCase{1234.5, "1234,5"}, NumberCase{-0.5, "-0,5"},
          NumberCase{std::numeric_limits<double>::infinity(), ""}, NumberCase{std::nan(""), ""}}) {
        EXPECT_EQ(csv_number_text(c.in), c.out) << c.in;
    }
}

TEST(TableCsv, BytesExact) {
    TempDir dir;
    // The second row has one cell for three columns; the expected bytes show that it is not padded
    // with separators.
    doc::Table t{
        "Mengen", {"Objekt", "Anzahl", "Länge"}, {{txt("Tür; EG"), num(7), num(1234.5)}, {txt("-5")}}};
    ASSERT_TRUE(export_table_csv(t, dir / "Liste.CSV"));
    EXPECT_EQ(testing::read_all(dir / "Liste.CSV"),
              "\xEF\xBB\xBFObjekt;Anzahl;Länge\r\n\"Tür; EG\";7;1234,5\r\n'-5\r\n");
    doc::Table empty{"", {"a"}, {}};
    ASSERT_TRUE(export_table_csv(empty, dir / "leer.csv"));
    // The literal is split because a hex escape takes as many hex digits as follow: "\xBF"
    // directly before "a" would be read as one longer escape.
    EXPECT_EQ(testing::read_all(dir / "leer.csv"),
              "\xEF\xBB\xBF"
              "a\r\n");
    auto failed = export_table_csv(empty, dir / "fehlt" / "x.csv");
    ASSERT_FALSE(failed);
    EXPECT_EQ(display_text(failed.error()), "Datei konnte nicht geschrieben werden: Ordner nicht gefunden (" +
                                                (dir / "fehlt" / "x.csv").string() + ")");
}

TEST(TableXlsx, SheetNames) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Forbidden characters are removed, not replaced, and the fallback name is chosen afterwards:
    // "[]" becomes empty and so turns into "Auswertung". Blanks around a real name stay.
    for (const auto& c : {Case{"Bericht [2024]: Teil 1/2", "Bericht 2024 Teil 12"}, Case{"", "Auswertung"},
                          Case{"   ", "Auswertung"}, Case{"[]", "Auswertung"},
                          Case{std::string(40, 'x'), std::string(31, 'x')}, Case{" Raum ", " Raum "}}) {
        EXPECT_EQ(sanitize_sheet_name(c.in), c.out) << c.in;
    }
    // Each "ä" takes two bytes in UTF-8. The limit of 31 counts characters, so 62 bytes remain; a
    // cut after 31 bytes would split a letter.
    std::string umlauts;
    for (int i = 0; i < 40; ++i) umlauts += "ä";
    std::string want;
    for (int i = 0; i < 31; ++i) want += "ä";
    EXPECT_EQ(sanitize_sheet_name(umlauts), want);
}

// What openpyxl reads back of the first sheet.
std::string read_back(const std::filesystem::path& file) {
    // The script is handed to the shell between single quotes, so it must not contain one itself.
    static const char* kScript = R"PY(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print("sheet", ws.title, len(wb.worksheets), "freeze", ws.freeze_panes, "filter", ws.auto_filter.ref)
print("widths", ws.column_dimensions["A"].width, ws.column_dimensions["B"].width)
for row in ws.iter_rows():
    print(" | ".join("%r %s %s %s" % (c.value, c.number_format, "bold" if c.font.b else "-",
          c.fill.fgColor.rgb if c.fill.fill_type == "solid" else "-") for c in row))
)PY";
    // Error output is merged in, so a Python failure appears in the failed comparison instead of
    // an empty string.
    return run("/usr/bin/python3 -c '" + std::string(kScript) + "' " + quoted(file) + " 2>&1");
}

TEST(TableXlsx, WorkbookReadsBack) {
    TempDir dir;
    // The last row is empty. It gives no line when read back, yet the filter range still covers
    // it: one header and three rows make A1:B4.
    doc::Table t{"Mengen: EG", {"Objekt", "Anzahl"}, {{txt("Tür"), num(7)}, {num(1234.5)}, {}}};
    auto r = export_table_xlsx(t, dir / "m.xlsx");
    ASSERT_TRUE(r) << display_text(r.error());
    EXPECT_EQ(read_back(dir / "m.xlsx"),
              "sheet Mengen EG 1 freeze A2 filter A1:B4\n"
              "widths 22.7109375 16.7109375\n"
              "'Objekt' General bold FFE2E8F0 | 'Anzahl' General bold FFE2E8F0\n"
              "'Tür' General - - | 7 General - -\n"
              "1234.5 #,##0.00 - - | None General - -\n");

    // Without data rows no filter is set, and column B, which the table does not have, reports
    // openpyxl's default width of 13.
    doc::Table empty{"", {"a"}, {}};
    ASSERT_TRUE(export_table_xlsx(empty, dir / "leer.xlsx"));
    EXPECT_EQ(
        read_back(dir / "leer.xlsx"),
        "sheet Auswertung 1 freeze A2 filter None\nwidths 22.7109375 13.0\n'a' General bold FFE2E8F0\n");
}

TEST(TableXlsx, WriterRefusalsAreExcelErrorsAndWriteFailuresNameTheFile) {
    TempDir dir;
    auto r = export_table_xlsx(doc::Table{"'Plan'", {"a"}, {}}, dir / "q.xlsx");
    ASSERT_FALSE(r);
    EXPECT_EQ(
        display_text(r.error()),
        "Ungültige Eingabe: Excel: der Name eines Tabellenblatts darf nicht mit einem Apostroph beginnen "
        "oder enden");
    auto missing = export_table_xlsx(doc::Table{"T", {"a"}, {}}, dir / "fehlt" / "q.xlsx");
    ASSERT_FALSE(missing);
    EXPECT_EQ(display_text(missing.error()),
              "Datei konnte nicht geschrieben werden: Ordner nicht gefunden (" +
                  (dir / "fehlt" / "q.xlsx").string() + ")");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace sk::exports
