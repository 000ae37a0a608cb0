// The DWG commands through the real table, with shell scripts standing in for the converter programs
// and run as real child processes.

#include "commands/dwg_commands.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "commands/import_commands.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

// A minimal DXF text: lines come in pairs of group code and value. The header sets the unit to
// millimetres ($INSUNITS 4), and the one LINE lies on layer W and runs from (0, 0) to (1, 0). The
// import test looks for that layer name.
constexpr const char* kLine =
    "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nW\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDSEC\n0\nEOF\n";

// A converter stand-in: LibreDWG's command line puts the output path third.
fs::path script(const fs::path& p, const std::string& body) {
    // SetUp does not create folders such as tools or app/libredwg, so they are made here; the
    // execute bit set below lets the file run as a program.
    fs::create_directories(p.parent_path());
    test::write_text(p, "#!/bin/sh\n" + body + "\n");
    ::chmod(p.c_str(), 0755);
    return p;
}

// Adds quotes but escapes nothing, so it fits only paths without quotes or backslashes.
std::string q(const fs::path& p) { return "\"" + p.string() + "\""; }

// Lists the import's temporary folders by the start of their names. The tests use it to show that
// none is left after success, failure or cancel. The folder passed in must exist, or the iterator
// throws.
std::vector<fs::path> work_folders(const fs::path& tmp) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(tmp))
        if (e.path().filename().string().rfind("skarvell-dwg-", 0) == 0) out.push_back(e.path());
    return out;
}

struct DwgProgram : test::Program {
    explicit DwgProgram(const fs::path& settings) : test::Program(settings) { add_dwg_commands(table); }
};

class DwgCommands : public ::testing::Test {
  protected:
    // Both folders the environment variables below point to are made here, before a test body runs
    // anything that uses them.
    void SetUp() override {
        fs::create_directories(dir.path() / "tmp");
        fs::create_directories(dir.path() / "empty-bin");
        test::write_text(dir / "line.dxf", kLine);
        // Only the start of this text resembles a drawing, which is enough because the scripts
        // never read their input.
        test::write_text(dir / "plan.dwg", "AC1032 stand-in drawing");
    }
    TempDir dir;
    // Declared after dir because the initialiser reads it; destruction runs in reverse, so the
    // overrides end before the folder goes.
    ScopedEnv tmpdir{"TMPDIR", (dir.path() / "tmp").c_str()};
    // An empty folder as PATH keeps a converter installed on the machine from being found. That is
    // also why the scripts call /bin/cp and /bin/sleep by full path.
    ScopedEnv path{"PATH", (dir.path() / "empty-bin").c_str()};
};

TEST_F(DwgCommands, NothingFound) {
    DwgProgram p(dir / "settings.json");
    EXPECT_EQ(p.ok("dwg_converter"), "null");
    EXPECT_EQ(
        p.rejected("import_dwg", "{\"path\":" + q(dir / "plan.dwg") + "}"),
        "{\"code\":\"dwg-converter-missing\",\"message\":\"Für DWG-Dateien wird ein Konverter benötigt (ODA "
        "File Converter oder LibreDWG).\"}");
    EXPECT_TRUE(work_folders(dir / "tmp").empty());
}

TEST_F(DwgCommands, ChosenConverterIsStoredAndUsed) {
    DwgProgram p(dir / "settings.json");
    // The script copies the prepared DXF to the output path and then exits with 3, so the import
    // has to go by the file and not by the exit code.
    fs::path conv =
        script(dir / "tools" / "dwg2dxf", "/bin/cp " + (dir / "line.dxf").string() + " \"$3\"\nexit 3");
    EXPECT_EQ(p.ok("set_dwg_converter", "{\"path\":" + q(conv) + "}"),
              "{\"kind\":\"libreDwg\",\"path\":" + q(conv) + ",\"bundled\":false}");
    // The choice is in the settings file as soon as the command has answered.
    EXPECT_NE(test::read_text(dir / "settings.json").find(q(conv)), std::string::npos);
    EXPECT_EQ(p.ok("dwg_converter"), "{\"kind\":\"libreDwg\",\"path\":" + q(conv) + ",\"bundled\":false}");

    // A non-zero exit code with the file left behind is a normal import.
    std::string reply = p.ok("import_dwg", "{\"path\":" + q(dir / "plan.dwg") + ",\"unitlessMm\":0}");
    EXPECT_NE(reply.find("\"warnings\":[\"Umgewandelt mit LibreDWG dwg2dxf\"]"), std::string::npos) << reply;
    // Layer W comes from line.dxf, so the converter's output was really read.
    EXPECT_NE(reply.find("\"name\":\"W\""), std::string::npos) << reply;
    EXPECT_TRUE(work_folders(dir / "tmp").empty());

    // One file exists under a wrong name, the other has a fitting name but does not exist; both
    // are refused.
    for (const fs::path& bad : {script(dir / "tools" / "notepad.exe", ""), dir / "missing" / "dwg2dxf.exe"}) {
        EXPECT_EQ(p.rejected("set_dwg_converter", "{\"path\":" + q(bad) + "}"),
                  "{\"code\":\"dwg-converter\",\"message\":\"Bitte ODAFileConverter oder dwg2dxf "
                  "auswählen\"}");
    }
    // A refused choice leaves the stored one alone.
    EXPECT_EQ(p.svc->settings.record.dwg_converter, conv.string());
}

