/*
 * Carries a picked picture from the picker to the school and tells the program about the new
 * avatar. pickedImage() chooses the picture, scaled() shrinks it, and start() sends it from a
 * background worker, then reports in a callback. A session token taken before the work begins ties
 * the outcome to the student who started it. The facade is captured by shared pointer, so it lives
 * until the callback is done.
 */
#include "account/AvatarUpload.h"

#include <string>

#include "app/ScreenKit.h"
#include "common/Notifications.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"

ui::ImagePtr AvatarUpload::scaled(const ui::Image& picked) {
    return std::make_shared<ui::Image>(net::scaleImage(picked, kSide, kSide));
}

// Scales again even when start() passes a picture already scaled, so a direct caller's picture
// also goes out at kSide by kSide.
Reply<void> AvatarUpload::upload(MainCalls& school, const ui::Image& picture) {
    return school.uploadHeadImageJpeg(net::encodeJPEG(net::scaleImage(picture, kSide, kSide), kJpegQuality));
}

void AvatarUpload::uploaded(const std::shared_ptr<PELXWebServiceHelper>& facade, double postDelay) {
    // The cached picture goes before any notice is posted; an observer that reloads the avatar on
    // the notice would otherwise get the old one back.
    net::ImageCache::shared().removeImageForKey(facade->main().headImageKey());
    if (postDelay <= 0) {
        fnd::NotificationCenter::defaultCenter().post(notification::kHeadImageChanged);
        return;
    }
    // A student who has left meanwhile (logout, a cancelled profile) changed no avatar.
    fnd::mainQueue().asyncAfter(postDelay, [session = facade->sessionToken()] {
        // Checked when the delay ends, not when it is set, because a logout can fall in between.
        if (session.current() && session.umcid())
            fnd::NotificationCenter::defaultCenter().post(notification::kHeadImageChanged);
    });
}

void AvatarUpload::start(ui::ImagePtr scaledPicture, double postDelay) {
    if (!scaledPicture) return;
    auto facade = PELXWebServiceHelper::getSingletonInstance();
    // Taken before the upload starts; a token taken in the callback would belong to whoever is
    // logged in by then.
    const SessionToken session = facade->sessionToken();
    screenkit::inBackground([facade, scaledPicture] { return upload(facade->main(), *scaledPicture); },
                            [facade, session, postDelay](const Reply<void>& taken) {
                                if (!session.current() || !session.umcid()) return;  // logged out meanwhile
                                // On a failed reply tell() gives false, and the cache and the
                                // observers are left alone.
                                if (!screenkit::tell(taken, {kNoticeTitle, kNotUploaded, kNotUploaded})) return;
                                uploaded(facade, postDelay);
                                screenkit::showAlert(kNoticeTitle, kUploaded);
                            });
}

std::shared_ptr<ui::ImagePickerController> AvatarUpload::picker(ui::ImagePickerSourceType source,
                                                                ui::ImagePickerControllerDelegate* delegate) {
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    picker->setDelegate(delegate);
    picker->navigationBar()->setBarStyle(ui::BarStyle::Black);
    return picker;
}

ui::ImagePtr AvatarUpload::pickedImage(const ui::ImagePickerInfo& info) {
    std::string keys;
    for (const auto& [key, image] : info.images) keys += (keys.empty() ? "" : ", ") + key;
    std::string line = kPickedLog;
    // kPickedLog must keep its "%@": without it find() gives npos and replace() throws. Keys A and
    // B come out as "{A, B; " followed by the media type and its value.
    line.replace(line.find("%@"), 2,
                 "{" + keys + "; " + std::string(ui::kImagePickerMediaType) + " = " + info.mediaType + "}");
    fnd::Log::line(line);
    auto image = info.image(ui::kImagePickerEditedImage);
    return image ? image : info.image(ui::kImagePickerOriginalImage);
}
