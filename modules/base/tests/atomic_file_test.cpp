/*
 * Checks the atomic file writer, the size-limited reader and the German errno texts against a real
 * file system. Each fixture test works in its own folder under /tmp, and most end by counting the
 * .tmp files to see that a write left nothing behind. The later tests cover what a replacement
 * must preserve (mode, group, symbolic links) and which temporary files a cleanup may remove. Some
 * tests fork, change the umask or depend on running as root, so process-wide state matters here.
 */
#include "base/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder and removes it afterwards, also when an assertion ended the test
// early.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the template must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/sk-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // A test may stop while the folder is read-only, and its entries could not be deleted
        // then. The error code overloads keep the cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void put(const fs::path& p, const std::string& s) {
        std::ofstream(p, std::ios::binary) << s;
    }
    // Counts by extension in the top folder only: .tmp files in subfolders are not seen, and
    // strays put there by a test count too.
    int count_tmp() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".tmp") ++n;
        return n;
    }
    fs::path dir;
};

TEST_F(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    fs::path target = dir / "a.json";
    ASSERT_TRUE(sk::write_file_atomic(target, "first").ok());
    EXPECT_EQ(slurp(target), "first");
    ASSERT_TRUE(sk::write_file_atomic(target, "second, longer").ok());
    EXPECT_EQ(slurp(target), "second, longer");
    EXPECT_EQ(count_tmp(), 0);
}

// Two writers for the same target are open at once, so a name derived from the target alone would
// collide. Both temporary files exist until a and b go out of scope.
TEST_F(AtomicFileTest, TemporaryNamesAreUniqueAndBesideTheTarget) {
    fs::path target = dir / "Haus.skplan";
    auto a = sk::AtomicFile::create(target);
    auto b = sk::AtomicFile::create(target);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(a->temp_path(), b->temp_path());
    EXPECT_EQ(a->temp_path().parent_path(), dir);
    EXPECT_EQ(a->temp_path().extension(), ".tmp");
    EXPECT_EQ(a->temp_path().filename().string().rfind("Haus.skplan.", 0), 0u);
    EXPECT_EQ(count_tmp(), 2);
}

TEST_F(AtomicFileTest, AbandonedOrDroppedFileRemovesItsTemporaryAndKeepsTheTarget) {
    fs::path target = dir / "keep.txt";
    put(target, "old");
    {
        // The inner block ends without a commit, so the destructor alone has to remove the
        // temporary file.
        auto f = sk::AtomicFile::create(target);
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f->write("new bytes").ok());
        EXPECT_EQ(count_tmp(), 1);
    }
    EXPECT_EQ(count_tmp(), 0);
    EXPECT_EQ(slurp(target), "old");
}

TEST_F(AtomicFileTest, StrayTemporaryFilesDoNotBlockTheNextWrite) {
    fs::path target = dir / "x.skplan";
    // The first stray lacks the twelve-digit part of a generated name and the second has it;
    // neither may stand in the way of the write.
    put(dir / "x.skplan.tmp", "left by a killed process");
    put(dir / "x.skplan.000000000000.tmp", "left by a killed process");
    ASSERT_TRUE(sk::write_file_atomic(target, "ok").ok());
    EXPECT_EQ(slurp(target), "ok");
}

TEST_F(AtomicFileTest, ReadOnlyFolderFailsInGermanAndKeepsTheTarget) {
    fs::path target = dir / "ro.txt";
    put(target, "old");
    // Without write permission no new entry can be made in the folder. Read and execute stay open
    // to others because mkdtemp creates the folder for its owner alone, and the child below may
    // run as a different user.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Root ignores folder permissions, so the write runs in a child without privileges.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once setuid has given up root, setgid would no longer be allowed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        auto r = sk::write_file_atomic(target, "new");
        if (r.ok()) _exit(1);
        // The exit status tells the parent what happened: 0 is the expected refusal, 1 a write
        // that succeeded, 2 a wrong message, 3 privileges that could not be dropped. _exit also
        // keeps the child from running the fixture's cleanup on the shared folder.
        _exit(r.error().message.find("Zugriff verweigert") == std::string::npos ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(count_tmp(), 0);
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporaryFile) {
    // A folder in the target's place makes the rename fail after the data has been written.
    fs::path target = dir / "occupied";
    fs::create_directory(target);
    // The entry inside makes sure the folder is not empty, so nothing can take its place as if it
    // were an unused name.
    put(target / "inside", "x");
    auto r = sk::write_file_atomic(target, "data");
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().message.empty());
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(count_tmp(), 0);
}

