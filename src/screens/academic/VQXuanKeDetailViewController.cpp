/*
 * Drives one registration list whose behaviour comes from a table row in kKinds, looked up by
 * xkTypes_: which list is fetched, which cell shows it and what a tap does. Pages are asked for
 * through the pager, come back through reloadData and are drawn by fillCell. A tap leads through a
 * confirmation or the phone dialog to act, whose successful answer raises an alert; closing that
 * alert starts the list again from page 1. The kind has to be set before viewDidLoad, because the
 * phone dialog is built there and only for the grade-exam kinds. acting_ keeps a second action
 * from starting while one waits.
 */
#include "screens/academic/VQXuanKeDetailViewController.h"

#include "app/ProgressOverlay.h"
#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/RegistrationCalls.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/VQXuankeDetailCell.h"

using academic::fill;

namespace {

// Chooses both the cell class made for a row and the fields fillCell writes into it; the six kinds
// share these three cards in pairs.
enum class Card { Selection, Restudy, GradeExam };
// ArrearsThenConfirm is Confirm with a check in front. PhoneDialog needs the views from
// initWithAlertView, so it may only be given to a kind whose card is GradeExam.
enum class RowTap { Confirm, ArrearsThenConfirm, PhoneDialog };

}  // namespace

// What each kind lists, how it shows a row and what a tap on a row does.
struct VQXuanKeDetailViewController::Kind {
    // The key compared with the screen's xkTypes_; it has to be unique, since the first match
    // wins.
    std::int64_t xkTypes;
    RegistrationList::Kind list;
    const char* category;  // nullptr: the screen's xklbTypes
    Card card;
    double rowHeight;
    RowTap tap;
    // Title of the confirmation alert; empty where the tap opens the phone dialog, because confirm
    // is not reached from there.
    const char* confirmation;
};

