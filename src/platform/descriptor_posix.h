// A file descriptor of POSIX that closes itself; for the _posix.cpp files of the
// platform layer alone.
#pragma once

#include <unistd.h>

namespace hizlikdv::platform {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Hands the descriptor over to a new owner; this object holds none afterwards.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now, so that a failure of the close (a delayed write) is seen.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace hizlikdv::platform