TEST_F(AtomicFileTest, MissingFolderFails) {
    auto r = sk::write_file_atomic(dir / "nope" / "a.txt", "x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message.rfind("Datei oder Ordner nicht gefunden", 0), 0u);
}

// The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99. too_large separates
// that case from a file that is missing, which fails with the flag unset.
TEST_F(AtomicFileTest, ReadLimitedHonoursTheLimitExactly) {
    fs::path p = dir / "r.bin";
    put(p, std::string(100, 'a'));
    auto ok = sk::read_file_limited(p, 100);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok->size(), 100u);
    auto over = sk::read_file_limited(p, 99);
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().too_large);
    auto missing = sk::read_file_limited(dir / "none", 10);
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().too_large);
    EXPECT_FALSE(sk::read_file_limited(dir, 10).ok());
}

// A named pipe or a device picked in place of a file is refused at once, never waited on for a writer.
TEST_F(AtomicFileTest, ReadLimitedRefusesWhatIsNoOrdinaryFile) {
    fs::path fifo = dir / "plan.dxf";
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
    // A reader that opened it the plain way would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        std::string message;
    } cases[] = {
        {fifo, "ist keine gewöhnliche Datei (" + fifo.string() + ")"},
        {"/dev/null", "ist keine gewöhnliche Datei (/dev/null)"},
        {dir, "ist ein Ordner (" + dir.string() + ")"},
    };
    for (const Case& c : cases) {
        auto r = sk::read_file_limited(c.path, 10);
        ASSERT_FALSE(r.ok()) << c.path;
        EXPECT_EQ(r.error().message, c.message);
        EXPECT_FALSE(r.error().too_large);
    }
}

// The system's texts are English; what the user reads is German, the rare rest with the English behind.
TEST(DescribeErrno, GermanForWhatFilesAndSharesMeet) {
    // The last row stands for codes without a German text of their own: the result then carries
    // the number, 33 for EDOM on Linux, and the system's English in parentheses.
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {EINVAL, "ungültiger Dateiname oder keine gewöhnliche Datei"},
        {ETXTBSY, "Datei wird gerade verwendet"},
        {ESTALE, "Netzwerkdatei ist nicht mehr gültig (Freigabe neu verbinden)"},
        {EHOSTUNREACH, "Netzwerk oder Server nicht erreichbar"},
        {ENOMEM, "nicht genug Arbeitsspeicher"},
        {ENOLCK, "keine Dateisperren verfügbar"},
        {EDOM, "Systemfehler 33 (Numerical argument out of domain)"},
    };
    for (const Case& c : cases) EXPECT_EQ(sk::describe_errno(c.code), c.text) << c.code;
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type that
// st_mode also holds.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