namespace {

using List = RegistrationList::Kind;
using Detail = VQXuanKeDetailViewController;
// The first entry doubles as the fallback for an unknown kind, so its position matters. The open
// re-study and grade-exam lists are 110 high against 90 for the registrations made, which makes
// room for the extra line with the registration time.
const Detail::Kind kKinds[] = {
    {Detail::kSelectedCourses, List::SelectedCourses, nullptr, Card::Selection, 188, RowTap::Confirm, "确认退选?"},
    {Detail::kStageCourses, List::StageCourses, nullptr, Card::Selection, 212, RowTap::ArrearsThenConfirm, "确认提交?"},
    {Detail::kRestudyRegistrations, List::RestudyRegistrations, "1", Card::Restudy, 90, RowTap::Confirm,
     "确认退选报名?"},
    {Detail::kOpenRestudy, List::OpenRestudyCourses, "1", Card::Restudy, 110, RowTap::Confirm, "确认提交报名?"},
    {Detail::kGradeExamRegistrations, List::GradeExamRegistrations, "1", Card::GradeExam, 90, RowTap::Confirm,
     "确认退选考级报名?"},
    {Detail::kOpenGradeExams, List::OpenGradeExams, "1", Card::GradeExam, 110, RowTap::PhoneDialog, ""},
};

// Each pattern is anchored at both ends and adds up to eleven digits: the first is 1, two digits
// of prefix and eight more; the second is 1, three digits and seven more. Spaces or a country code
// in front therefore fail.
const char* const kMobilePatterns[] = {
    R"(^1(3[0-9]|4[57]|5[0-9]|7[0-9]|8[0-9])\d{8}$)",
    R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
    R"(^1(3[0-2]|5[256]|8[56])\d{8}$)",
    R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
};

// A null name clears the picture, which a reused cell would otherwise keep from its earlier row.
void setIcon(const std::shared_ptr<ui::ImageView>& icon, const char* name) {
    if (icon) icon->setImage(name ? ui::Image::named(name) : nullptr);
}
// Tolerates a null label, so a card without that line can go through the same filling code.
void setText(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (label) label->setText(text);
}

// The tag is the only handle on the label afterwards: refreshHeaderView finds the three labels by
// 111, 112 and 113.
std::shared_ptr<ui::Label> headerLabel(long tag, ui::Rect frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTag(tag);
    label->setFont(ui::Font::systemFont(13));
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

// The handlers call kind() when they run, not when they are set, so the kind may still be chosen
// after construction. They capture this and so must not outlive the screen.
VQXuanKeDetailViewController::VQXuanKeDetailViewController() {
    setMake([this](ui::TableView&, const std::string& identifier) -> ui::TableViewCellPtr {
        switch (kind().card) {
        case Card::Selection: return std::make_shared<VQXuankeDetailCell>(ui::TableViewCellStyle::Default, identifier);
        case Card::Restudy: return std::make_shared<VQBaoMingDetailCell>(ui::TableViewCellStyle::Default, identifier);
        case Card::GradeExam: return std::make_shared<VQKaoJiDetailCell>(ui::TableViewCellStyle::Default, identifier);
        }
        return nullptr;
    });
    // Runs fillCell on new and reused cells alike, which is why fillCell also has to blank what a
    // row does not use.
    setConfigure([this](ui::TableViewCell& cell, const RegistrationRow& row, int) {
        cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        cell.setBackgroundColor(pelxThemeBackgroundColor());
        fillCell(cell, row);
    });
    setRowHeight([this](const RegistrationRow&, int) { return kind().rowHeight; });
    setTap([this](const RegistrationRow& row, int position) { tapRow(row, position); });
}

// Both dialog views are null unless initWithAlertView ran, hence the tests.
VQXuanKeDetailViewController::~VQXuanKeDetailViewController() {
    // The phone dialog lives in the key window, not in the screen.
    if (xkBgAlertView_) xkBgAlertView_->removeFromSuperview();
    if (xkAlertView_) xkAlertView_->removeFromSuperview();
}

const VQXuanKeDetailViewController::Kind& VQXuanKeDetailViewController::kind() const {
    for (const auto& k : kKinds)
        if (k.xkTypes == xkTypes_) return k;
    // An unknown kind is shown like the selected courses. Code that compares xkTypes_ directly
    // still sees the unknown value, and act then takes its default branch.
    return kKinds[0];
}

void VQXuanKeDetailViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    table_ = screenkit::addList(*this, this, this);
    table_->setTableFooterView(std::make_shared<ui::View>());

    // The stage header is only built here; refreshHeaderView attaches it once a stage list has
    // rows to fill it from.
    const double w = view()->bounds().width(), h = kHeaderHeight;
    tbHeaderView_ = std::make_shared<ui::View>(ui::Rect{0, 0, w, h});
    tbHeaderView_->setBackgroundColor(ui::Color::clear());
    auto background = std::make_shared<ui::ImageView>(ui::Image::named("vqxkxzbg.png"));
    background->setFrame({8, 0, w - 16, h});
    tbHeaderView_->addSubview(background);
    auto stage = std::make_shared<ui::ImageView>(ui::Image::named("vqxkxz.png"));
    stage->setFrame({8, 0, h / 2, h / 2});
    tbHeaderView_->addSubview(stage);
    // The background's width less the picture and a margin of 5. With w = 320 this is 304 - 42.5 -
    // 5 = 256.5, so a label starting at 50.5 ends at 307, 5 short of the background's edge at 312.
    const double labelWidth = (w - 16) - h / 2 - 5;
    tbHeaderView_->addSubview(headerLabel(111, {h / 2 + 8, 5, labelWidth, 20}));
    tbHeaderView_->addSubview(headerLabel(112, {h / 2 + 8, 25, labelWidth, 20}));
    // Zero lines means no limit, so a long period wraps within the 35 points, ending at 80 of the
    // header's 85.
    auto time = headerLabel(113, {h / 2 + 8, 45, labelWidth, 35});
    time->setNumberOfLines(0);
    tbHeaderView_->addSubview(time);

    // Needs table_ for its width, so it comes after the list has been added.
    footer_.make(*this, table_->bounds().width(), [](VQXuanKeDetailViewController& s) { s.loadMoreData(); });
    pager_.make(*this, [](VQXuanKeDetailViewController& s, screenkit::PageAsk ask,
                          const Reply<Page<RegistrationRow>>& page) { s.reloadData(ask, page); });

    items().clear();
    // Both grade-exam kinds get the dialog, though only the open list shows it. tapRow uses
    // xkAlertView_ without a null test and relies on this.
    if (kind().card == Card::GradeExam) initWithAlertView();
}

// Loads on every appearance, so coming back from another screen also starts again at page 1.
void VQXuanKeDetailViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    refreshData();
}

