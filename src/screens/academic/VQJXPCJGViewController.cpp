/*
 * Shows the stored evaluation of one course as a header and a list of rows. A delayed load on
 * appearing, a second one when no criteria are held, and a pull all lead to xsLoadHeaderData,
 * which fetches by pj09id in the background and hands the reply to reloadData. That method merges
 * the reply into pingjiaArray_ and suggestion_, and showRows turns both into table rows.
 * lessonsDicts_ has to be set before the view loads, because viewDidLoad copies its texts into the
 * header once.
 */
#include "screens/academic/VQJXPCJGViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "facade/EvaluationCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "screens/academic/VQJXPCCell.h"

VQJXPCJGViewController::VQJXPCJGViewController()
    : refresh_(
          *this, [this] { xsLoadHeaderData(); }, screenkit::PullToRefresh::Trigger::WhilePulling) {
    setRows({});  // one empty section until the answer
}

void VQJXPCJGViewController::loadView() {
    // The result table is the screen's view.
    table_ = std::make_shared<ui::TableView>(ui::Screen::mainScreen().applicationFrame());
    // viewDidLoad reads the table's width and wires the table up, so table_ has to exist from here
    // on.
    setView(table_);
}

void VQJXPCJGViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    const double w = table_->bounds().width();
    table_->setBackgroundColor(pelxThemeBackgroundColor());
    table_->setSeparatorColor(ui::Color::clear());
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setDataSource(this);
    table_->setDelegate(this);

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 80});
    header->setBackgroundColor(pelxThemeGreenColor());
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named("vqpingjialvse.png"));
    picture->setFrame(header->bounds());
    header->addSubview(picture);
    // Adds a centred white label to the header and returns it, so that a caller can adjust it
    // further or keep it.
    const auto line = [&](ui::Rect frame, const std::string& text, double size) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(ui::Font::systemFont(size));
        l->setTextColor(ui::Color::white());
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setBackgroundColor(ui::Color::clear());
        header->addSubview(l);
        return l;
    };
    // The course and teacher share the left two thirds and the score has the right third: at a
    // width of 320 the split falls at about 213. Zero lines means no limit, so a long course name
    // wraps within its 50 points.
    line({0, 5, 2 * w / 3, 50}, lessonsDicts_.kcmc, 17)->setNumberOfLines(0);
    line({0, 55, 2 * w / 3, 20}, academic::fill("教师:%@", {lessonsDicts_.skjs}), 15);
    headerDetailLabel_ = line({2 * w / 3, 20, w / 3, 40}, lessonsDicts_.zpf, 26);
    table_->setTableHeaderView(header);
    refresh_.attachTo(table_);
}

void VQJXPCJGViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    // This load does not look at what is already held, so coming back to the screen asks again and
    // picks up a changed result.
    appearTimer_ = screenkit::afterDelay(*this, kAppearLoadDelay,
                                         [](VQJXPCJGViewController& s) { s.xsLoadHeaderData(); });
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQJXPCJGViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Asks only while no criteria are held; after an empty or failed answer the next appearance
    // tries again here.
    if (!pingjiaArray_.empty()) return;
    refresh_.loadIfOnline(true);
}

void VQJXPCJGViewController::xsLoadHeaderData() {
    auto facade = serviceHelper;
    // The background work captures copies of the helper handle and the id rather than the
    // controller, so it reads no member while the main thread may be changing it.
    const auto pj09id = lessonsDicts_.pj09id;
    screenkit::loadInBackground(
        *this, [facade, pj09id] { return facade->evaluation().JxpcXsckOfpj09id(pj09id); },
        [](VQJXPCJGViewController& self, const Reply<EvaluationResult>& reply) {
            self.reloadData(reply);
            // Called outside reloadData, whose early returns would otherwise leave the refresh
            // unfinished.
            self.xsFinishRefiresh();
        },
        screenkit::Indicator::Shown);
}

void VQJXPCJGViewController::reloadData(const Reply<EvaluationResult>& reply) {
    if (reply.noAnswer()) return;
    if (reply) {
        // An answer replaces only what it brings: empty rows or a missing suggestion leave the
        // earlier ones standing.
        if (!reply->rows.empty()) pingjiaArray_ = reply->rows;
        if (reply->suggestion) suggestion_ = reply->suggestion;
    } else if (!reply.refusedWith(kNoResultHeader)) {
        // A refusal with kNoResultHeader skips this and stays silent; rows from an earlier answer
        // are then simply shown again.
        screenkit::tell(reply, {"提示", kRequestFailed, {}});
    }
    if (pingjiaArray_.empty()) return;  // a suggestion without criteria shows nothing
    showRows();
    table_->reloadData();
}

double VQJXPCJGViewController::suggestionHeight() const {
    if (!suggestion_) return 0;
    // The widths and the two font sizes decide where the text wraps, so the sizes must stay equal
    // to those showRows gives the cell's labels. A heading measured at 18 over a text of 34 makes
    // a row of 52.
    const double width = table_->bounds().width() - 10;
    return ui::TextMetrics::measure(suggestion_->jylb, ui::Font::systemFont(15), width).height +
           ui::TextMetrics::measure(suggestion_->xsjy, ui::Font::systemFont(14), width).height;
}

void VQJXPCJGViewController::showRows() {
    std::vector<ui::Row> rows;
    // Each row's closure holds its own copy of the criterion, so the rows stay valid when a later
    // answer replaces pingjiaArray_.
    for (const EvaluationResultRow& criterion : pingjiaArray_)
        rows.push_back({.kind = ui::nibCell<VQJXPCJGCell>("Cell1"),
                        .height = kRowHeight,
                        .configure = ui::cellAs<VQJXPCJGCell>([criterion](VQJXPCJGCell& cell) {
                            cell.setBackgroundColor(ui::Color::clear());
                            cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                            cell.titleLabel()->setText(criterion.pjzbbh);
                            cell.valueLabel()->setText(criterion.pjzbmc);
                            // This label would lie over the foot of the title, so it is hidden
                            // here.
                            cell.content1Label()->setHidden(true);
                        })});
    // The height is a function, so it follows the table's width at the time it is asked for, while
    // the texts come from a copy made now. Three criteria and a suggestion make four rows.
    if (suggestion_)
        rows.push_back({.kind = ui::reusedCell("Cell2", ui::TableViewCellStyle::Subtitle),
                        .height = [this] { return suggestionHeight(); },
                        .configure =
                            [s = *suggestion_](ui::TableViewCell& cell) {
                                cell.textLabel()->setNumberOfLines(0);
                                cell.textLabel()->setFont(ui::Font::systemFont(15));
                                cell.textLabel()->setTextColor(pelxTextCenterColor());
                                cell.detailTextLabel()->setNumberOfLines(0);
                                cell.detailTextLabel()->setFont(ui::Font::systemFont(14));
                                cell.detailTextLabel()->setTextColor(pelxTextCenterColor());
                                cell.setBackgroundColor(ui::Color::clear());
                                cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                                cell.textLabel()->setText(s.jylb);
                                cell.detailTextLabel()->setText(s.xsjy.empty() ? kNone : s.xsjy);
                            }});
    setRows(std::move(rows));
}