TEST_F(AtomicFileTest, ReplacementKeepsTheModeOfTheFileItReplaces) {
    // The umask belongs to the whole process, so it is set to a known value and put back at the
    // end. With 022 a newly created file cannot get 0664 from its creation mode alone, which makes
    // the first case meaningful.
    const mode_t old_umask = ::umask(022);
    for (mode_t mode : {mode_t(0664), mode_t(0600), mode_t(0640), mode_t(0444)}) {
        // The mode appears in decimal in the name, 436 for 0664; it only has to differ from case
        // to case.
        fs::path target = dir / ("plan-" + std::to_string(mode) + ".skplan");
        put(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(sk::write_file_atomic(target, "new").ok());
        EXPECT_EQ(mode_of(target), mode) << std::oct << mode;
        EXPECT_EQ(slurp(target), "new");
    }
    // A file that did not exist gets the usual mode under the umask.
    ASSERT_TRUE(sk::write_file_atomic(dir / "fresh.skplan", "x").ok());
    EXPECT_EQ(mode_of(dir / "fresh.skplan"), mode_t(0644));
    ::umask(old_umask);
}

TEST_F(AtomicFileTest, ReplacementKeepsTheGroupWhereTheUserMayGiveIt) {
    // Another group this user may give files: any group for root, else a supplementary one.
    gid_t other = 0;
    if (::geteuid() == 0) {
        other = 1;
    } else {
        // getgroups with size 0 returns the number of groups. The extra element keeps the buffer
        // from being empty, since a size of 0 in the second call would again ask only for the
        // count.
        std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)) + 1);
        int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
        // Takes the first group that differs from the effective one. Here 0 means "none found
        // yet", so group 0 is passed over.
        for (int i = 0; i < n && other == 0; ++i)
            if (groups[static_cast<std::size_t>(i)] != ::getegid()) other = groups[static_cast<std::size_t>(i)];
        if (other == 0) GTEST_SKIP() << "this user belongs to one group only";
    }
    fs::path target = dir / "team.skplan";
    put(target, "old");
    // An owner of -1 leaves the owner unchanged, so an ordinary user may make this call for one of
    // their own groups.
    ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), other), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    ASSERT_TRUE(sk::write_file_atomic(target, "new").ok());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
}

TEST_F(AtomicFileTest, WritingThroughALinkReplacesTheFileItLeadsTo) {
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "links");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link path, what it holds
        std::string written;                                      // the path given to the writer
        std::string real;                                         // the file that must get the bytes
    };
    // A relative link is resolved from the folder that holds it, hence "../real/" for links inside
    // links/. In the chain, c.skplan leads to c2.skplan and from there to the real file.
    const std::vector<Case> cases = {
        {"absolute link", {{"links/a.skplan", (dir / "real/a.skplan").string()}}, "links/a.skplan",
         "real/a.skplan"},
        {"relative link", {{"links/b.skplan", "../real/b.skplan"}}, "links/b.skplan", "real/b.skplan"},
        {"chain of links",
         {{"links/c2.skplan", "../real/c.skplan"}, {"links/c.skplan", "c2.skplan"}},
         "links/c.skplan",
         "real/c.skplan"},
        {"link to a file not there yet", {{"links/d.skplan", "../real/d.skplan"}}, "links/d.skplan",
         "real/d.skplan"},
    };
    for (const Case& c : cases) {
        // The last case needs its target absent, so that the writer has to create the file at the
        // far end of the link.
        if (c.what != std::string("link to a file not there yet")) put(dir / c.real, "old");
        for (const auto& [link, to] : c.links) ASSERT_EQ(::symlink(to.c_str(), (dir / link).c_str()), 0);
        ASSERT_TRUE(sk::write_file_atomic(dir / c.written, "new").ok()) << c.what;
        // A rename onto the link's own path would put a plain file in its place; the bytes must
        // land behind the link and the link must survive.
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(dir / link)) << c.what;
        EXPECT_EQ(slurp(dir / c.real), "new") << c.what;
    }
    // Both folders are searched, because a temporary file could have been made beside the link as
    // well as beside the real file.
    for (auto& e : fs::directory_iterator(dir / "real")) EXPECT_NE(e.path().extension(), ".tmp");
    for (auto& e : fs::directory_iterator(dir / "links")) EXPECT_NE(e.path().extension(), ".tmp");
}