TEST_F(DwgCommands, BundledCopyAndDeletedChoice) {
    DwgProgram p(dir / "settings.json");
    fs::path bundled =
        script(dir / "app" / "libredwg" / "dwg2dxf", "/bin/cp " + (dir / "line.dxf").string() + " \"$3\"");
    set_resource_dwg_converter(*p.svc, bundled);
    EXPECT_EQ(p.ok("dwg_converter"), "{\"kind\":\"libreDwg\",\"path\":" + q(bundled) + ",\"bundled\":true}");
    std::string reply = p.ok("import_dwg", "{\"path\":" + q(dir / "plan.dwg") + "}");
    EXPECT_NE(reply.find("\"warnings\":[\"Umgewandelt mit LibreDWG (in Skarvell enthalten)\"]"),
              std::string::npos)
        << reply;

    // A converter chosen by the user goes before the bundled one. Its kind follows from the file
    // name: ODAFileConverter gives oda, dwg2dxf gives libreDwg.
    fs::path chosen = script(dir / "tools" / "ODAFileConverter", "exit 0");
    p.ok("set_dwg_converter", "{\"path\":" + q(chosen) + "}");
    EXPECT_EQ(p.ok("dwg_converter"), "{\"kind\":\"oda\",\"path\":" + q(chosen) + ",\"bundled\":false}");
    // This converter leaves nothing behind.
    EXPECT_EQ(
        p.rejected("import_dwg", "{\"path\":" + q(dir / "plan.dwg") + "}"),
        "{\"code\":\"import\",\"message\":\"DXF-Datei ist ungültig: ODA File Converter hat keine DXF-Datei "
        "erzeugt. Ist die DWG-Datei beschädigt oder zu neu für den Konverter?\"}");
    EXPECT_TRUE(work_folders(dir / "tmp").empty());

    // Once the chosen program is gone the bundled copy steps in, but the setting keeps the old
    // path.
    fs::remove(chosen);
    EXPECT_EQ(p.ok("dwg_converter"), "{\"kind\":\"libreDwg\",\"path\":" + q(bundled) + ",\"bundled\":true}");
    EXPECT_EQ(p.svc->settings.record.dwg_converter, chosen.string());

    // Chosen by the user, the bundled copy is reported as chosen.
    p.ok("set_dwg_converter", "{\"path\":" + q(bundled) + "}");
    EXPECT_EQ(p.ok("dwg_converter"), "{\"kind\":\"libreDwg\",\"path\":" + q(bundled) + ",\"bundled\":false}");
}

TEST_F(DwgCommands, NotADrawing) {
    DwgProgram p(dir / "settings.json");
    fs::path conv = script(dir / "tools" / "dwg2dxf", "/bin/cp " + (dir / "line.dxf").string() + " \"$3\"");
    p.ok("set_dwg_converter", "{\"path\":" + q(conv) + "}");
    // The converter would deliver a valid DXF for any input, so the refusal can only come from a
    // check of the file itself.
    test::write_text(dir / "fake.dwg", "AC10\x01");
    EXPECT_EQ(p.rejected("import_dwg", "{\"path\":" + q(dir / "fake.dwg") + "}"),
              "{\"code\":\"import\",\"message\":\"Die Datei ist keine DWG-Zeichnung\"}");
    EXPECT_TRUE(work_folders(dir / "tmp").empty());
}

TEST_F(DwgCommands, ACancelEndsTheConverterAndRemovesTheWorkFolder) {
    DwgProgram p(dir / "settings.json");
    fs::path pid_file = dir / "converter.pid";
    // The shell writes its own process number, then exec turns that same process into sleep. The
    // number in the file is thus the process the cancel has to end.
    fs::path conv =
        script(dir / "tools" / "dwg2dxf", "echo $$ > " + pid_file.string() + "\nexec /bin/sleep 600");
    p.ok("set_dwg_converter", "{\"path\":" + q(conv) + "}");

    std::optional<host::Answer> got;
    host::Call c;
    c.cmd = "import_dwg";
    c.args_json = "{\"path\":" + q(dir / "plan.dwg") + "}";
    c.work = std::make_shared<host::Work>("w1", nullptr);
    c.reply = host::Reply([&](host::Answer a) { got = std::move(a); }, c.cmd);
    // The page thread gets its own share of the work, since the call blocks this thread until the
    // import ends.
    std::shared_ptr<host::Work> work = c.work;
    // The page's cancel, once the converter runs.
    std::jthread page([work, pid_file] {
        // The redirection creates the file before echo fills it, so an empty file means the number
        // is not there yet.
        while (!fs::exists(pid_file) || fs::file_size(pid_file) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        work->cancel();
    });
    ASSERT_TRUE(p.table.invoke_handler(c, p.app));  // the test's tasks run at once
    ASSERT_TRUE(got);
    EXPECT_EQ(got->json, R"({"code":"cancelled","message":"Abgebrochen"})");
    // The converter has ended long before its sleep, and its work folder is gone.
    pid_t pid = std::stoi(test::read_text(pid_file));
    // Signal 0 sends nothing and only asks whether the process exists. An ended child that nobody
    // has waited for would still be found, so -1 also shows it was collected.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_TRUE(work_folders(dir / "tmp").empty());
}

}  // namespace
}  // namespace sk::cmd
