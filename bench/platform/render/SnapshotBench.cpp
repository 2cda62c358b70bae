// What a snapshot of the login screen costs: drawing it, and writing the drawn picture
// as PNG. Writing must stay within twice the drawing. The encoder the client used before
// (libpng's simplified writer run twice at the default level) is kept here as the
// yardstick, so both figures come out of one run.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "account/PelxLoginViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCodec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

std::string twoPassDefaultPNG(const ui::Image& image) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.width);
    img.height = static_cast<png_uint_32>(image.height);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

// The login screen as a fresh start shows it, in a window of the main screen's size.
class LoginScreen {
public:
    LoginScreen() {
        (void)fnd::RunLoop::main();
        char tmpl[] = "/tmp/campus-bench-XXXXXX";
        if (const char* dir = ::mkdtemp(tmpl)) {
            dir_ = dir;
            fnd::Paths::setDocuments(dir_);
        }
        fnd::Log::setSink([](const std::string&) {});
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
        window->setRootViewController(std::make_shared<PelxLoginViewController>());
        window->makeKeyAndVisible();
        fnd::RunLoop::main().runOnce(0);
    }
    ~LoginScreen() {
        fnd::Log::setSink(nullptr);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::shared_ptr<ui::Window> window;

private:
    std::string dir_;
};

LoginScreen& login() {
    static LoginScreen screen;
    return screen;
}

void DrawLoginScreen(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(render::renderView(login().window));
}
BENCHMARK(DrawLoginScreen)->Unit(benchmark::kMillisecond);

template <std::string (*encode)(const ui::Image&)>
void WriteLoginScreenPNG(benchmark::State& state) {
    const ui::Image picture = render::renderView(login().window);
    std::string png;
    for (auto _ : state) benchmark::DoNotOptimize(png = encode(picture));
    const auto back = net::decodeImage(png);
    if (!back || back->width != picture.width || back->rgba != picture.rgba)
        state.SkipWithError("the PNG does not give back the drawn pixels");
    state.counters["KiB"] = static_cast<double>(png.size()) / 1024;
}
BENCHMARK(WriteLoginScreenPNG<twoPassDefaultPNG>)->Name("WriteLoginScreenPNG/before")->Unit(benchmark::kMillisecond);
BENCHMARK(WriteLoginScreenPNG<net::encodePNG>)->Name("WriteLoginScreenPNG/now")->Unit(benchmark::kMillisecond);

}  // namespace
