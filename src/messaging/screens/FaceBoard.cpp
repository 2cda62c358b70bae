/*
 * Builds the emoticon keyboard and turns its taps into edits of the attached text inputs. init has
 * to run before the actions: it loads faceMap_, through which a button's picture name leads to its
 * code, and creates the scroll view and page control that the paging handlers use without a null
 * check. Emoticon taps append to the text and the delete key shortens it through textAfterDelete.
 * Swipes and page dot taps keep the scroll offset and the dots in step.
 */
#include "messaging/screens/FaceBoard.h"

#include "messaging/screens/FaceCodes.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/ImageView.h"

// ---- GrayPageControl

GrayPageControl::GrayPageControl(ui::Rect frame) : ui::PageControl(frame) {
    activeImage_ = ui::Image::named(kActiveImage);
    inactiveImage_ = ui::Image::named(kInactiveImage);
    // The pictures are the dots; the kit's own stay clear.
    setPageIndicatorTintColor(ui::Color::clear());
    setCurrentPageIndicatorTintColor(ui::Color::clear());
    setCurrentPage(1);
}

void GrayPageControl::setCurrentPage(int page) {
    ui::PageControl::setCurrentPage(page);
    updateDots();
}

void GrayPageControl::setNumberOfPages(int pages) {
    ui::PageControl::setNumberOfPages(pages);
    updateDots();
}

// Relies on the control's subviews being the dots alone, in page order: surplus ones are taken off
// the end and missing ones added there, so subview i is page i.
void GrayPageControl::updateDots() {
    // One image view per page, where the kit puts its dots (16 points apart, centred).
    while (static_cast<int>(subviews().size()) > numberOfPages()) subviews().back()->removeFromSuperview();
    while (static_cast<int>(subviews().size()) < numberOfPages()) addSubview(std::make_shared<ui::ImageView>());
    const double step = 16, d = 7;
    const ui::Rect b = bounds();
    // Left edge of the first dot, each dot being centred in its own 16 point slot. One page in a
    // control 100 wide gives 50 - 8 + 4.5 = 46.5, so the dot spans 46.5 to 53.5 around the middle.
    double x = b.midX() - step * numberOfPages() / 2 + (step - d) / 2;
    for (int i = 0; i < numberOfPages(); ++i, x += step) {
        auto dot = std::dynamic_pointer_cast<ui::ImageView>(subviews()[static_cast<std::size_t>(i)]);
        if (!dot) continue;
        dot->setImage(i == currentPage() ? activeImage_ : inactiveImage_);
        dot->setFrame({x, b.midY() - d / 2, d, d});
    }
}

// ---- FaceBoard

FaceBoard::FaceBoard() : ui::View(ui::Rect{0, 0, kWidth, kHeight}) {}