// The return type is deduced from the body, so this definition has to stand above refreshData and
// loadMoreData, which call it.
auto VQXuanKeDetailViewController::fetcher() const {
    const Kind& k = kind();
    // Captures the category as its own string and nothing of the screen itself, because the call
    // runs off the main thread and must not read members that may change meanwhile.
    return [facade = serviceHelper, list = &RegistrationList::of(k.list),
            category = std::string(k.category ? k.category : xklbTypes_)](int page) {
        // The conversion to std::string makes this compare the text; two plain character pointers
        // would be compared by address.
        return std::string(list->operation) == "Kxkc"
                   ? facade->registration().KxkcOftypeXklbPagenowPagesize(list->type, category, page, kPageSize)
                   : facade->registration().YxkcOftypeXklbPagenowPagesize(list->type, category, page, kPageSize);
    };
}

void VQXuanKeDetailViewController::refreshData() {
    showOverlay();
    pager_.refresh(fetcher());
}

void VQXuanKeDetailViewController::loadMoreData() {
    // The overlay goes up only if a request really started; otherwise no answer would come to take
    // it down.
    if (pager_.next(fetcher())) showOverlay();
}

// The list's overlay stays while its page comes: it locks the screen as the wait did.
void VQXuanKeDetailViewController::showOverlay() {
    // An overlay already up is left in place, so overlapping requests do not stack a second one.
    if (!ui::ProgressHUD::HUDForView(view()))
        ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*this, kLoading, true);
}

// Runs for first and further pages alike. A first page of 20 rows replaces the list, and a
// following one of 7 brings it to 27. On a failure the rows stay, and the table is redrawn in
// either case.
void VQXuanKeDetailViewController::reloadData(screenkit::PageAsk ask, const Reply<Page<RegistrationRow>>& page) {
    // While the pager still waits for another answer the overlay stays up; the last answer removes
    // it.
    if (!pager_.busy()) ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
    // Tested before the general handling so that an answer without its result header gets the
    // plain request-failed text.
    if (page.refusedWith(kNoResultHeader)) {
        screenkit::showAlert("提示", kRequestFailed);
    } else if (screenkit::tell(page, {"提示", "", kNoServer, kRequestFailed})) {
        // A first page takes the place of the rows; a failed one leaves them.
        if (ask == screenkit::PageAsk::First) items().clear();
        // A page without rows keeps its number (the pager's rule): it is asked for again.
        if (page->rows.empty()) screenkit::showAlert("提示", screenkit::schoolTextOr(page->note, kRequestFailed));
        items().insert(items().end(), page->rows.begin(), page->rows.end());
    }
    // The footer button appears only once there is a row to load more after.
    if (!items().empty()) {
        refreshHeaderView();
        table_->setTableFooterView(footer_.button());
    }
    table_->reloadData();
}

