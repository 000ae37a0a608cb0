/*
 * Checks how a plan file gets one identity however its path is spelled. PlanFile::at keeps the
 * path as given and resolves links and relative parts into a real path, from which the comparison
 * key is made. The later tests cover what happens over time: stamp() looks at the disk on each
 * call, and settled() resolves a name again once its file has appeared. saved_plan_file and
 * plan_path_key are tried on plain texts, without touching a file.
 */
#include "commands/plan_identity.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;

using test::TempDir;
using test::write_text;

// The working folder changed for one test and put back after it.
class InFolder {
  public:
    // The old folder is read in the initialiser, before the body changes it. Declare an InFolder
    // after its TempDir: it is then destroyed first, and the process has left the folder before
    // the TempDir goes.
    explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before_); }

  private:
    fs::path before_;
};

TEST(PlanIdentity, EverySpellingOfOnePlanHasOneIdentity) {
    TempDir dir;
    // The temporary folder may itself lie behind a link, so the expected texts start from its
    // canonical form.
    const fs::path real_dir = fs::canonical(dir.path());
    fs::create_directories(dir / "share");
    write_text(dir / "share" / "Halle.skplan", "plan");
    fs::create_symlink(dir / "share" / "Halle.skplan", dir / "Halle-Link.skplan");
    fs::create_symlink(dir / "share", dir / "desk");
    const std::string want = (real_dir / "share" / "Halle.skplan").string();

    // The last two spellings are relative and only lead to the plan from this folder:
    // "../desk/Halle.skplan" goes up to the temporary folder and through the link "desk" back into
    // "share".
    InFolder in(dir / "share");
    for (const std::string& path :
         {(dir / "share" / "Halle.skplan").string(), (dir / "Halle-Link.skplan").string(),
          (dir / "desk" / "Halle.skplan").string(), dir.path().string() + "/./share//Halle.skplan",
          std::string("Halle.skplan"), std::string("../desk/Halle.skplan")}) {
        SCOPED_TRACE(path);
        const PlanFile plan = PlanFile::at(path);
        EXPECT_EQ(plan.path, path);  // read, written and listed as the page gave it
        EXPECT_EQ(plan.real, want);
        EXPECT_EQ(plan.key, plan_path_key(want));
        EXPECT_TRUE(plan.found);
        // Also for Halle-Link.skplan, which lies one level higher: the folder is the one of the
        // real file and ends in a slash.
        EXPECT_EQ(plan.folder(), (real_dir / "share").string() + "/");
    }
    // The name is the page's, not the link's destination.
    EXPECT_EQ(PlanFile::at((dir / "Halle-Link.skplan").string()).name, "Halle-Link.skplan");
}

TEST(PlanIdentity, APlanNotYetWrittenIsNamedByItsRealFolder) {
    TempDir dir;
    const fs::path real_dir = fs::canonical(dir.path());
    // The link points at its own parent, so "desk/Neu.skplan" must come out as "Neu.skplan"
    // directly in the real folder.
    fs::create_symlink(dir.path(), dir / "desk");
    InFolder in(dir.path());
    struct Case {
        std::string path, real, folder;
        bool found;
    } cases[] = {
        {(dir / "desk" / "Neu.skplan").string(), (real_dir / "Neu.skplan").string(), real_dir.string() + "/",
         false},
        {"Neu.skplan", (real_dir / "Neu.skplan").string(), real_dir.string() + "/", false},
        // A folder that is not there cannot be resolved: the path stays as it is.
        {"fehlt/Neu.skplan", "fehlt/Neu.skplan", "fehlt/", false},
        {"", "", ".", false},
        // A text with a NUL byte names no file at all.
        {std::string("Neu\0.skplan", 11), std::string("Neu\0.skplan", 11), ".", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const PlanFile plan = PlanFile::at(c.path);
        EXPECT_EQ(plan.real, c.real);
        EXPECT_EQ(plan.folder(), c.folder);
        EXPECT_EQ(plan.found, c.found);
        EXPECT_FALSE(plan.stamp().has_value());  // a missing file has no stamp
    }
}

TEST(PlanIdentity, TheStampIsTheFilesAsItIsNow) {
    TempDir dir;
    const PlanFile plan = PlanFile::at((dir / "p.skplan").string());
    EXPECT_FALSE(plan.stamp().has_value());
    write_text(dir / "p.skplan", "12345");
    auto stamp = plan.stamp();
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->size, 5u);
    // The same PlanFile object is asked throughout, so a size remembered from the first look would
    // still say 5 here.
    write_text(dir / "p.skplan", "123");
    EXPECT_EQ(plan.stamp()->size, 3u);
    fs::remove(dir / "p.skplan");
    EXPECT_FALSE(plan.stamp().has_value());
}

