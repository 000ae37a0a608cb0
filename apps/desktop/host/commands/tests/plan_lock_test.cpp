/*
 * Checks the lock that keeps two programs from editing one plan, and the file stamps that tell
 * whether a plan changed on disk. A lock is a file "~$<plan name>.sklock" beside the plan; its
 * text only names the owner, and what counts is whether a running program holds the file locked.
 * The tests send lock_plan, lock_holder and unlock_plan to one or two Programs and compare their
 * answers with the file and with held_plan_lock. The answer "null" means that nobody else is known
 * to hold the plan.
 */
#include "commands/plan_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "commands/service_state.hpp"
#include "commands/session_commands.hpp"
#include "platform/file_lock.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;

using test::Program;
using test::read_text;
using test::ScopedEnv;
using test::TempDir;
using test::write_text;

// The owner record takes its user and computer from these variables. Declare it ahead of the
// Programs, so that the values are set before them and put back after them.
struct Identity {
    ScopedEnv user{"USERNAME", "anna"};
    ScopedEnv computer{"COMPUTERNAME", "PC-17"};
};

std::string args_path(const fs::path& p) { return "{\"path\":" + json_string(p.string()) + "}"; }

TEST(PlanLock, TwoHoldersExcludeEachOther) {
    Identity id;
    TempDir dir;
    // Both programs live in this one process, so the lock has to tell two holders apart even
    // there; one that belongs to the process as a whole would let b in.
    Program a(dir / "a" / "settings.json"), b(dir / "b" / "settings.json");
    fs::path plan = dir / "Haus";  // the extension is added
    fs::path lock = dir / "~$Haus.skplan.sklock";

    EXPECT_EQ(a.ok("lock_plan", args_path(plan)), "null");
    ASSERT_TRUE(fs::exists(lock));
    std::string text = read_text(lock);
    // rfind with position 0 finds a match only at the very start, so this is a prefix test; the
    // time that follows differs from run to run.
    EXPECT_EQ(text.rfind("{\n  \"user\": \"anna\",\n  \"computer\": \"PC-17\",\n  \"since\": \"", 0), 0u)
        << text;
    EXPECT_TRUE(text.ends_with("Z\",\n  \"sameComputer\": true\n}")) << text;

    // The holder itself sees nobody; the other program sees the holder.
    EXPECT_EQ(a.ok("lock_holder", args_path(plan)), "null");
    std::string seen = b.ok("lock_holder", args_path(dir / "Haus.skplan"));
    EXPECT_EQ(seen.rfind(R"({"user":"anna","computer":"PC-17","since":")", 0), 0u) << seen;
    EXPECT_TRUE(seen.ends_with("Z\",\"sameComputer\":true}")) << seen;
    // A refused lock_plan is no error: it answers the record of the holder, the same text
    // lock_holder gives.
    EXPECT_EQ(b.ok("lock_plan", args_path(plan)), seen);
    EXPECT_FALSE(b.svc->held_plan_lock);

    {  // From another computer the same holder is not on this one.
        ScopedEnv other("COMPUTERNAME", "PC-18");
        // The file still says true here. The reader works the value out itself by comparing the
        // recorded computer with its own.
        EXPECT_NE(b.ok("lock_holder", args_path(plan)).find("\"sameComputer\":false"), std::string::npos);
    }

    // The same plan in another spelling is the lock already held: nothing is rewritten.
    fs::path spelled = fs::path(dir.path().string() + "//./Haus.skplan");
    EXPECT_EQ(a.ok("lock_plan", args_path(spelled)), "null");
    EXPECT_EQ(read_text(lock), text);

    EXPECT_EQ(a.ok("unlock_plan"), "null");
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(b.ok("lock_holder", args_path(plan)), "null");
    // Unlocking with nothing held is allowed and changes nothing.
    EXPECT_EQ(a.ok("unlock_plan"), "null");
}

TEST(PlanLock, AStaleLockFileBlocksNobodyAndIsTakenOver) {
    Identity id;
    TempDir dir;
    fs::path lock = dir / "~$Alt.skplan.sklock";
    // The record is well formed and names an owner, but no program has the file locked, so it must
    // count as free.
    write_text(lock,
               R"({"user":"bernd","computer":"PC-1","since":"2020-01-01T00:00:00Z","sameComputer":true})");
    Program a(dir / "a" / "settings.json");
    EXPECT_EQ(a.ok("lock_holder", args_path(dir / "Alt.skplan")), "null");
    EXPECT_EQ(a.ok("lock_plan", args_path(dir / "Alt.skplan")), "null");
    EXPECT_NE(read_text(lock).find("\"anna\""), std::string::npos);
    EXPECT_EQ(read_text(lock).find("bernd"), std::string::npos);
    a.ok("unlock_plan");
    EXPECT_FALSE(fs::exists(lock));
}

TEST(PlanLock, UnreadableOwnersComeBackEmpty) {
    Identity id;
    TempDir dir;
    Program b(dir / "b" / "settings.json");
    // Texts that do not give an owner record: no JSON, a member given twice, a user that is no
    // text, something after the object, and one byte more than the limit.
    struct Case {
        std::string content;
    } cases[] = {
        {"kein JSON"},          {R"({"user":"x","user":"y"})"},         {R"({"user":1})"},
        {R"({"user":"x"} [])"}, {std::string(kLockFileLimit + 1, ' ')},  // larger than any owner record
    };
    for (const Case& c : cases) {
        fs::path lock = dir / "~$P.skplan.sklock";
        write_text(lock, c.content);
        // Locked directly instead of through lock_plan, which would write a proper record over the
        // content under test.
        platform::LockAcquire held = platform::acquire_file_lock(lock);
        ASSERT_EQ(held.kind, platform::LockAcquire::Kind::Acquired);
        // The plan is still reported as held, only without names; "null" would wrongly say that it
        // is free.
        EXPECT_EQ(b.ok("lock_holder", args_path(dir / "P.skplan")),
                  R"({"user":"","computer":"","since":"","sameComputer":false})")
            << c.content.substr(0, 40);
        // The next round locks the same path again and would not get it while this one is held.
        platform::release_and_unlink(held.fd, lock);
    }
    // Members outside the record are ignored, a missing one is empty.
    EXPECT_EQ(parse_lock_owner(R"({"user":"x","extra":[1],"sameComputer":false})", "PC-17"),
              (LockOwner{"x", "", "", false}));
    // sameComputer is absent from this text and yet true, because it comes from comparing the
    // names; the next check shows that case counts.
    EXPECT_EQ(parse_lock_owner(R"({"computer":"PC-17"})", "PC-17"), (LockOwner{"", "PC-17", "", true}));
    EXPECT_EQ(parse_lock_owner(R"({"computer":"pc-17"})", "PC-17").same_computer, false);
    // The array form holds the three texts in order; a fourth element is refused.
    EXPECT_EQ(parse_lock_owner(R"(["anna","PC-17"])", "PC-17"), (LockOwner{"anna", "PC-17", "", true}));
    EXPECT_EQ(parse_lock_owner(R"(["anna","PC-17","s",true])", "PC-17"), (LockOwner{"", "", "", false}));
    // Two empty names are equal but identify no computer, so they do not count as the same one.
    EXPECT_EQ(parse_lock_owner(R"({"computer":""})", "").same_computer, false);
}

TEST(PlanLock, MovingToAnotherPlanGivesUpTheFirstEvenWhenTheSecondIsTaken) {
    Identity id;
    TempDir dir;
    Program a(dir / "a" / "settings.json"), b(dir / "b" / "settings.json");
    ASSERT_EQ(b.ok("lock_plan", args_path(dir / "B.skplan")), "null");
    ASSERT_EQ(a.ok("lock_plan", args_path(dir / "A.skplan")), "null");
    ASSERT_TRUE(fs::exists(dir / "~$A.skplan.sklock"));
    // The answer is b's record. By then a has already let go of A, so it ends up holding neither
    // plan.
    EXPECT_NE(a.ok("lock_plan", args_path(dir / "B.skplan")), "null");
    EXPECT_FALSE(fs::exists(dir / "~$A.skplan.sklock"));
    EXPECT_FALSE(a.svc->held_plan_lock);
}

TEST(PlanLock, AFolderThatCannotHoldTheFileIsLoggedAndAnsweredNull) {
    Identity id;
    TempDir dir;
    Program a(dir / "a" / "settings.json");
    testing::internal::CaptureStderr();
    // "null" alone therefore does not prove that the lock was obtained; held_plan_lock, checked
    // below, does.
    EXPECT_EQ(a.ok("lock_plan", args_path(dir / "missing" / "X")), "null");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        err.rfind("[skarvell] Sperre für " + (dir / "missing" / "X.skplan").string() + " nicht möglich: ", 0),
        0u)
        << err;
    EXPECT_FALSE(a.svc->held_plan_lock);
}

