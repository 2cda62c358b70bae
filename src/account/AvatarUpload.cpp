#include "account/AvatarUpload.h"

#include <string>

#include "app/ScreenKit.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageCodec.h"

ui::ImagePtr AvatarUpload::scaled(const ui::Image& picked) {
    constexpr int side = PELXWebServiceHelper::kHeadImageSide;
    return std::make_shared<ui::Image>(net::scaleImage(picked, side, side));
}

void AvatarUpload::start(ui::ImagePtr scaledPicture, double postDelay) {
    if (!scaledPicture) return;
    auto facade = PELXWebServiceHelper::getSingletonInstance();
    const auto student = facade->umcid();
    screenkit::inBackground([facade, scaledPicture] { return facade->uploadHeadImage(*scaledPicture); },
                            [facade, student, postDelay](bool taken) {
                                if (!student || facade->umcid() != student) return;  // logged out meanwhile
                                if (taken) facade->headImageUploaded(postDelay);
                                facade->showResultShowMessage(kNoticeTitle, taken ? kUploaded : kNotUploaded);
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
    line.replace(line.find("%@"), 2, "{" + keys + "; " + std::string(ui::kImagePickerMediaType) + " = " +
                                         info.mediaType + "}");
    fnd::Log::line(line);
    auto image = info.image(ui::kImagePickerEditedImage);
    return image ? image : info.image(ui::kImagePickerOriginalImage);
}