void FaceBoard::init() {
    setFrame({0, 0, kWidth, kHeight});
    setBackgroundColor(ui::Color::rgb(236, 236, 236));

    faceMap_ = FaceCodes::bundleList(FaceCodes::kFaceCN);
    // FaceCodes::pictureForPiece searches this stored copy, not the bundle's list.
    fnd::UserDefaults::standard().set(FaceCodes::kFaceMapKey, fnd::Value(faceMap_));

    faceView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, kPageWidth, 190});
    faceView_->setPagingEnabled(true);
    faceView_->setContentSize({kPageWidth, 190});
    faceView_->setShowsHorizontalScrollIndicator(false);
    faceView_->setShowsVerticalScrollIndicator(false);
    faceView_->setDelegate(this);

    for (int i = 1; i <= FaceCodes::kCount; ++i) {
        const int m = i - 1;
        auto button = std::make_shared<FaceButton>();
        button->setButtonIndex(i);
        button->addTarget(
            this, [this](ui::Control& c) { faceButton(static_cast<FaceButton&>(c)); }, ui::ControlEventTouchUpInside);
        // Five columns of 60 by 44 points. The last button has m = 17, which is column 2 of row 3,
        // so it sits at x 126, y 140 and ends at 184, inside the 190 point high page.
        button->setFrame({(m / 20) * kPageWidth + (m % 5) * 60.0 + 6, (m / 5) * 44.0 + 8, 60, 44});
        const std::string picture = FaceCodes::pictureName(m);
        button->setImageForState(ui::Image::named(picture), ui::ControlStateNormal);
        // Found by its name in the field, as a person reads the picture.
        button->setAccessibilityLabel(FaceCodes::namesForCodes(faceMap_[picture].textOr()));
        faceView_->addSubview(button);
    }

    facePageControl_ = std::make_shared<GrayPageControl>(ui::Rect{110, 190, 100, 20});
    facePageControl_->setNumberOfPages(1);
    facePageControl_->setCurrentPage(0);
    facePageControl_->addTarget(
        this, [this](ui::Control& c) { pageChange(static_cast<ui::PageControl&>(c)); }, ui::ControlEventValueChanged);
    addSubview(facePageControl_);
    addSubview(faceView_);

    deleteButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    deleteButton_->setTitleForState(kDeleteTitle, ui::ControlStateNormal);
    // The picture says it; the words stay for whoever cannot see it.
    deleteButton_->setTitleColorForState(ui::Color::clear(), ui::ControlStateNormal);
    deleteButton_->setImageForState(ui::Image::named(kDeleteImage), ui::ControlStateNormal);
    deleteButton_->setImageForState(ui::Image::named(kDeleteSelectedImage), ui::ControlStateSelected);
    deleteButton_->addTarget(
        this, [this](ui::Control&) { backFace(); }, ui::ControlEventTouchUpInside);
    // The key begins at 182, 8 points above the bottom of faceView_; being added after it, the key
    // lies on top there.
    deleteButton_->setFrame({272, 182, 38, 28});
    addSubview(deleteButton_);
}

void FaceBoard::faceButton(FaceButton& button) {
    // Buttons count from 1 and pictures from 0, so button 1 looks up "f000".
    const std::string code = faceMap_[FaceCodes::pictureName(button.buttonIndex() - 1)].textOr();
    // Only the emoticon added becomes its name: the text typed before it stays as typed.
    if (auto field = inputTextField()) field->setText(field->text() + FaceCodes::namesForCodes(code));
    // A text view takes the bare code, unlike the field, which takes the name. When both inputs
    // are set, both change.
    if (auto view = inputTextView()) {
        const std::string text = view->text() + code;
        // What the student typed shows only by its length.
        fnd::Log::line("face code " + fnd::shownInLog(code));
        fnd::Log::line("text " + fnd::charactersMark(view->text()));
        fnd::Log::line("new text " + fnd::charactersMark(text));
        view->setText(text);
        if (auto d = delegate()) d->textViewDidChange(*view);
    }
}

std::string FaceBoard::textAfterDelete(const std::string& text) {
    // Works on decoded characters, so a multi-byte character such as a Chinese one is removed
    // whole.
    std::u32string t = ui::decodeUtf8(text);
    if (t.empty()) return text;
    if (t.size() < 4 || t[t.size() - 4] != U'f') t.pop_back();
    else t.erase(t.rfind(U'f'));
    return ui::encodeUtf8(t);
}

void FaceBoard::backFace() {
    auto view = inputTextView();
    auto field = inputTextField();
    // The view's text is preferred when both inputs are set, and both then receive the same
    // shortened text. With no input or an empty text nothing changes and the delegate is not
    // called.
    const std::string text = view ? view->text() : field ? field->text() : std::string();
    if (text.empty()) return;
    const std::string shortened = textAfterDelete(text);
    if (field) field->setText(shortened);
    if (view) {
        view->setText(shortened);
        if (auto d = delegate()) d->textViewDidChange(*view);
    }
}

void FaceBoard::scrollViewDidEndDecelerating(ui::ScrollView& sv) {
    // The division is cut to a whole page: offset 0 is page 0 and offset 320 is page 1.
    facePageControl_->setCurrentPage(static_cast<int>(sv.contentOffset().x / kPageWidth));
}

void FaceBoard::pageChange(ui::PageControl& sender) {
    faceView_->setContentOffsetAnimated({sender.currentPage() * kPageWidth, 0}, true);
    // Going through GrayPageControl's own setter redraws the picture dots for the new page.
    facePageControl_->setCurrentPage(sender.currentPage());
}
