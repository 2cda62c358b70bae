#pragma once
// The content of a chat bubble: the pieces of a message text (FaceCodes::pieces) set out
// character by character in the system font of 16 points, each emoticon as a 20-point
// picture, lines 24 points apart from (16, 8). The same rules measure a message for its
// row (the chat screen's measuring pass): a character wraps after x 158, an emoticon after
// x 166, so a bubble is as tall as the lines drawn in it.
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

class MessageView : public ui::View {
public:
    static constexpr double kFontSize = 16;
    static constexpr double kStartX = 16, kStartY = 8, kLineStep = 24, kFaceSize = 20;
    static constexpr double kCharWrapX = 158, kFaceWrapX = 166;
    static constexpr double kMaxCharWidth = 166;
    static constexpr double kMultiLineWidth = 198;

    MessageView() = default;

    // Stores the pieces and sets them out again.
    void showMessage(std::vector<std::string> pieces);
    const std::vector<std::string>& data() const { return data_; }

    // The size a message's pieces take: (198 when it wraps, else the end of its line + 16;
    // the last line's top + 32). An emoticon counts only when its picture file is there.
    static ui::Size measure(const std::vector<std::string>& pieces);
    static ui::Font font() { return ui::Font::systemFont(kFontSize); }

    // The message as a reader sees it (codes shown as their pictures' names).
    std::string displayedText() const override { return shown_; }

private:
    std::vector<std::string> data_;
    std::string shown_;
};
