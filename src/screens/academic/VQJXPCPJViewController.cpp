/*
 * Lets the student fill in and submit the evaluation form of one course. A load puts the criteria
 * and prompts into form_, showRows lays them out as score rows, then choice rows, then suggestion
 * rows, and the cells' callbacks write the student's input back into form_, from which submited
 * builds what it sends. Rows, cell ids and text box tags are all positions in form_, so showRows
 * and a table reload must follow a change in its lists. A suggestion reaches form_ only when its
 * box stops being edited, so editing has to end before the answers are read.
 */
#include "screens/academic/VQJXPCPJViewController.h"

#include <algorithm>

#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/EvaluationCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"

namespace {

// Offset between a suggestion box's tag and its table row, added in showRows and taken off again
// in the two text view callbacks.
constexpr long kTextViewTagBase = 400;

// A suggestion row: the prompt over a box to type in.
class SuggestionCell : public ui::TableViewCell {
public:
    SuggestionCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {
        background = std::make_shared<ui::ImageView>(ui::Image::named("vqpingjiabg1.png"));
        prompt = std::make_shared<ui::Label>();
        prompt->setTextColor(pelxTextCenterColor());
        prompt->setFont(ui::Font::systemFont(14));
        text = std::make_shared<ui::TextView>();
        text->setBackgroundColor(hexStringToColor("#F5F5F5"));
        // The order sets the stacking: the background goes in first so that it lies behind the
        // prompt and the box.
        for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{background, prompt, text})
            contentView()->addSubview(v);
    }
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        const ui::Rect b = contentView()->bounds();
        background->setFrame({8, 0, b.width() - 16, b.height()});
        // The prompt stands in line with the box under it, inside the card.
        prompt->setFrame({15, 5, b.width() - 30, 25});
        text->setFrame({15, 30, b.width() - 30, 57});
    }

    std::shared_ptr<ui::ImageView> background;
    std::shared_ptr<ui::Label> prompt;
    std::shared_ptr<ui::TextView> text;
};

}  // namespace

VQJXPCPJViewController::VQJXPCPJViewController()
    : refresh_(
          *this, [this] { xsLoadHeaderData(); }, screenkit::PullToRefresh::Trigger::WhilePulling) {
    setRows({});  // one empty section until the form arrives
}

void VQJXPCPJViewController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    auto table = tableView();
    const double w = table->bounds().width();
    table->setBackgroundColor(pelxThemeBackgroundColor());
    table->setSeparatorColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);

    // The school's explanation (its deadline, that an evaluation is final) is read whole: it
    // wraps within the cards' margins, and the header grows by its lines past the first.
    const ui::Font explanationFont = ui::Font::boldSystemFont(13);
    const std::string& explanation = academic::shown(pjExplain_);
    // Measured with the same font and the same width, w - 16, as the label made below, otherwise
    // the text could be cut off. The floor of 17 gives a header of at least 80; an explanation
    // measured at 48 gives 111, which is 60 above the text, the text itself and 3 below it.
    const double explanationHeight = std::max(17.0,
                                              ui::TextMetrics::measure(explanation, explanationFont, w - 16).height);
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 63 + explanationHeight});
    header->setBackgroundColor(pelxThemeGreenColor());
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named("vqpingjialvse.png"));
    picture->setFrame(header->bounds());
    header->addSubview(picture);
    const auto line = [&](ui::Rect frame, const std::string& text, ui::Font font, ui::Color colour) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(std::move(font));
        l->setTextColor(colour);
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setBackgroundColor(ui::Color::clear());
        header->addSubview(l);
        return l;
    };
    line({0, 10, w, 20}, lessonsDicts_.kcmc, ui::Font::systemFont(17), ui::Color::white());
    line({0, 35, w, 20}, academic::fill("教师:%@", {lessonsDicts_.skjs}), ui::Font::systemFont(15), ui::Color::white());
    headerDetailLabel_ = line({8, 60, w - 16, explanationHeight}, explanation, explanationFont,
                              ui::Color::rgb(255, 0, 0));
    headerDetailLabel_->setNumberOfLines(0);
    table->setTableHeaderView(header);

    // Only built here and not yet attached: reloadData makes it the table's footer once there is a
    // form, so the submit button is out of reach before that.
    footerView_ = std::make_shared<ui::View>(ui::Rect{0, 0, w, 30});
    auto notice = std::make_shared<ui::Button>(ui::Rect{0, 0, w / 2, 30});
    notice->setImageForState(ui::Image::named("vqpingjiadgou1.png"), ui::ControlStateNormal);
    notice->setImageForState(ui::Image::named("vqpingjiadgou.png"), ui::ControlStateSelected);
    notice->setTitleForState(std::string(kNotice), ui::ControlStateNormal);
    notice->setTitleColorForState(pelxTextHighColor(), ui::ControlStateNormal);
    notice->titleLabel()->setFont(ui::Font::systemFont(14));
    notice->setBackgroundColor(pelxBackgroundColor());
    footerView_->addSubview(notice);
    auto submit = std::make_shared<ui::Button>(ui::Rect{w / 2, 0, w / 2, 30});
    submit->setBackgroundImageForState(ui::Image::named("vqpingjiapingjia.png"), ui::ControlStateNormal);
    submit->setTitleForState(std::string(kSubmit), ui::ControlStateNormal);
    submit->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
    submit->titleLabel()->setFont(ui::Font::systemFont(14));
    submit->addTarget(
        this, [this](ui::Control&) { submited(); }, ui::ControlEventTouchUpInside);
    footerView_->addSubview(submit);

    refresh_.attachTo(table);
}