// The stage's term, name and time are repeated in the rows, and the first row supplies them; an
// empty list therefore has nothing to show and leaves the header alone.
void VQXuanKeDetailViewController::refreshHeaderView() {
    if (xkTypes_ != kStageCourses || items().empty()) return;
    table_->setTableHeaderView(tbHeaderView_);
    const RegistrationRow& first = items().front();
    if (auto l = std::dynamic_pointer_cast<ui::Label>(tbHeaderView_->viewWithTag(111)))
        l->setText(fill("学年学期:%@", {first.xnxq}));
    if (auto l = std::dynamic_pointer_cast<ui::Label>(tbHeaderView_->viewWithTag(112)))
        l->setText(fill("选课阶段:%@", {first.xkjd}));
    if (auto l = std::dynamic_pointer_cast<ui::Label>(tbHeaderView_->viewWithTag(113)))
        l->setText(fill("选课时间:%@", {first.sj}));
}

void VQXuanKeDetailViewController::fillCell(ui::TableViewCell& tableCell, const RegistrationRow& row) const {
    // The three cell classes are reached through their common base, so one function can fill any
    // of the cards.
    auto* cell = dynamic_cast<VQCourseCardCell*>(&tableCell);
    if (!cell) return;
    cell->titleLabel()->setText(row.kcmc);
    // True for the two lists one can still register in; it decides below whether the registration
    // time is shown.
    const bool open = xkTypes_ == kOpenRestudy || xkTypes_ == kOpenGradeExams;
    switch (kind().card) {
    case Card::Selection:
        setIcon(cell->iconsImageView(1), "xueqi.png");
        setText(cell->contentLabel1(), fill("学时:%@", {row.zxs}));
        setText(cell->contentLabel1_1(), fill("学分:%@", {row.xf}));
        setIcon(cell->iconsImageView(2), "xkjiaoshi.png");
        setText(cell->contentLabel2(), fill("教师:%@", {row.jsxm}));
        setText(cell->contentLabel2_1(), fill("地点:%@", {row.skdd}));
        setIcon(cell->iconsImageView(3), "xkshijian.png");
        setText(cell->contentLabel3(), fill("时间:%@", {row.sj}));
        setIcon(cell->iconsImageView(4), "xkxianxuan.png");
        setText(cell->contentLabel4(), fill("限选人数:%@", {row.xxrsText}));
        setText(cell->contentLabel4_1(), fill("已选人数:%@", {row.xzrsText}));
        setIcon(cell->iconsImageView(5), "xkkecheng.png");
        if (xkTypes_ == kStageCourses) {
            setText(cell->contentLabel5(), fill("类型:%@", {row.kcsx}));
            setIcon(cell->iconsImageView(6), "xueqi.png");
            setText(cell->contentLabel6(), fill("是否欠费控制:%@", {row.jfkz == 1 ? "是" : "否"}));
        } else {
            setText(cell->contentLabel5(), fill("是否可退选:%@", {row.mayDrop() ? "可退" : "不可退"}));
            setIcon(cell->iconsImageView(6), nullptr);
            setText(cell->contentLabel6(), "");
        }
        break;
    case Card::Restudy:
        setIcon(cell->iconsImageView(1), "xueqi.png");
        setText(cell->contentLabel1(), fill("学年学期:%@", {row.xnxq}));
        setText(cell->contentLabel1_1(), fill("性质:%@", {row.xklb}));
        setIcon(cell->iconsImageView(2), "xkxianxuan.png");
        setText(cell->contentLabel2(), fill("学时:%@", {row.zxs}));
        setText(cell->contentLabel2_1(), fill("学分:%@", {row.xf}));
        setIcon(cell->iconsImageView(3), "xkxingzhi.png");
        break;
    case Card::GradeExam:
        setIcon(cell->iconsImageView(1), "xkkecheng.png");
        setText(cell->contentLabel1(), fill("考级课程名称:%@", {row.skdjmc}));
        setIcon(cell->iconsImageView(2), "xkshijian.png");
        setText(cell->contentLabel2(), fill("考试时间:%@", {row.sj}));
        setIcon(cell->iconsImageView(3), "xkjine.png");
        setText(cell->contentLabel3(), fill("报名金额:%@", {row.cxfy}));
        break;
    }
    if (kind().card != Card::Selection) {
        // The fourth line would reach below the shorter card of the lists of registrations made.
        cell->iconsImageView(4)->setHidden(!open);
        // Set in both directions for each row, as hiding alone would leave a reused cell without
        // its line.
        cell->contentLabel4_1()->setHidden(!open);
        setIcon(cell->iconsImageView(4), open ? "xueqi.png" : nullptr);
        setText(cell->contentLabel4_1(), open ? fill("报名时间:%@", {row.bmsj}) : "");
    }
}