TEST_F(AtomicFileTest, ALinkOfAnotherUserIsNotFollowedToOurOwnFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make another user's links";
    const uid_t other = 65534;
    put(dir / "mine.txt", "private");
    put(dir / "theirs.skplan", "old");
    ASSERT_EQ(::chown((dir / "theirs.skplan").c_str(), other, static_cast<gid_t>(-1)), 0);
    // Three links with the same foreign owner: trap leads to a file of root, shared to a file of
    // the link's own owner, dangling to nothing. Only shared may be followed.
    ASSERT_EQ(::symlink("mine.txt", (dir / "trap.skplan").c_str()), 0);
    ASSERT_EQ(::symlink("theirs.skplan", (dir / "shared.skplan").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.txt", (dir / "dangling.skplan").c_str()), 0);
    // lchown changes the link itself, where chown would follow it and change the owner of the
    // target.
    for (const char* link : {"trap.skplan", "shared.skplan", "dangling.skplan"})
        ASSERT_EQ(::lchown((dir / link).c_str(), other, static_cast<gid_t>(-1)), 0);

    auto trap = sk::write_file_atomic(dir / "trap.skplan", "zip");
    ASSERT_FALSE(trap.ok());
    EXPECT_NE(trap.error().message.find("symbolische Verknüpfung"), std::string::npos) << trap.error().message;
    EXPECT_EQ(slurp(dir / "mine.txt"), "private");
    EXPECT_FALSE(sk::write_file_atomic(dir / "dangling.skplan", "zip").ok());
    // A refusal has to come before anything is created: the name the dangling link points to must
    // still be free.
    EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
    // The colleague's link to the colleague's own plan is followed.
    ASSERT_TRUE(sk::write_file_atomic(dir / "shared.skplan", "new").ok());
    EXPECT_EQ(slurp(dir / "theirs.skplan"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "shared.skplan"));
    EXPECT_EQ(count_tmp(), 0);
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfOursGoWithTheNextWriteIntoTheFolder) {
    // Left by killed writers: no process holds them.
    for (const char* stale : {"Haus.skplan.0123456789ab.tmp", "other.skplan.ffffffffffff.tmp",
                              "settings.json.a1b2c3d4e5f6.tmp"})
        put(dir / stale, "half a plan");
    // Not ours by name, or not a file: they stay.
    const std::vector<std::string> foreign = {"Haus.skplan.tmp", "notes.tmp", "x.0123456789AB.tmp",
                                              "x.0123456789a.tmp", ".0123456789ab.tmp"};
    // Each name misses the pattern of name, dot, twelve lower-case hex digits and ".tmp": the
    // first two have no hex part, the third uses capitals, the fourth has eleven digits and the
    // fifth has nothing before the dot.
    for (const std::string& f : foreign) put(dir / f, "someone else's");
    fs::create_directory(dir / "folder.0123456789ab.tmp");
    // A writer at work, even in this process, keeps its temporary file.
    auto busy = sk::AtomicFile::create(dir / "busy.skplan");
    ASSERT_TRUE(busy.ok());
    ASSERT_TRUE(busy->write("in progress").ok());

    // This one write has to clean the whole folder, including leftovers that belong to other
    // targets such as settings.json.
    ASSERT_TRUE(sk::write_file_atomic(dir / "Haus.skplan", "plan").ok());

    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so both lists are sorted before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<std::string> want = foreign;
    want.push_back("Haus.skplan");
    want.push_back("folder.0123456789ab.tmp");
    want.push_back(busy->temp_path().filename().string());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
    // Committing last shows that the busy writer still owns a working temporary file after the
    // cleanup passed over it.
    ASSERT_TRUE(busy->commit().ok());
    EXPECT_EQ(slurp(dir / "busy.skplan"), "in progress");
}

TEST_F(AtomicFileTest, AWriterInAnotherProcessKeepsItsTemporaryFile) {
    // Two pipes keep the processes in step: the child reports on ready that its temporary file
    // exists, then waits on done until the parent has run the cleanup.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto f = sk::AtomicFile::create(dir / "slow.skplan");
        if (!f.ok() || !f->write("slow").ok()) _exit(1);
        char c = 1;
        if (::write(ready[1], &c, 1) != 1) _exit(2);
        if (::read(done[0], &c, 1) != 1) _exit(3);
        // The exit status names the step that failed: 1 creating or writing, 2 reporting, 3
        // waiting, 4 committing.
        _exit(f->commit().ok() ? 0 : 4);
    }
    char c = 0;
    // Blocks until the child has written its data, so the count that follows cannot run too early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(count_tmp(), 1);
    // Called directly rather than through a write, so no other temporary file takes part in the
    // counts before and after.
    sk::remove_stale_temporary_files(dir);
    EXPECT_EQ(count_tmp(), 1);
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(slurp(dir / "slow.skplan"), "slow");
    EXPECT_EQ(count_tmp(), 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