void VQJXPCPJViewController::viewWillAppear(bool animated) {
    TableViewBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQJXPCPJViewController::viewDidAppear(bool animated) {
    TableViewBaseViewController::viewDidAppear(animated);
    // A load sets the score rows back to their defaults, so returning to a form already on the
    // screen must not start one. A pull still does.
    if (hasCriteria()) return;
    refresh_.loadIfOnline(true);
}

void VQJXPCPJViewController::xsLoadHeaderData() {
    auto facade = serviceHelper;
    // Copied out so that the background work needs nothing from the controller.
    const auto pj01id = lessonsDicts_.pj01id, pj0502id = lessonsDicts_.pj0502id;
    screenkit::loadInBackground(
        *this, [facade, pj01id, pj0502id] { return facade->evaluation().JxpcPjzblbOfpj01idPj0502id(pj01id, pj0502id); },
        [](VQJXPCPJViewController& self, const Reply<ListedEvaluationForm>& reply) {
            self.reloadData(reply);
            // Runs whatever reloadData did with the reply, so that a failed load ends the refresh
            // as well.
            self.xsFinishRefiresh();
        },
        screenkit::Indicator::Shown);
}

void VQJXPCPJViewController::reloadData(const Reply<ListedEvaluationForm>& reply) {
    // Nothing at all changes nothing; any text the school answered, even one that is no
    // document, sets every score row back to its default.
    if (reply.noAnswer() && *reply.noAnswer() != NoAnswer::NotADocument) return;
    // Works on the criteria already held, and so matters when the reply lists none; if it does
    // list criteria, these are replaced below.
    for (auto& criterion : form_.scoreCriteria)
        criterion.chosen = EvaluationForm::scorePreset(criterion.options.size());
    bool tookCriteria = false;
    if (reply) {
        // The reply is const, so a copy is taken that can receive the earlier choices and then be
        // moved from.
        EvaluationForm fresh = reply->form;
        // Choices are matched by position, not by id. If the second criterion had option 3 chosen,
        // counting from 0, that choice survives when the new criterion there has four options, but
        // not when it has three. Criteria beyond the shorter of the two lists keep what the reply
        // gave them.
        if (reply->criteriaListed) {
            // Choices made stay with their place, as the choice rows keep their cells.
            for (std::size_t i = 0; i < fresh.choiceCriteria.size() && i < form_.choiceCriteria.size(); ++i)
                if (const auto chosen = form_.choiceCriteria[i].chosen;
                    chosen && *chosen < fresh.choiceCriteria[i].options.size())
                    fresh.choiceCriteria[i].chosen = chosen;
            form_.scoreCriteria = std::move(fresh.scoreCriteria);
            form_.choiceCriteria = std::move(fresh.choiceCriteria);
            tookCriteria = true;
        }
        // The prompts are replaced whole, answers included; without a listing in the reply the old
        // prompts and their answers stay.
        if (reply->promptsListed) form_.prompts = std::move(fresh.prompts);
    } else if (reply.refused() && !reply.refusedWith(kNoResultHeader)) {
        // Only a refusal is told here. One with kNoResultHeader is passed over, and so is text
        // that is no document, although it has reset the scores above.
        screenkit::tell(reply, {"提示", kRequestFailed, {}});
    }
    // tookCriteria does not look at how many criteria were listed, so the footer also appears for
    // a listing that came empty. hasCriteria() covers criteria left from an earlier load.
    if (tookCriteria || hasCriteria()) tableView()->setTableFooterView(footerView_);
    // Must come before the table reloads: the old rows hold positions that the new lists may no
    // longer have.
    showRows();
    tableView()->reloadData();
}

void VQJXPCPJViewController::showRows() {
    // The rows read the form's choices and answers as they are when the table asks.
    std::vector<ui::Row> rows;
    for (std::size_t i = 0; i < scoreCount(); ++i)
        rows.push_back({.kind = ui::nibCell<VQPKPSPingJiaCell>("Cell1"),
                        .height = kScoreRowHeight,
                        .configure = ui::cellAs<VQPKPSPingJiaCell>([this, i](VQPKPSPingJiaCell& cell) {
                            const EvaluationCriterion& criterion = form_.scoreCriteria[i];
                            // The id is the place among the score criteria, not the table row;
                            // valueChangedOfBtnCellID uses it as its index.
                            cell.setCellID(static_cast<std::int64_t>(i));
                            cell.setDelegate(this);
                            cell.setBackgroundColor(ui::Color::clear());
                            cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                            cell.titleLabel()->setText(criterion.pjzbmc);
                            // Without a choice the first level is shown, and a criterion without
                            // options shows an empty text.
                            const std::size_t level = criterion.chosen.value_or(0);
                            cell.valueLabel()->setText(level < criterion.options.size() ? criterion.options[level].mc
                                                                                        : "");
                        })});
    // Each choice row keeps a cell of its own, which holds the option picked.
    for (std::size_t i = 0; i < choiceCount(); ++i) {
        // This reference serves the height only, fixed now at 50 plus one option height for each
        // option. With five score rows the reuse identifiers run "Cells5", "Cells6" and so on, one
        // for each choice row.
        const EvaluationCriterion& criterion = form_.choiceCriteria[i];
        rows.push_back(
            {.kind = ui::reusedCell<VQPKPSPingJiaKFCell>("Cells" + std::to_string(scoreCount() + i)),
             .height = 50 + VQPKPSPingJiaKFCell::kOptionHeight * static_cast<double>(criterion.options.size()),
             .configure = ui::cellAs<VQPKPSPingJiaKFCell>([this, i](VQPKPSPingJiaKFCell& cell) {
                 // Looked up again through the index, because the outer reference does not outlive
                 // this pass of the loop and form_ may have new lists by then.
                 const EvaluationCriterion& criterion = form_.choiceCriteria[i];
                 cell.setDelegate(this);
                 cell.setBackgroundColor(pelxThemeBackgroundColor());
                 cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                 // Counted from 0 within the choice criteria, so it can equal the id of a score
                 // row; the two kinds report through different callbacks.
                 cell.setCellID(static_cast<std::int64_t>(i));
                 cell.setItemsArray(criterion.options);
                 cell.titleLabel()->setText(criterion.pjzbmc);
             })});
    }
    for (std::size_t i = 0; i < form_.prompts.size(); ++i) {
        // With five score and two choice rows the first prompt is row 7 and its box gets tag 407.
        const auto row = static_cast<long>(scoreCount() + choiceCount() + i);
        rows.push_back({.kind = ui::reusedCell<SuggestionCell>("Cell3", ui::TableViewCellStyle::Subtitle),
                        .height = kSuggestionRowHeight,
                        .configure = ui::cellAs<SuggestionCell>([this, i, row](SuggestionCell& cell) {
                            const SuggestionPrompt& prompt = form_.prompts[i];
                            cell.setBackgroundColor(pelxThemeBackgroundColor());
                            cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                            cell.prompt->setText(prompt.jymc);
                            // The box's tag names its row; it shows what is kept for its prompt.
                            cell.text->setTag(kTextViewTagBase + row);
                            cell.text->setDelegate(this);
                            // Suggestion rows share the identifier "Cell3", so a cell may come
                            // back from another prompt; without this line it would still show that
                            // prompt's text.
                            cell.text->setText(prompt.answer);
                        })});
    }
    setRows(std::move(rows));
}

void VQJXPCPJViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    endSuggestionEditing();
}

