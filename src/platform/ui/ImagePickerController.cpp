/*
 * Passes a picked image or a cancellation on to the delegate, and keeps the process-wide flag that
 * says whether the camera counts as available.
 */
#include "platform/ui/ImagePickerController.h"

namespace ui {

namespace {
bool g_cameraAvailable = false;
}

ImagePickerController::ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType t) {
    return t != ImagePickerSourceType::Camera || g_cameraAvailable;
}

void ImagePickerController::setCameraAvailable(bool available) { g_cameraAvailable = available; }

void ImagePickerController::pickImage(const ImagePtr& image) {
    // Holds the controller for the whole call, since the delegate may drop the last other
    // reference to it.
    auto keep = Weak<ImagePickerController>(this).lock();
    ImagePickerInfo info;
    info.images[kImagePickerOriginalImage] = image;
    // Without editing the key is absent, so looking it up gives null.
    if (allowsEditing_) info.images[kImagePickerEditedImage] = image;
    if (auto d = pickerDelegate_.lock()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    auto keep = Weak<ImagePickerController>(this).lock();
    if (auto d = pickerDelegate_.lock()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace ui