void VQXuanKeDetailViewController::tapRow(const RegistrationRow& row, int position) {
    // While a choice or registration waits for the school, a row opens nothing that could
    // send it again.
    if (acting_) return;
    switch (kind().tap) {
    case RowTap::ArrearsThenConfirm:
        // Arrears stop the choice before any confirmation opens, so no request is sent; otherwise
        // the case falls through to the ordinary confirmation.
        if (row.blockedByArrears()) {
            screenkit::showAlert(kArrearsTitle, kArrearsMessage);
            return;
        }
        [[fallthrough]];
    case RowTap::Confirm: confirm(row, position); return;
    case RowTap::PhoneDialog:
        // A copy, so a reload while the dialog is open cannot change which exam is submitted.
        phoneRow_ = row;
        xkAlertView_->setTag(position + 1);
        if (auto label = std::dynamic_pointer_cast<ui::Label>(xkAlertView_->viewWithTag(kPhoneLabelTag)))
            label->setText(row.kcmc);
        showPhoneDialog(true);
        return;
    }
}

// Nothing is sent here. The alert and a copy of the row are remembered, and
// alertViewClickedButtonAtIndex acts on them once the answer is given.
void VQXuanKeDetailViewController::confirm(const RegistrationRow& row, int position) {
    auto alert = std::make_shared<ui::AlertView>(kind().confirmation, screenkit::schoolText(row.kcmc), this, kNo,
                                                 std::vector<std::string>{kYes});
    alert->setTag(position + 1);
    // Held weakly: it serves to recognise the alert in the callback, not to keep it alive.
    confirmAlert_ = alert;
    confirmRow_ = row;
    alert->show();
}

// Serves two alerts: the confirmation, recognised by identity, and the success message, recognised
// by its tag.
void VQXuanKeDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    if (&alert == confirmAlert_.lock().get()) {
        // The row the alert was opened for, whatever the list holds now.
        const auto row = std::exchange(confirmRow_, std::nullopt);
        confirmAlert_.reset();
        // Index 1 is the yes button; the no button, passed as the cancel button, only drops the
        // remembered row.
        if (buttonIndex == 1 && row) act(*row, std::nullopt);
        return;
    }
    // The success alert has just the one OK button, so closing it leads to the reload.
    if (alert.tag() == kSuccessAlertTag && buttonIndex != 1) {
        reloadTimer_ = screenkit::afterDelay(*this, kReloadDelay,
                                             [](VQXuanKeDetailViewController& s) { s.refreshData(); });
    }
}

