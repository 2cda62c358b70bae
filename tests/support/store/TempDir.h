#pragma once
// A fresh folder under the system's temporary directory, removed with its contents.
#include <string>

namespace campus_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Whether any file under the folder holds the text's bytes, as anyone reading them would
// find it.
bool anyFileHolds(const std::string& folder, const std::string& text);

}  // namespace campus_test
