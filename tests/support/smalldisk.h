// A small disk of its own for the cases about a full disk: a tmpfs mount of
// 64 KiB, which only root can make (Linux only). Filled up to the last free
// pages that a case leaves.
#pragma once

#include <filesystem>

namespace hizlikdv::testing {

class SmallDisk {
public:
    // Mounts the disk on folder, which is made; mounted() says whether it worked.
    explicit SmallDisk(const std::filesystem::path& folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

    // Fills the disk with files of one page each, then frees pages of them.
    void leavefree(int pages);

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

}  // namespace hizlikdv::testing