// Sends the request for the row and hands the answer to refreshNewData. Only the open grade exams
// use phone; confirmations pass nullopt.
void VQXuanKeDetailViewController::act(const RegistrationRow& row, const std::optional<std::string>& phone) {
    // One action at a time: the call below waits in a nested run loop, where taps go on.
    if (acting_) return;
    // The nested run loop may let the screen be closed during the call; this hold keeps the
    // members used afterwards valid.
    const auto keepAlive = screenkit::keepAlive(*this);
    acting_ = true;
    const RegistrationList& list = RegistrationList::of(kind().list);
    // A lambda called on the spot, so that the switch can initialise a constant with exactly one
    // answer.
    const auto message = [&]() -> Reply<std::string> {
        switch (xkTypes_) {
        case kStageCourses:
            return serviceHelper->registration().Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(
                academic::shown(row.xsid), xklbTypes_, academic::shown(row.id), row.xzrs, row.xxrs, row.clfs);
        case kOpenRestudy: return serviceHelper->registration().Cxbm_tjxqOfIdBmzt(academic::shown(row.id), "1");
        case kOpenGradeExams:
            return serviceHelper->registration().kjbm_tjxqOfsjidXsidKslxPxlxLxdh(row.id, row.xsid, kExamType, kExamType,
                                                                                 phone);
        // Withdrawal for the three lists of things already chosen or registered (kinds 0, 3 and
        // 6). The list's actionType tells the service which of them is meant, and a null one is
        // sent as an empty string.
        default:
            return serviceHelper->registration().Xk_kctxOfkcidTypeSfkt(
                academic::shown(row.kcid), list.actionType ? list.actionType : "", row.sfktValue());
        }
    }();
    // Cleared before the answer is shown, so rows respond again whether the action succeeded or
    // failed.
    acting_ = false;
    refreshNewData(message);
}

void VQXuanKeDetailViewController::refreshNewData(const Reply<std::string>& message) {
    // An answer without its header says nothing.
    if (message.refusedWith(kNoResultHeader) || !screenkit::tell(message, {"提示", "", kSubmitFailed})) return;
    auto alert = std::make_shared<ui::AlertView>("提示", screenkit::schoolText(*message), this, kOk);
    // The tag is what makes closing this alert reload the list; a failed action gets no such alert
    // and leaves the rows as they are.
    alert->setTag(kSuccessAlertTag);
    alert->show();
}

// One matching pattern is enough. 13812345678 passes the first: 1, then 38, then the eight digits
// 12345678.
bool VQXuanKeDetailViewController::isMobileNumber(const std::string& text) {
    for (const char* pattern : kMobilePatterns)
        if (fnd::regexMatches(pattern, text)) return true;
    return false;
}

// ---- the phone dialog of grade-exam registration

