/*
 * Shows the entry menu for course selection or for one of the registration kinds, and opens the
 * detail list behind each row. types_ decides everything and has to be set before the view loads.
 * Registrations have two fixed rows, filled in by viewDidLoad; course selection gets its rows from
 * a background request started in viewWillAppear. openRow then turns a row into the detail
 * screen's kind, and for course selection also its category.
 */
#include "screens/academic/VQXuanKeBaoMingViewController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/RegistrationCalls.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/VQXuanKeDetailViewController.h"

namespace {

// Icons go by row position and not by stage: row 0, the chosen courses, takes the first and the
// first stage takes the second. Registrations use the first two.
const char* const kStageIcons[] = {"vqxuanke11.png", "vqxuanke8.png", "vqxuanke3.png",  "vqxuanke2.png",
                                   "vqxuanke7.png",  "vqxuanke6.png", "vqxuanke10.png", "vqxuanke9.png"};

// The two rows of a registration kind, and the detail kind each opens.
struct RegistrationRows {
    std::int64_t types;
    const char* registered;
    const char* open;
    std::int64_t registeredKind, openKind;
};
// The text pairs and the kind pairs share one order: the registered row is row 0 and the open row
// is row 1. viewDidLoad fills the rows that way and openRow picks the kind by it.
const RegistrationRows kRegistrations[] = {
    {VQXuanKeBaoMingViewController::kRestudy, "已报重修", "可报重修", 3, 5},
    {VQXuanKeBaoMingViewController::kGradeExam, "已报考级", "可报考级", 6, 8},
};

// Null means the type is no registration kind, and callers use that to choose their branch. The
// result points into the constant table above, so it stays valid.
const RegistrationRows* registrationOf(std::int64_t types) {
    for (const auto& r : kRegistrations)
        if (r.types == types) return &r;
    return nullptr;
}

}  // namespace

VQXuanKeBaoMingViewController::VQXuanKeBaoMingViewController() {
    setReuseIdentifier("Cell");
    setCellStyle(ui::TableViewCellStyle::Subtitle);
    setRowHeight(kRowHeight);
    setConfigure([this](ui::TableViewCell& cell, const Entry& entry, int i) {
        cell.setBackgroundColor(pelxThemeBackgroundColor());
        cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        cell.detailTextLabel()->setNumberOfLines(0);
        // Rows beyond the icons named go without one.
        const auto icon = static_cast<std::size_t>(i);
        cell.imageView()->setImage(icon < typesIconArray_.size() ? ui::Image::named(typesIconArray_[icon]) : nullptr);
        cell.textLabel()->setText(entry.text);
    });
    // The row deselects itself when it opens its list.
    setTap([this](Entry&, int i) { openRow(static_cast<std::size_t>(i)); }, false);
}

void VQXuanKeBaoMingViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    typesTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, screenkit::screenWidth(), screenkit::listHeight()});
    typesTableView_->setDataSource(this);
    typesTableView_->setDelegate(this);
    typesTableView_->setTableFooterView(std::make_shared<ui::View>());
    typesTableView_->setBackgroundColor(pelxThemeBackgroundColor());
    view()->addSubview(typesTableView_);

    if (const RegistrationRows* r = registrationOf(types_)) {
        // Neither row carries a stage; openRow tells them apart by position alone.
        setItems({{r->registered, std::nullopt}, {r->open, std::nullopt}});
        typesIconArray_ = {kStageIcons[0], kStageIcons[1]};
    } else if (types_ == kCourseSelection) {
        auto credits = std::make_shared<ui::BarButtonItem>(kCreditButton, ui::BarButtonItemStyle::Plain, this,
                                                           [this](ui::BarButtonItem&) { alertShow(); });
        ui::TextAttributes attributes;
        attributes.font = ui::Font::boldSystemFont(15);
        credits->setTitleTextAttributes(attributes);
        navigationItem()->setRightBarButtonItem(credits);
        // Only the icons are set at this point; the rows they belong to arrive later, through
        // viewWillAppear.
        typesIconArray_.assign(std::begin(kStageIcons), std::end(kStageIcons));
    }
    showRows();
}

void VQXuanKeBaoMingViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // The stages come once; a later appearance asks again only while none came.
    if (types_ != kCourseSelection || !items().empty() || loading_) return;
    // Stops a second request when the screen is left and shown again while the first is still
    // running, since the list is empty until the answer comes.
    loading_ = true;
    // The background call holds its own copy of the facade and does not capture the controller,
    // which is handed to the callback as self.
    auto facade = serviceHelper;
    screenkit::loadInBackground(
        *this, [facade] { return facade->registration().Xk_xfyq(); },
        [](VQXuanKeBaoMingViewController& self, Reply<SelectionOverview> overview) {
            // Cleared before the early return below; otherwise a request without an answer would
            // block every later one.
            self.loading_ = false;
            // Any text the school answered, even one that is no document, lists the chosen
            // courses; without an answer the stages are asked for again on the next
            // appearance.
            if (overview.noAnswer() && *overview.noAnswer() != NoAnswer::NotADocument) return;
            // Goes in first, so two stages A and B give the rows chosen courses, A, B. From here
            // on the list is not empty, and later appearances do not ask again, even if no stage
            // came.
            self.items().push_back({kChosenCourses, std::nullopt});
            self.addStages(overview);
        },
        screenkit::Indicator::Shown);
}

