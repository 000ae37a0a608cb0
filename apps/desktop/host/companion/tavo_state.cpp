/*
 * Starts, updates and stops the one phone server of a run and builds the address and QR code that
 * lead a phone to it. The four operations on the state hold its mutex from start to end, so a
 * start never overlaps a stop. The address is worked out anew for each answer, so it follows a
 * change of network while the server keeps running.
 */
#include "companion/tavo_state.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "companion/qr_svg.hpp"

namespace sk::companion {

// Takes no lock, so no other thread may still be using the state when it is destroyed.
TavoState::~TavoState() {
    if (server) stop_tavo_server(std::move(*server));
}

std::optional<std::string> local_lan_address() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(1);
    ::inet_pton(AF_INET, "10.255.255.255", &probe.sin_addr);
    // Connecting a datagram socket sends nothing; it only makes the system pick the interface.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&probe), sizeof probe) == 0) {
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 &&
            local.sin_addr.s_addr != htonl(INADDR_ANY)) {
            char text[INET_ADDRSTRLEN] = {};
            if (::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) out = std::string(text);
        }
    }
    ::close(fd);
    return out;
}

TavoInfo tavo_session_url(const TavoServer& server, std::string_view token) {
    // Without a local network the address still works on this PC itself.
    std::string address = local_lan_address().value_or("127.0.0.1");
    TavoInfo info;
    info.url = "http://" + address + ":" + std::to_string(server.port()) + "/#t=" + std::string(token);
    info.port = server.port();
    info.qr_svg = qr_svg(info.url);
    return info;
}

Result<TavoInfo, std::string> tavo_start(TavoState& state, doc::TavoSession session, UploadNotifier notifier,
                                         std::optional<std::uint16_t> remembered_port) {
    std::lock_guard lock(state.mutex);
    // A running server keeps its port, token and first notifier; the notifier and remembered port
    // of this call go unused.
    if (state.server) {
        replace_served_session(*state.server, std::move(session));
        return tavo_session_url(*state.server, state.token);
    }
    // In order of preference: a last port of 5000 and a remembered 6000 give 5000, 6000, then the
    // preferred port. An absent or zero port is left out.
    std::vector<std::uint16_t> ports;
    for (std::optional<std::uint16_t> p : {state.last_port, remembered_port})
        if (p && *p != 0) ports.push_back(*p);
    ports.push_back(state.preferred_port);
    auto started =
        tavo_start_listener(state.token, std::move(session), std::move(notifier), std::move(ports));
    if (!started) return Err{"Skarvell Tavo konnte nicht starten: " + started.error()};
    // Set only after a successful start and kept by tavo_stop, so the next start tries the same
    // port first.
    state.last_port = started->port();
    // Must come before the next line, which moves the server out of started.
    TavoInfo info = tavo_session_url(*started, state.token);
    state.server = std::move(started).value();
    return info;
}

void tavo_stop(TavoState& state) {
    std::lock_guard lock(state.mutex);
    if (!state.server) return;
    // The slot is emptied before the stop, and the lock is held through it, so a waiting
    // tavo_start binds only after the stop has returned.
    TavoServer server = std::move(*state.server);
    state.server.reset();
    stop_tavo_server(std::move(server));
}

std::optional<TavoInfo> tavo_status(TavoState& state) {
    std::lock_guard lock(state.mutex);
    if (!state.server) return std::nullopt;
    return tavo_session_url(*state.server, state.token);
}

void tavo_set_findings(TavoState& state, json::Value findings) {
    std::lock_guard lock(state.mutex);
    if (state.server) replace_served_findings(*state.server, std::move(findings));
}

}  // namespace sk::companion
