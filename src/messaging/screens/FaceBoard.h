#pragma once
// The emoticon keyboard the chat screen puts in place of the system keyboard: 18 emoticon
// buttons on one page, the page dots and a delete key. An emoticon goes into the text
// field as its name, after the text already there; the chat screen turns the names back
// into codes when it sends.
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

class FaceBoardDelegate : public virtual ui::Object {
public:
    // Called after an emoticon or a deletion changed the text view (never for a field).
    virtual void textViewDidChange(ui::TextView&) {}
};

// One emoticon button; buttonIndex 1 to 18.
class FaceButton : public ui::Button {
public:
    FaceButton() : ui::Button(ui::ButtonType::Custom) {}
    int buttonIndex() const { return buttonIndex_; }
    void setButtonIndex(int index) { buttonIndex_ = index; }

private:
    int buttonIndex_ = 0;
};

// Page dots drawn with pictures: the current page's dot shows activeImage, the others
// inactiveImage (the initialisers set them crossed: "inactive_page_image" for the current
// page). The dots are image views of the control.
class GrayPageControl : public ui::PageControl {
public:
    static constexpr const char* kActiveImage = "inactive_page_image";
    static constexpr const char* kInactiveImage = "active_page_image";

    explicit GrayPageControl(ui::Rect frame);

    const ui::ImagePtr& activeImage() const { return activeImage_; }
    const ui::ImagePtr& inactiveImage() const { return inactiveImage_; }
    void setCurrentPage(int page);
    void setNumberOfPages(int pages);
    void updateDots();

private:
    ui::ImagePtr activeImage_, inactiveImage_;
};

class FaceBoard : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr double kWidth = 320, kHeight = 216, kPageWidth = 320;
    static constexpr const char* kDeleteTitle = "删除";
    static constexpr const char* kDeleteImage = "del_emoji_normal";
    static constexpr const char* kDeleteSelectedImage = "del_emoji_select";

    FaceBoard();
    // Builds the keyboard and writes "FaceCN" to the user defaults as "FaceMap".
    void init();

    std::shared_ptr<FaceBoardDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(FaceBoardDelegate* d) { delegate_.reset(d); }
    std::shared_ptr<ui::TextField> inputTextField() const { return inputTextField_.lock(); }
    void setInputTextField(const std::shared_ptr<ui::TextField>& field) { inputTextField_.reset(field.get()); }
    std::shared_ptr<ui::TextView> inputTextView() const { return inputTextView_.lock(); }
    void setInputTextView(const std::shared_ptr<ui::TextView>& view) { inputTextView_.reset(view.get()); }

    // The actions of the buttons, the delete key and the page dots.
    void faceButton(FaceButton& button);
    void backFace();
    void pageChange(ui::PageControl& sender);
    void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;

    const fnd::ValueMap& faceMap() const { return faceMap_; }
    const std::shared_ptr<ui::ScrollView>& faceView() const { return faceView_; }
    const std::shared_ptr<GrayPageControl>& facePageControl() const { return facePageControl_; }
    const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }

    // The delete key's rule on a text: a text of fewer than four characters loses its last;
    // one whose last four begin with "f" is cut at its last "f"; any other loses its last.
    static std::string textAfterDelete(const std::string& text);

private:
    fnd::ValueMap faceMap_;
    std::shared_ptr<ui::ScrollView> faceView_;
    std::shared_ptr<GrayPageControl> facePageControl_;
    std::shared_ptr<ui::Button> deleteButton_;
    ui::Weak<FaceBoardDelegate> delegate_;
    ui::Weak<ui::TextField> inputTextField_;
    ui::Weak<ui::TextView> inputTextView_;
};