// Moves a score one level down or up, stores it in form_ and returns the name of the level now
// chosen. An id outside the score criteria changes nothing and returns an empty string.
std::string VQJXPCPJViewController::valueChangedOfBtnCellID(ui::Button& button, std::int64_t cellID) {
    if (cellID < 0 || static_cast<std::size_t>(cellID) >= scoreCount()) return {};
    EvaluationCriterion& criterion = form_.scoreCriteria[static_cast<std::size_t>(cellID)];
    std::size_t k = criterion.chosen.value_or(0);
    if (button.tag() == VQPKPSPingJiaCell::kPreviousTag) {
        // The level stops at both ends: with five options it stays within 0 to 4. Comparing k + 1
        // with the size, rather than k with the size less one, also holds for an empty list, where
        // the unsigned subtraction would wrap round.
        if (k > 0) --k;
    } else if (k + 1 < criterion.options.size()) {
        ++k;
    }
    // Stored even when the level did not move, so a tap on a criterion without a choice settles it
    // on a level.
    criterion.chosen = k;
    return k < criterion.options.size() ? criterion.options[k].mc : "";
}

void VQJXPCPJViewController::selectButtonIsSelectedCellID(ui::Button& button, std::int64_t cellID) {
    endSuggestionEditing();
    if (cellID < 0 || static_cast<std::size_t>(cellID) >= choiceCount()) return;
    EvaluationCriterion& criterion = form_.choiceCriteria[static_cast<std::size_t>(cellID)];
    // Option buttons are tagged from 1, so tag 3 means index 2. A tag of 0 would wrap to a huge
    // number and fail the range check below. Deselecting clears the choice, and submited then
    // refuses the form until another is made.
    const auto option = static_cast<std::size_t>(button.tag() - 1);
    // An option without an id can be chosen too; it is sent as an empty entry.
    if (button.isSelected() && option < criterion.options.size()) criterion.chosen = option;
    else if (!button.isSelected()) criterion.chosen.reset();
}

