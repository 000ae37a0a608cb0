// skarvell-bridge --port P --token T --dist DIR
// Test-only: serves the built user interface and the host's command table on 127.0.0.1, so that
// browser tests drive the real host. The first line on stdout is "listening 127.0.0.1:PORT".

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bridge.hpp"
#include "cli.hpp"
#include "platform/memory.hpp"
#include "shell/app_parts.hpp"

namespace {

void fail(const std::string& text) {
    std::fprintf(stderr, "[skarvell-bridge] %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sk::bridge;
    sk::platform::keep_plan_buffers_in_heap();
    auto opts = parse_bridge_args(argc, argv);
    if (!opts) {
        fail(opts.error());
        fail("usage: skarvell-bridge --port P --token T --dist DIR");
        return 2;
    }
    auto files = StaticFiles::open(opts->dist);
    if (!files) {
        fail(files.error());
        return 2;
    }

    // Stop signals are taken by the accept loop only, so every other thread keeps running its job
    // undisturbed until the bridge shuts down in order.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    signal(SIGPIPE, SIG_IGN);
    int sig_fd = signalfd(-1, &stops, SFD_CLOEXEC);
    if (sig_fd < 0) {
        fail("signalfd failed");
        return 1;
    }

    auto listener = listen_loopback(opts->port);
    if (!listener) {
        fail(listener.error());
        return 1;
    }
    auto [listen_fd, port] = *listener;

    // The same command table and setup hook as the desktop program, so the page meets the same host.
    sk::host::AppParts parts = sk::host::make_app_parts(sk::host::StartupAction::none());
    BridgeConfig config;
    config.token = opts->token;
    auto bridge =
        std::make_unique<Bridge>(std::move(config), std::move(files).value(), std::move(parts.handler));
    bridge->set_port(port);
    auto setup = sk::host::setup_app(bridge->app(), sk::host::StartupAction::none(), parts.setup_state);
    if (!setup) {
        fail(setup.error());
        return 1;
    }

    std::printf("listening 127.0.0.1:%u\n", static_cast<unsigned>(port));
    std::fflush(stdout);

    bridge->serve(listen_fd, sig_fd);
    ::close(listen_fd);
    bridge->shut_down();
    // Connections still open are answered by now or about to be; give them a moment, then let the
    // command table release what it holds (plan and autosave locks) before the process ends. Saves
    // already asked for are waited for as long as they run: they are written, never dropped.
    bool idle = bridge->wait_idle(std::chrono::seconds(2));
    while (!idle && bridge->file_tasks_pending() > 0) idle = bridge->wait_idle(std::chrono::seconds(2));
    if (idle) bridge.reset();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}
