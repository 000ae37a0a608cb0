#include "base/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sk-atomic-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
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
    put(dir / "x.skplan.tmp", "left by a killed process");
    put(dir / "x.skplan.000000000000.tmp", "left by a killed process");
    ASSERT_TRUE(sk::write_file_atomic(target, "ok").ok());
    EXPECT_EQ(slurp(target), "ok");
}

TEST_F(AtomicFileTest, ReadOnlyFolderFailsInGermanAndKeepsTheTarget) {
    fs::path target = dir / "ro.txt";
    put(target, "old");
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    // Root ignores folder permissions, so the write runs in a child without privileges.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        auto r = sk::write_file_atomic(target, "new");
        if (r.ok()) _exit(1);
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

}  // namespace