TEST(PlanIdentity, ALinkThatLedNowhereIsSettledOnceItsFileIsWritten) {
    TempDir dir;
    fs::create_directories(dir / "share");
    fs::create_symlink(dir / "share" / "Halle.skplan", dir / "Halle.skplan");
    const PlanFile named = PlanFile::at((dir / "Halle.skplan").string());
    EXPECT_FALSE(named.found);
    // The link's destination does not exist, so the real path is the link's own place in its
    // canonical folder.
    EXPECT_EQ(named.real, (fs::canonical(dir.path()) / "Halle.skplan").string());
    EXPECT_EQ(named.settled().real, named.real);  // still nowhere

    write_text(dir / "share" / "Halle.skplan", "plan");
    // Now the link can be followed: the key becomes that of the file in "share", while the path
    // stays the link's.
    const PlanFile settled = named.settled();
    EXPECT_TRUE(settled.found);
    EXPECT_EQ(settled.key, PlanFile::at((dir / "share" / "Halle.skplan").string()).key);
    EXPECT_EQ(settled.path, named.path);
    // A file that was there keeps what it was named.
    fs::remove(dir / "Halle.skplan");
    // With the link gone the path leads nowhere, so resolving it afresh would lose the key; a plan
    // already found is not resolved again.
    EXPECT_EQ(settled.settled().key, settled.key);
}

TEST(PlanIdentity, ANameThatIsNoTextIsShownWithReplacementsAndKeptForTheFile) {
    TempDir dir;
    // The byte 0xff occurs in no valid UTF-8 text, yet a file name may hold it.
    const std::string path = (dir / "x\xff.skplan").string();
    write_text(path, "plan");
    const PlanFile plan = PlanFile::at(path);
    // EF BF BD is U+FFFD in UTF-8: one unreadable byte becomes one replacement character, in the
    // shown name only.
    EXPECT_EQ(plan.name, "x\xEF\xBF\xBD.skplan");
    EXPECT_EQ(plan.path, path);
    EXPECT_EQ(plan.real, (fs::canonical(dir.path()) / "x\xff.skplan").string());
    EXPECT_TRUE(plan.stamp().has_value());
}

TEST(PlanIdentity, ASaveNamesThePathWithThePlanExtension) {
    struct Case {
        const char* path;
        const char* want;
        const char* name;
    } cases[] = {
        {"/p/Haus", "/p/Haus.skplan", "Haus.skplan"},
        {"/p/B.SKPLAN", "/p/B.SKPLAN", "B.SKPLAN"},
        {"/p/C.txt", "/p/C.txt.skplan", "C.txt.skplan"},
    };
    // The extension is recognised in capitals too and then left as typed; another extension is
    // kept and added to, not replaced.
    for (const Case& c : cases) {
        const PlanFile plan = saved_plan_file(c.path);
        EXPECT_EQ(plan.path, c.want);
        EXPECT_EQ(plan.name, c.name);
    }
}

TEST(PlanPathKey, ComparesPathsComponentByComponent) {
    EXPECT_EQ(plan_path_key("/a//b/./Haus.skplan"), plan_path_key("/a/b/Haus.skplan"));
    // Backslash and slash separate alike and the case of a drive letter does not count, whereas
    // the next check shows that the case of a folder name does.
    EXPECT_EQ(plan_path_key("C:\\Pläne\\Haus.skplan"), plan_path_key("c:/Pläne/Haus.skplan"));
    EXPECT_NE(plan_path_key("/a/B/Haus.skplan"), plan_path_key("/a/b/Haus.skplan"));
    EXPECT_NE(plan_path_key("/a/b"), plan_path_key("a/b"));
}

}  // namespace
}  // namespace sk::cmd