void VQJXPCPJViewController::cellTouched() { endSuggestionEditing(); }

void VQJXPCPJViewController::endSuggestionEditing() {
    // The box is held weakly and may be gone by now. Giving up first responder ends the edit, and
    // textViewDidEndEditing then stores the text.
    if (auto tv = otherTextView_.lock()) tv->resignFirstResponder();
}

void VQJXPCPJViewController::textViewDidBeginEditing(ui::TextView& tv) {
    const int row = static_cast<int>(tv.tag() - kTextViewTagBase);
    // The row comes from a tag set earlier, so it is checked against the rows the table has now
    // before scrolling.
    if (row >= 0 && row < tableView()->numberOfRowsInSection(0))
        tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Top, true);
    otherTextView_.reset(&tv);
}

void VQJXPCPJViewController::textViewDidEndEditing(ui::TextView& tv) {
    // Takes off the tag base and the rows above the prompts: 407 with five score and two choice
    // rows gives prompt 0. It relies on the counts being those the tag was made with; a result
    // outside the prompts is dropped.
    const long prompt = tv.tag() - kTextViewTagBase - static_cast<long>(scoreCount() + choiceCount());
    if (prompt >= 0 && static_cast<std::size_t>(prompt) < form_.prompts.size())
        form_.prompts[static_cast<std::size_t>(prompt)].answer = tv.text();
}

void VQJXPCPJViewController::submited() {
    // Has to come first, or text still being typed would be missing from str_pj03() below.
    endSuggestionEditing();
    // Choice criteria alone are checked. The first one without an option stops the submission
    // before anything is sent; suggestions may be left empty.
    for (const auto& criterion : form_.choiceCriteria)
        if (!criterion.chosen) {
            screenkit::showAlert("提示", kChoiceMissing);
            return;
        }
    // Both strings are built before the call, and the lambda can refer to them because
    // underOverlay hands back the answer while they are still in scope.
    const std::string chosen = form_.str_pj0601(), suggestions = form_.str_pj03();
    fnd::Log::line(fnd::concat(chosen.size()));
    // The members are used during the call and the controller itself after it, so this handle
    // holds it until the method ends.
    const auto keepAlive = screenkit::keepAlive(*this);
    const auto taken = screenkit::underOverlay(*this, kSubmitting, [&] {
        return serviceHelper->evaluation().JxpcSubmitOfpj09idStr_pj0601Str_pj03(lessonsDicts_.pj09id, chosen,
                                                                                suggestions);
    });
    // The student is told whenever the evaluation was not taken: a time-out only when nothing
    // came back at all.
    const bool cameBack = taken.noAnswer() == NoAnswer::Unreadable || taken.noAnswer() == NoAnswer::NotADocument;
    // Going on means there is an answer to read, which the next line does. Otherwise the method
    // stops with form_ untouched and the screen still open, so the student can submit again.
    if (!screenkit::tell(taken, {"提示", kSubmitFailed, cameBack ? kSubmitFailed : kTimedOut})) return;
    auto alert = std::make_shared<ui::AlertView>("提示", screenkit::schoolText(*taken), this, "确定");
    // The tag is how the click handler tells this alert from others; without it the screen would
    // not close.
    alert->setTag(kSuccessAlertTag);
    alert->show();
}

void VQJXPCPJViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int) {
    if (alert.tag() != kSuccessAlertTag) return;
    // Posted before the pop, so observers of kRefreshList hear of the change while this screen is
    // still on the stack. The button index is ignored because the success alert has a single
    // button.
    fnd::NotificationCenter::defaultCenter().post(notification::kRefreshList);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
