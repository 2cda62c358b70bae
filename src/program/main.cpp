// The program: the application loop with AppDelegate, the login screen as the main
// storyboard's first scene. Options: --config FILE (settings), --documents DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/MainStoryboard.h"

int main(int argc, char** argv) {
    (void)fnd::RunLoop::main();  // this thread is the main thread
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--config") == 0 && hasValue) {
            std::string error;
            if (!fnd::Settings::instance().load(argv[++i], &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--documents") == 0 && hasValue) {
            fnd::Paths::setDocuments(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--config FILE] [--documents DIR]\n", argv[0]);
            return 2;
        }
    }
    ui::Image::addSearchDirectory(CAMPUS_RESOURCE_DIR);
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
    return ui::Application::sharedApplication().run(std::make_shared<AppDelegate>(), ui::scenes::kStoryboard);
}
