/*
 * Holds a string or an image, not both: setting one drops the other. Each set or clear raises
 * changeCount_, even when the content is the same, so comparing counts shows whether the board was
 * written to.
 */
#pragma once
// The general pasteboard (text and image), process-wide.
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace ui {

class Pasteboard {
public:
    static Pasteboard& generalPasteboard();
    std::optional<std::string> string() const { return string_; }
    void setString(std::string s) {
        string_ = std::move(s);
        image_.reset();
        ++changeCount_;
    }
    ImagePtr image() const { return image_; }
    void setImage(ImagePtr i) {
        image_ = std::move(i);
        string_.reset();
        ++changeCount_;
    }
    int changeCount() const { return changeCount_; }
    void clear() {
        string_.reset();
        image_.reset();
        ++changeCount_;
    }

private:
    std::optional<std::string> string_;
    ImagePtr image_;
    int changeCount_ = 0;
};

}  // namespace ui