void VQXuanKeBaoMingViewController::reloadDatas(const Reply<SelectionOverview>& overview) { addStages(overview); }

// Appends the stages to the rows already there and clears nothing, so a second call with the same
// overview lists them twice. Without an overview it still redraws, which brings up the chosen
// courses row.
void VQXuanKeBaoMingViewController::addStages(const Reply<SelectionOverview>& overview) {
    if (overview)
        for (const auto& stage : overview->stages) items().push_back({stage.xkjdmc, stage});
    showRows();
}

// Only reads the credit requirement out of the reply; rows and table stay as they are. Nothing
// comes back both for a failed reply and for an overview that lacks the requirement.
std::optional<CreditRequirement> VQXuanKeBaoMingViewController::reloadData(const Reply<SelectionOverview>& overview) {
    return overview ? overview->credits : std::nullopt;
}

// Asks the school afresh on each press instead of using the overview the list was built from, so
// the figures are current.
void VQXuanKeBaoMingViewController::alertShow() {
    // Holds the controller until the method ends, because its members are still used after the
    // wait under the overlay, during which the screen could be closed.
    const auto keepAlive = screenkit::keepAlive(*this);
    const auto overview = screenkit::underOverlay(*this, kWaitLabel,
                                                  [&] { return serviceHelper->registration().Xk_xfyq(); });
    const auto credits = reloadData(overview);
    if (!credits) {
        // Whatever failed, and an answer without the requirement, say the same.
        screenkit::showAlert("提示", kCreditFailed);
        return;
    }
    // The four values fill the marks of kCreditFormat from left to right, so their order and the
    // format must change together.
    screenkit::showAlert(
        kCreditTitle, academic::fill(kCreditFormat, {credits->yxgxxf, credits->gxxf, credits->yxzxxf, credits->zxxf}),
        kCreditButtonTitle);
}

void VQXuanKeBaoMingViewController::showRows() {
    // The table exists only from viewDidLoad on. Stages handed over earlier are kept in the list
    // and drawn by the showRows call there.
    if (typesTableView_) typesTableView_->reloadData();
}

void VQXuanKeBaoMingViewController::openRow(std::size_t row) {
    if (auto selected = typesTableView_->indexPathForSelectedRow())
        typesTableView_->deselectRowAtIndexPath(*selected, true);
    // The row number comes from outside, so one past the end is ignored before it is used as an
    // index.
    if (row >= items().size()) return;
    auto detail = std::make_shared<VQXuanKeDetailViewController>();
    const Entry entry = items()[row];
    if (types_ == kCourseSelection) {
        // An entry without a stage is the chosen courses row and gets the fixed category; a stage
        // row passes its own id, which tells the detail screen which stage to list.
        detail->setXkTypes(entry.stage ? VQXuanKeDetailViewController::kStageCourses
                                       : VQXuanKeDetailViewController::kSelectedCourses);
        detail->setXklbTypes(entry.stage ? academic::shown(entry.stage->xkjdid) : kChosenCategory);
    } else if (const RegistrationRows* r = registrationOf(types_)) {
        // For a restudy registration row 0 opens kind 3 and row 1 kind 5; for a grade exam they
        // are 6 and 8.
        detail->setXkTypes(row == 0 ? r->registeredKind : r->openKind);
    } else {
        return;
    }
    screenkit::push(*this, detail, entry.text);
}

// ---- the entry's own row cell

VQXuankeBaomingCell::VQXuankeBaomingCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    background_ = std::make_shared<ui::View>();
    background_->setBackgroundColor(ui::Color::white());
    headerImageView_ = std::make_shared<ui::ImageView>();
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setFont(ui::Font::systemFont(17));
    titleLabel_->setTextColor(pelxTextCenterColor());
    arrow_ = std::make_shared<ui::ImageView>(ui::Image::named("xkarrow.png"));
    line_ = std::make_shared<ui::ImageView>(ui::Image::named("xkbackground_topline.png"));
    // Subviews are drawn in the order they are added, so the white background has to come first or
    // it would cover the rest.
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{background_, headerImageView_, titleLabel_, arrow_, line_})
        addSubview(v);
}

void VQXuankeBaomingCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    background_->setFrame(bounds());
    headerImageView_->setFrame({8, 5, 50, h - 10});
    // The title ends where the arrow begins: at a width of 320 it runs from 65 to 300, and the
    // arrow stands at 300.
    titleLabel_->setFrame({65, 10, w - 85, 30});
    arrow_->setFrame({w - 20, (h - 23) / 2, 12, 23});
    line_->setFrame({65, h - 1, w - 60, 1});
}
