// The first frame that draws a picture at a scale it was not drawn for (a window fitted to a
// laptop's screen, 1.35, or to a 4K one, 3.8): the frame draws it scaled to its device
// size and leaves the copy kept for later frames to a worker. Each iteration forgets the
// kept copies first (the workers done), so every frame is such a first one. The pictures
// are the demo walk's costliest: the full-screen stretchable background of the login form,
// a course selection's banner stretched over its box, the news list's picture and a
// stretchable button. And the pass a frame waiting for its memory makes first, asking the
// workers for those pictures: what it costs the drawing thread.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ImageView.h"

namespace {

struct PictureCase {
    const char* name;
    double caps;  // of a stretchable picture; 0: drawn whole
    ui::Rect frame;
};

const PictureCase kCases[] = {
    {"all_bg_small.png", 5, ui::Rect(0, 0, 320, 568)},
    {"xkbackground_1.png", 0, ui::Rect(8, 100, 304, 206)},
    {"defaultnews.png", 0, ui::Rect(6, 64, 308, 170)},
    {"denglu6.png", 10, ui::Rect(8, 70, 304, 52)},
};

// A white screen holding the case's picture, and the options drawing it at the case's scale.
ui::ViewPtr screenOf(benchmark::State& state, render::Options& options) {
    (void)fnd::RunLoop::main();
    const PictureCase& c = kCases[state.range(0)];
    const double scale = static_cast<double>(state.range(1)) / 100;
    state.SetLabel(std::string(c.name) + " at " + std::to_string(scale).substr(0, 4));
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    root->setBackgroundColor(ui::Color::white());
    auto view = std::make_shared<ui::ImageView>(c.frame);
    auto image = ui::Image::named(c.name);
    view->setImage(c.caps > 0 ? image->resizableImageWithCapInsets({c.caps, c.caps, c.caps, c.caps}) : image);
    root->addSubview(view);
    options.scale = scale;
    return root;
}

void BM_FirstFrameOfPicture(benchmark::State& state) {
    render::Options options;
    const auto root = screenOf(state, options);
    const ui::Size size = render::pixelSize(options);
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4);
    const render::Pixels pixels{memory.data(), w, h, w * 4};
    if (!render::renderInto(root, options, pixels)) state.SkipWithError("the frame was not drawn");
    for (auto _ : state) {
        state.PauseTiming();
        fnd::drainQueuesForTesting();
        render::detail::PreparedPictures::shared().clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(render::renderInto(root, options, pixels));
    }
    fnd::drainQueuesForTesting();
    if (render::detail::PreparedPictures::shared().bytes() == 0) state.SkipWithError("nothing was prepared");
}
BENCHMARK(BM_FirstFrameOfPicture)
    ->ArgNames({"picture", "scale_percent"})
    ->ArgsProduct({{0, 1, 2, 3}, {135, 380}})
    ->Unit(benchmark::kMillisecond);

void BM_AskForPictures(benchmark::State& state) {
    render::Options options;
    const auto root = screenOf(state, options);
    for (auto _ : state) {
        state.PauseTiming();
        fnd::drainQueuesForTesting();
        render::detail::PreparedPictures::shared().clear();
        state.ResumeTiming();
        render::askForPictures(root, options);
    }
    fnd::drainQueuesForTesting();
    if (render::detail::PreparedPictures::shared().bytes() == 0) state.SkipWithError("nothing was prepared");
}
// A fixed count: each iteration waits, untimed, for the workers' pictures.
BENCHMARK(BM_AskForPictures)
    ->ArgNames({"picture", "scale_percent"})
    ->ArgsProduct({{0, 1, 2, 3}, {135, 380}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
