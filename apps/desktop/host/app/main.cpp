// The program's entry: build/bin/skarvell [-n|--new] [-o|--open PATH | PATH] [--last-session]

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.hpp"
#include "platform/memory.hpp"
#include "shell/app_parts.hpp"
#include "shell/command_line.hpp"
#include "shell/diag.hpp"
#include "shell/host_config.hpp"

namespace sk::host {

namespace {

constexpr size_t kConfigStack = 8u * 1024u * 1024u;

// Test runs can make the start fail where a real machine rarely does: the configuration thread that
// cannot be created, and the configuration that fails to build.
std::string test_fault() {
    const char* v = std::getenv("SKARVELL_TEST_FAULT");
    return v ? std::string(v) : std::string();
}

struct ConfigJob {
    EmbeddedAssetSet assets;
    std::optional<Result<HostConfiguration, std::string>> result;
    bool fail = false;
};

void* build_config(void* data) {
    auto* job = static_cast<ConfigJob*>(data);
    if (job->fail) {
        job->result.emplace(Err{std::string("fault injected for a test")});
    } else {
        job->result.emplace(build_host_configuration(std::move(job->assets)));
    }
    return nullptr;
}

// The configuration is built on a thread of its own with a large stack, whatever the main thread's
// stack is; the main thread waits for it.
std::optional<HostConfiguration> configuration_on_own_thread() {
    ConfigJob job;
    job.assets = EmbeddedAssetSet::compiled_in();
    std::string fault = test_fault();
    job.fail = fault == "config-build";
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kConfigStack);
    pthread_t thread;
    int rc = fault == "config-thread" ? EAGAIN : pthread_create(&thread, &attr, build_config, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        diag("unable to create thread with 8MiB stack: " + std::string(std::strerror(rc)));
        std::exit(101);
    }
    pthread_setname_np(thread, "sk-config");
    pthread_join(thread, nullptr);
    if (!job.result || !*job.result) {
        diag("the generated configuration failed during creation: " +
             (job.result ? job.result->error() : std::string("no result")));
        std::exit(101);
    }
    return std::move(**job.result);
}

int run_app(int argc, char** argv) {
    platform::keep_plan_buffers_in_heap();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    StartupAction action;
    auto parsed = parse_command_line(args);
    if (parsed) {
        action = std::move(*parsed);
    } else {
        diag(command_line_error_line(parsed.error()));
    }
    AppParts parts = make_app_parts(action);
    auto config = configuration_on_own_thread();
    platform::DesktopStart start{std::move(*config), std::move(parts), std::move(action),
                                 std::getenv("SKARVELL_TEST_PROBE") != nullptr};
    return platform::run_desktop(std::move(start));
}

}  // namespace

}  // namespace sk::host

int main(int argc, char** argv) { return sk::host::run_app(argc, argv); }
