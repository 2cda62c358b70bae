#pragma once
// A file this thread cannot open, as for any user: mode 0, and while the object lives the
// capabilities that let root pass over permissions are dropped from this thread's effective
// set (tests run as root in containers). Other threads keep theirs.
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace testsupport {

class UnreadableFile {
public:
    explicit UnreadableFile(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0);
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        dropped[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~UnreadableFile() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.c_str(), 0600);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // The words of a program run as root without those capabilities.
    static std::string runWithout() {
        return ::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
    }

private:
    std::string path_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

}  // namespace testsupport
