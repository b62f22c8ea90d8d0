#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace hizlikdv::testing {

namespace {

// A socket bound to 127.0.0.1 on a port that the system picks.
int boundsocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Listens on a loopback port that the system picks.
int listeningsocket(int& port) {
    int fd = boundsocket(port);
    if (listen(fd, 8) != 0) {
        close(fd);
        throw std::runtime_error("listen");
    }
    return fd;
}

}  // namespace

int refusedport() {
    int port = 0;
    close(boundsocket(port));  // bound once, never listened on: refused until reused
    return port;
}

// In the body: port_ is set by its own initializer after fd_'s would run.
Listener::Listener() { fd_ = listeningsocket(port_); }

Listener::~Listener() { close(fd_); }

ClosingPeer::ClosingPeer() {
    listener_ = listeningsocket(port_);
    thread_ = std::thread([this] {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                int peer = accept(listener_, nullptr, nullptr);
                if (peer >= 0) close(peer);
            }
        }
    });
}

ClosingPeer::~ClosingPeer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

}  // namespace hizlikdv::testing
