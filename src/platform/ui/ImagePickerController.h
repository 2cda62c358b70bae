#pragma once
// The image picker and camera stand-in: presented like any screen; the UI driver (or
// the program's device layer) hands back an image, which reaches the delegate with the
// original and, when editing is allowed, the edited image.
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace ui {

class ImagePickerController;

inline constexpr const char* kImagePickerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr const char* kImagePickerEditedImage = "UIImagePickerControllerEditedImage";
inline constexpr const char* kImagePickerMediaType = "UIImagePickerControllerMediaType";

struct ImagePickerInfo {
    std::map<std::string, ImagePtr> images;  // by the keys above
    std::string mediaType = "public.image";
    ImagePtr image(const std::string& key) const {
        auto it = images.find(key);
        return it == images.end() ? nullptr : it->second;
    }
};

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

class ImagePickerControllerDelegate : public virtual Object {
public:
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const ImagePickerInfo&) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public NavigationController {
public:
    ImagePickerController();

    // Sources available on this machine (tests may switch the camera on).
    static bool isSourceTypeAvailable(ImagePickerSourceType t);
    static void setCameraAvailable(bool available);

    ImagePickerSourceType sourceType() const { return source_; }
    void setSourceType(ImagePickerSourceType t) { source_ = t; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool a) { allowsEditing_ = a; }
    std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    void setDelegate(ImagePickerControllerDelegate* d) { pickerDelegate_.reset(d); }

    // The user picks (or shoots) an image; the edited image is the same picture.
    void pickImage(const ImagePtr& image);
    void cancel();

private:
    ImagePickerSourceType source_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    Weak<ImagePickerControllerDelegate> pickerDelegate_;
};

}  // namespace ui
