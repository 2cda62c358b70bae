// Labels, fields and text views show text from the school's services and the chat
// server as it comes: no text, size or layout choice may crash the drawing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

// Fontconfig keeps its patterns behind offset-encoded pointers, which the leak checker
// cannot follow; what it holds is reported as lost although it is not.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)fnd::RunLoop::main();
        return true;
    }();
    (void)ready;
    if (size < 3) return 0;
    const double fontSize = data[0] % 40;  // 0 too
    const unsigned choice = data[1];
    const double width = data[2] % 80;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 80, 60));
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, width, 30));
    label->setText(text);
    label->setFont(choice & 1 ? ui::Font::boldSystemFont(fontSize) : ui::Font::systemFont(fontSize));
    label->setNumberOfLines(static_cast<int>((choice >> 1) % 4));
    label->setTextAlignment(static_cast<ui::TextAlignment>((choice >> 3) % 5));
    label->setLineBreakMode(static_cast<ui::LineBreakMode>((choice >> 5) % 6));
    if (choice & 2) label->setShadowColor(ui::Color::black());
    root->addSubview(label);
    auto field = std::make_shared<ui::TextField>(ui::Rect(0, 30, width, 15));
    field->setText(text);
    field->setSecureTextEntry(choice & 4);
    root->addSubview(field);
    auto view = std::make_shared<ui::TextView>(ui::Rect(0, 45, width, 15));
    view->setText(text);
    root->addSubview(view);

    render::Options options;
    options.scale = 1;
    options.size = ui::Size{80, 60};
    options.overlays = false;
    (void)render::renderView(root, options);
    return 0;
}