TEST(PlanLock, LinksAndOtherFilesAreNeverTakenOver) {
    Identity id;
    TempDir dir;
    write_text(dir / "victim", "wertvoll");
    // The link sits exactly where the lock file belongs. Following it would write the owner record
    // over "victim".
    fs::create_symlink(dir / "victim", dir / "~$L.skplan.sklock");
    Program a(dir / "a" / "settings.json");
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.ok("lock_plan", args_path(dir / "L.skplan")), "null");
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_text(dir / "victim"), "wertvoll");
    // Opening a FIFO for reading normally waits until somebody opens it for writing, so a plain
    // open would block the command here.
    ASSERT_EQ(::mkfifo((dir / "~$F.skplan.sklock").c_str(), 0600), 0);
    EXPECT_EQ(a.ok("lock_holder", args_path(dir / "F.skplan")), "null");  // does not hang
}

TEST(PlanLock, AnotherProcessHoldsUntilItEnds) {
    Identity id;
    TempDir dir;
    fs::path plan = dir / "Haus.skplan";
    // The child reports over "ready" that it holds the lock, and waits on "done" until the parent
    // has looked.
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ScopedEnv other("USERNAME", "kind");
        auto svc = create_service_state(dir / "child" / "settings.json", host::StartupAction::none()).value();
        auto taken = lock_plan(*svc, plan.string());
        // Taken means both that the call succeeded and that it returned no other holder.
        bool got = taken.ok() && !*taken;
        char c = got ? '1' : '0';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(done[0], &c, 1);
        ::_exit(0);  // ends without unlocking
    }
    char c = 0;
    // Blocks until the child has tried to lock, so the checks below cannot run too early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    Program a(dir / "a" / "settings.json");
    EXPECT_NE(a.ok("lock_holder", args_path(plan)).find("\"user\":\"kind\""), std::string::npos);
    (void)!::write(done[1], &c, 1);
    // waitpid returns only after the child has ended, and with it its hold on the file.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The file of a holder that ended stays behind, but holds nobody off.
    EXPECT_EQ(a.ok("lock_holder", args_path(plan)), "null");
    EXPECT_EQ(a.ok("lock_plan", args_path(plan)), "null");
}