void VQXuanKeDetailViewController::initWithAlertView() {
    // May be null; the dialog is then built but attached to nothing, and showPhoneDialog finds no
    // superview to raise it in.
    auto window = ui::Application::sharedApplication().keyWindow();
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    xkBgAlertView_ = std::make_shared<ui::View>(screen);
    xkBgAlertView_->setBackgroundColor(ui::Color::black());
    xkBgAlertView_->setAlpha(0.4);
    const double w = view()->bounds().width() - 60, h = 110;
    // The top edge is worked out with 180, not with the height of 110, so the dialog sits above
    // the middle: on a screen 568 high it spans 194 to 304, while the middle is at 284.
    xkAlertView_ = std::make_shared<ui::View>(ui::Rect{30, (screen.height() - 180) / 2, w, h});
    xkAlertView_->setBackgroundColor(ui::Color::white());

    auto line = std::make_shared<ui::ImageView>(ui::Image::named("xkbackground_topline.png"));
    line->setFrame({0, 0, w, 1});
    xkAlertView_->addSubview(line);
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 1, w, 24});
    title->setText(kPhoneTitle);
    title->setTextColor(pelxThemeGreenColor());
    title->setFont(ui::Font::systemFont(15));
    title->setTextAlignment(ui::TextAlignment::Center);
    xkAlertView_->addSubview(title);
    // The dots are 5 high, so their centres lie at 35 and 65, level with the middles of the course
    // label (25 to 45) and the phone field (55 to 75).
    for (double y : {32.5, 62.5}) {
        auto dot = std::make_shared<ui::ImageView>(ui::Image::named("xkxzdian.png"));
        dot->setFrame({10, y, 5, 5});
        xkAlertView_->addSubview(dot);
    }
    auto course = std::make_shared<ui::Label>(ui::Rect{20, 25, w - 40, 20});
    course->setTag(kPhoneLabelTag);
    course->setFont(ui::Font::systemFont(12));
    xkAlertView_->addSubview(course);
    phoneField_ = std::make_shared<ui::TextField>(ui::Rect{20, 55, w - 40, 20});
    phoneField_->setTag(kPhoneFieldTag);
    phoneField_->setFont(ui::Font::systemFont(12));
    phoneField_->setPlaceholder(kPhonePlaceholder);
    phoneField_->setKeyboardType(ui::KeyboardType::NumberPad);
    phoneField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    phoneField_->setDelegate(this);
    xkAlertView_->addSubview(phoneField_);
    const double buttonWidth = (w - 4) / 2;
    // Both buttons share one handler, and alertDismiss tells them apart by tag alone.
    for (const auto& [label, tag, x] :
         {std::tuple{kCancel, kPhoneCancelTag, 2.0}, std::tuple{kSubmit, kPhoneSubmitTag, (w - 2) / 2}}) {
        auto button = std::make_shared<ui::Button>(ui::Rect{x, h - 27, buttonWidth, 25});
        button->setTag(tag);
        button->setTitleForState(std::string(label), ui::ControlStateNormal);
        button->setTitleColorForState(pelxThemeGreenColor(), ui::ControlStateNormal);
        button->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateHighlighted);
        button->titleLabel()->setFont(ui::Font::systemFont(15));
        button->setBackgroundImageForState(ui::Image::named("xksousuo-bg.png"), ui::ControlStateNormal);
        button->setBackgroundImageForState(ui::Image::named("xksousuo-bg.png"), ui::ControlStateHighlighted);
        button->addTarget(
            this, [this](ui::Control& c) { alertDismiss(static_cast<ui::Button&>(c)); }, ui::ControlEventTouchUpInside);
        xkAlertView_->addSubview(button);
    }
    // Hidden before being added to the window, so opening the screen does not flash the dialog.
    showPhoneDialog(false);
    if (window) {
        window->addSubview(xkBgAlertView_);
        window->addSubview(xkAlertView_);
    }
}

void VQXuanKeDetailViewController::showPhoneDialog(bool shown) {
    // The kinds without a grade-exam card have no dialog, and the call does nothing for them.
    if (!xkAlertView_) return;
    xkBgAlertView_->setHidden(!shown);
    xkAlertView_->setHidden(!shown);
    if (shown) {
        // Above whatever the window shows now.
        if (auto window = xkAlertView_->superview()) {
            window->bringSubviewToFront(xkBgAlertView_);
            window->bringSubviewToFront(xkAlertView_);
        }
    }
}

// Any button but submit counts as cancel. A submit first checks the number, then closes the
// dialog, and only then sends.
void VQXuanKeDetailViewController::alertDismiss(ui::Button& button) {
    if (button.tag() != kPhoneSubmitTag) {
        phoneField_->endEditing(true);
        showPhoneDialog(false);
        return;
    }
    // A bad number leaves the dialog open and phoneRow_ in place, so the user can correct the text
    // and submit again.
    if (!isMobileNumber(phoneField_->text())) {
        screenkit::showAlert("提示", kBadPhone);
        return;
    }
    phoneField_->resignFirstResponder();
    phoneNumberStr_ = phoneField_->text();
    showPhoneDialog(false);
    // Taking the row out of phoneRow_ lets one opening of the dialog send at most one request. The
    // dialog is already hidden by now, because act waits in a nested run loop where it would stay
    // tappable.
    if (const auto row = std::exchange(phoneRow_, std::nullopt)) act(*row, phoneNumberStr_);
}

// Keeps the text typed so far without checking it; the check happens on submit.
bool VQXuanKeDetailViewController::textFieldShouldEndEditing(ui::TextField& field) {
    phoneNumberStr_ = field.text();
    return true;
}

// The return key only ends the editing; registering still takes the submit button.
bool VQXuanKeDetailViewController::textFieldShouldReturn(ui::TextField& field) {
    field.endEditing(true);
    return true;
}
