// Rich-text labels show markup built from the services' texts (place names, addresses):
// no markup may crash the parser, the line breaking or the drawing, and any text that went
// in escaped must come out exactly as it was, in the label's own look.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Markup.h"
#include "platform/ui/RichTextLabel.h"

// Fontconfig keeps its patterns behind offset-encoded pointers, which the leak checker
// cannot follow; what it holds is reported as lost although it is not.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)fnd::RunLoop::main();
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    const unsigned choice = data[0];
    const double width = data[1] % 120;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const ui::Font font = ui::Font::systemFont(15);

    const auto escaped = ui::parseMarkup(ui::escapeMarkup(text), font, ui::Color::black());
    if (!text.empty() && (escaped.size() != 1 || escaped[0].text != text || !(escaped[0].font == font))) std::abort();

    const auto runs = ui::parseMarkup(text, font, ui::Color::black());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        if (run.text.empty() || !(run.font.pointSize > 0 && run.font.pointSize <= ui::kMaxMarkupFontSize)) std::abort();
        if (i > 0 && run.font == runs[i - 1].font && run.color == runs[i - 1].color) std::abort();
    }

    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 120, 80));
    auto label = std::make_shared<ui::RichTextLabel>(ui::Rect(0, 0, width, 80));
    label->setLineSpacing(choice % 5);
    if (choice & 8) label->setParagraphReplacement(choice & 16 ? "" : " ");
    label->setText(text);
    root->addSubview(label);
    const ui::Size best = label->optimumSize();
    if (!std::isfinite(best.height) || best.height < 0 || (width > 0 && best.width > std::ceil(width))) std::abort();

    render::Options options;
    options.scale = 1;
    options.size = ui::Size{120, 80};
    options.overlays = false;
    (void)render::renderView(root, options);
    return 0;
}