TEST(FileStamps, ChangedMeansAnotherSizeOrTime) {
    TempDir dir;
    auto svc = create_service_state(dir / "settings.json", host::StartupAction::none()).value();
    std::string plan = (dir / "p.skplan").string();
    EXPECT_FALSE(changed_since_recorded(*svc, PlanFile::at(plan)));  // never recorded
    write_text(plan, "1234");
    record_file_stamp(*svc, PlanFile::at(plan));
    EXPECT_FALSE(changed_since_recorded(*svc, PlanFile::at(plan)));
    // Stamps are found by the plan's identity, so another spelling meets the same record.
    EXPECT_FALSE(changed_since_recorded(*svc, PlanFile::at(dir.path().string() + "/./p.skplan")));

    auto t = fs::last_write_time(plan);
    write_text(plan, "abcd");  // same size
    // Two quick writes could get the same time, and the size is 4 both times; moving the time by
    // three seconds makes it the one difference.
    fs::last_write_time(plan, t + std::chrono::seconds(3));
    EXPECT_TRUE(changed_since_recorded(*svc, PlanFile::at(plan)));
    record_file_stamp(*svc, PlanFile::at(plan));
    EXPECT_FALSE(changed_since_recorded(*svc, PlanFile::at(plan)));
    auto t2 = fs::last_write_time(plan);
    write_text(plan, "abcde");  // same time, other size
    // The time is put back to the recorded one, so only the size, 5 instead of 4, can show the
    // change.
    fs::last_write_time(plan, t2);
    EXPECT_TRUE(changed_since_recorded(*svc, PlanFile::at(plan)));

    fs::remove(plan);
    EXPECT_FALSE(changed_since_recorded(*svc, PlanFile::at(plan)));  // a deleted file has not changed
    // Recording a file that is missing removes its old entry instead of keeping a stamp that fits
    // nothing.
    record_file_stamp(*svc, PlanFile::at(plan));
    EXPECT_TRUE(svc->known_file_stamps.empty());
}

}  // namespace
}  // namespace sk::cmd
