// Plans on file servers: what the server set on a plan file survives a save (ACL entries, user
// attributes), a plan of several names says that the others keep the old content, a folder that
// takes no files makes the plan read-only, and a failed save names the user's plan, never the hidden
// temporary file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "base/base64.hpp"
#include "commands/plan_commands.hpp"
#include "commands/session_commands.hpp"
#include "model/document/draft_rules.hpp"
#include "model/files/plan_file.hpp"
#include "templates/builtin.hpp"
#include "templates/new_plan.hpp"
#include "test_support.hpp"

namespace sk::cmd {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::TempDir;

const std::string kDoc =
    R"({"schemaVersion":1,"meta":{"title":"Haus","created":"2026-01-02T03:04:05Z","modified":"2026-01-02T03:04:05Z",)"
    R"("appVersion":"0.1.0"},"pages":[]})";

std::string save_args(const fs::path& p) {
    return "{\"path\":" + json_string(p.string()) + ",\"document\":" + kDoc + "}";
}

doc::Document titled(const std::string& title) {
    doc::Document d = doc::read_json_text<doc::Document>(kDoc).value();
    d.meta.title = title;
    return d;
}

std::optional<std::string> attribute(const fs::path& p, const char* name) {
    char buf[4096];
    ssize_t n = ::getxattr(p.c_str(), name, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

// The access ACL "user::rw- user:nobody:rw- group::r-- mask::rw- other::r--" in the kernel's form.
std::string acl_with_nobody() {
    auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string e(8, '\0');
        std::memcpy(e.data(), &tag, 2);
        std::memcpy(e.data() + 2, &perm, 2);
        std::memcpy(e.data() + 4, &id, 4);
        return e;
    };
    const std::uint32_t version = 2, none = 0xffffffffu;
    std::string v(4, '\0');
    std::memcpy(v.data(), &version, 4);
    return v + entry(0x01, 6, none) + entry(0x02, 6, 65534) + entry(0x04, 4, none) + entry(0x10, 6, none) +
           entry(0x20, 4, none);
}

TEST(SharedFolder, ASaveKeepsTheAclAndTheUserAttributes) {
    TempDir dir;
    Program p(dir / "data" / "settings.json");
    const fs::path plan = dir / "Haus.skplan";
    p.ok("save_plan", save_args(plan));
    const std::string acl = acl_with_nobody();
    if (::setxattr(plan.c_str(), "user.project", "Halle 3", 7, 0) != 0 ||
        ::setxattr(plan.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system keeps no ACLs or user attributes: " << std::strerror(errno);
    struct stat before;
    ASSERT_EQ(::stat(plan.c_str(), &before), 0);
    // The file as it was, held open: once replaced it has no name left (its inode number may be
    // given to the new file, so numbers tell nothing).
    const int old_file = ::open(plan.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old_file, 0);

    for (int i = 0; i < 2; ++i) p.ok("save_plan", save_args(plan));

    struct stat after, old_after;
    ASSERT_EQ(::stat(plan.c_str(), &after), 0);
    ASSERT_EQ(::fstat(old_file, &old_after), 0);
    ::close(old_file);
    EXPECT_EQ(old_after.st_nlink, 0u) << "the save replaces the file";
    EXPECT_EQ(attribute(plan, "user.project"), std::optional<std::string>("Halle 3"));
    EXPECT_EQ(attribute(plan, "system.posix_acl_access"), std::optional<std::string>(acl));
    EXPECT_EQ(after.st_mode & 0777, before.st_mode & 0777);
    // Nothing of the system's own name spaces is invented on a file that had none.
    EXPECT_EQ(attribute(dir / "data" / "settings.json", "user.project"), std::nullopt);
}

TEST(SharedFolder, APlanOfSeveralNamesIsSavedUnderOneAndSaysSo) {
    TempDir dir;
    Program p(dir / "data" / "settings.json");
    const fs::path plan = dir / "Haus.skplan", other = dir / "Archiv.skplan";
    std::string first = p.ok("save_plan", save_args(plan));
    EXPECT_EQ(first.find("\"notice\""), std::string::npos) << "one name: nothing to say";
    ASSERT_EQ(::link(plan.c_str(), other.c_str()), 0);

    auto saved = save_plan(*p.svc, saved_plan_file(plan.string()), titled("Neu"), false);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->notice,
              std::optional<std::string>(
                  "\u201eHaus.skplan\u201c hatte einen weiteren Namen (harte Verknüpfung): Der "
                  "neue Stand steht nur unter diesem Namen, die anderen zeigen weiter den "
                  "alten."));
    EXPECT_EQ(files::read_plan_file(plan)->meta.title, "Neu");
    EXPECT_EQ(files::read_plan_file(other)->meta.title, "Haus");
    // The reply carries it; the next save of the one name has nothing more to say.
    EXPECT_NE(doc::reply_json(*saved).value().find(",\"notice\":\"\u201eHaus.skplan\u201c hatte"),
              std::string::npos);
    EXPECT_EQ(p.ok("save_plan", save_args(plan)).find("\"notice\""), std::string::npos);
    EXPECT_EQ(split_links_notice("A.skplan", 4).rfind("\u201eA.skplan\u201c hatte 3 weitere Namen (", 0), 0u);
}

// Runs `body` in a child process, as the user nobody when asked (and the test runs as root), and
// answers the text it reports.
template <class Body>
std::string in_child(bool as_nobody, Body body) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        std::string text = body();
        if (::write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(4);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return text;
}

TEST(SharedFolder, AReadOnlyFolderMakesThePlanReadOnlyAndTheSaveNamesThePlan) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                    fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(dir / "data");
    fs::permissions(dir / "data", fs::perms::all);
    fs::create_directories(dir / "share");
    const fs::path plan = dir / "share" / "Haus.skplan";
    {
        Program p(dir / "root" / "settings.json");
        p.ok("save_plan", save_args(plan));
    }
    fs::permissions(plan, fs::perms::all);  // the file itself may be written, its folder takes no new files
    fs::permissions(dir / "share", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);

    std::string report = in_child(true, [&] {
        Program p(dir / "data" / "settings.json");
        std::string lock = p.rejected("lock_plan", "{\"path\":" + json_string(plan.string()) + "}");
        std::string save = p.rejected("save_plan", save_args(plan));
        bool holds = holds_plan_lock(*p.svc, PlanFile::at(plan.string()));
        return lock + "\n" + save + "\n" + (holds ? "holds" : "free");
    });
    const std::string lock = report.substr(0, report.find('\n'));
    const std::string rest = report.substr(lock.size() + 1);
    const std::string save = rest.substr(0, rest.find('\n'));
    EXPECT_EQ(
        lock,
        "{\"code\":\"readonly\",\"message\":\"\u201eHaus.skplan\u201c liegt in einem schreibgeschützten "
        "Ordner: Der Plan kann nur schreibgeschützt geöffnet werden. Eigene Änderungen mit "
        "\u201eSpeichern unter\u201c als neue Datei sichern.\"}");
    EXPECT_EQ(rest.substr(save.size() + 1), "free");
    EXPECT_NE(save.find("\"code\":\"io\""), std::string::npos) << save;
    EXPECT_NE(save.find("Zugriff verweigert (" + plan.string() + ")"), std::string::npos) << save;
    EXPECT_EQ(save.find(".tmp"), std::string::npos) << save;

    // A folder that takes files still answers the lock as before.
    fs::permissions(dir / "share", fs::perms::all);
    std::string writable = in_child(true, [&] {
        Program p(dir / "data" / "settings.json");
        return p.ok("lock_plan", "{\"path\":" + json_string(plan.string()) + "}");
    });
    EXPECT_EQ(writable, "null");
}

TEST(SharedFolder, ASaveThatRunsOutOfSpaceNamesThePlanAndKeepsIt) {
    TempDir dir;
    const fs::path plan = dir / "Haus.skplan";
    {
        Program p(dir / "data" / "settings.json");
        p.ok("save_plan", save_args(plan));
    }
    // The file size limit stands in for a full disk: the write of the new content fails half way.
    std::string message = in_child(false, [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        Program p(dir / "data2" / "settings.json");
        auto templates = tpl::builtin_templates().value();
        doc::Document big = tpl::create_plan_from_draft(doc::default_new_plan_draft(),
                                                        {templates, "2026-03-02T09:30:00Z", "0.11.0"})
                                .value();
        std::string bytes(512 * 1024, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        big.assets["scan"] = doc::Asset{"image/png", base64_encode(bytes)};
        doc::entity::Underlay u;
        u.id = "u1";
        u.asset_id = "scan";
        u.rect = {0, 0, 10, 10};
        u.opacity = 1;
        big.pages.front().layers.front().entities.push_back(std::move(u));
        struct rlimit small {
            64 * 1024, 64 * 1024
        };
        ::setrlimit(RLIMIT_FSIZE, &small);
        auto r = save_plan(*p.svc, saved_plan_file(plan.string()), std::move(big), true);
        return r ? std::string("saved") : r.error().message;
    });
    EXPECT_NE(message.find("(" + plan.string() + ")"), std::string::npos) << message;
    EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
    EXPECT_EQ(files::read_plan_file(plan)->meta.title, "Haus");
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_NE(e.path().extension(), ".tmp");
}

}  // namespace
}  // namespace sk::cmd
