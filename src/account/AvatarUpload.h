#pragma once
// The avatar change that the settings and profile screens share. The picked picture is
// drawn at 200 by 200 points (the caller shows it on its button at once); a worker sends it
// to the school as a JPEG of that size, and back on the main thread the outcome is told:
// "头像上传成功", with the cached avatar dropped and "headImageChanged" posted (after
// postDelay seconds), or
// "头像上传失败". The outcome counts only while the student who picked the picture is still
// logged in: after a logout nothing is shown, dropped or posted.
#include <memory>

#include "facade/Reply.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ViewController.h"

class MainCalls;
class PELXWebServiceHelper;

class AvatarUpload {
public:
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kUploaded = "头像上传成功";
    static constexpr const char* kNotUploaded = "头像上传失败";
    static constexpr const char* kPickedLog = "Image Picker Controller did finish picking media.%@";
    static constexpr const char* kCancelledLog = "Image Picker Controller canceled.";
    static constexpr int kSide = 200;
    static constexpr double kJpegQuality = 1.0;

    // The picture at the avatar's size, to show at once.
    static ui::ImagePtr scaled(const ui::Image& picked);
    // Sends the scaled picture; see above.
    static void start(ui::ImagePtr scaledPicture, double postDelay);
    // The upload itself (a worker's call): the picture at the avatar's size, JPEG at full
    // quality.
    static Reply<void> upload(MainCalls& school, const ui::Image& picture);
    // Once an upload was taken (main thread): the cached avatar is dropped and
    // "headImageChanged" posted (after postDelay seconds when given, and then only while the
    // same student is still logged in).
    static void uploaded(const std::shared_ptr<PELXWebServiceHelper>& facade, double postDelay = 0);

    // An image picker on the source, editing allowed, with the screen as its delegate.
    static std::shared_ptr<ui::ImagePickerController> picker(ui::ImagePickerSourceType source,
                                                             ui::ImagePickerControllerDelegate* delegate);
    // The edited picture of a pick (the original when no edited one came), with its log line.
    static ui::ImagePtr pickedImage(const ui::ImagePickerInfo& info);
};
