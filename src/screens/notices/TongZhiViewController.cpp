#include "screens/notices/TongZhiViewController.h"

namespace {

// The storyboard's frames of the source and time labels and the text label's origin.
constexpr ui::Rect kSourceFrame{95, 64, 206, 20};
constexpr ui::Rect kTimeFrame{95, 88, 200, 51};
constexpr double kNoticeTextTop = 152;

}  // namespace

void TongZhiViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    showTitle();
    sourceLabel_ = valueLabel(kSourceFrame);
    sourceLabel_->setText(notify_.source.value_or(""));
    caption("来源：", kSourceFrame.minY());
    // Both times: 200 wide, the text's height plus 31, about the storyboard label's centre.
    const double timeHeight = showTime(kTimeFrame, 200, 200, 31, true);
    caption("时间：", timeLabel_->center().y - timeHeight / 2 - 1);
    contentLabel_ = textLabelAt({kValueX, kNoticeTextTop}, 15);
    caption("内容：", kNoticeTextTop);
    addReceiptButton();
}
