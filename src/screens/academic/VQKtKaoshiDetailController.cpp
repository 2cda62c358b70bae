/*
 * Shows the questions of one paper as table sections, records taps as answers and commits them
 * together with a typed code. loadView builds the table, viewDidLoad hangs the title and the code
 * field with its button on it, and viewDidAppear fetches the questions. Row and header callbacks
 * reach a question through questionAt, which answers null for a section outside the list. Taps on
 * known question types go into answerDic_, and the marks on the cells are read back from it.
 * submit turns the same answers into one sheet, and closes the screen only after a successful
 * commit.
 */
#include "screens/academic/VQKtKaoshiDetailController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextMetrics.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/KtKaoshiSupport.h"
#include "screens/academic/VQKtKaoshiRadioCell.h"

using academic::fill;
using academic::QuestionKind;
using academic::shown;

namespace {

const ui::Font kHeaderFont = ui::Font::systemFont(15);
const ui::Font kOptionFont = ui::Font::systemFont(14);

const std::string& idOf(const QuizQuestion& question) { return shown(question.id); }
QuestionKind kindOf(const QuizQuestion& question) { return academic::questionKind(question.type); }

// The format with its number place filled.
std::string withNumber(std::string format, std::string_view place, long number) {
    // Only the first occurrence is replaced, in the function's own copy: "%ld.(%@) %@" with 3
    // becomes "3.(%@) %@". A format without the place comes back unchanged.
    if (const auto at = format.find(place); at != std::string::npos)
        format.replace(at, place.size(), std::to_string(number));
    return format;
}

std::shared_ptr<ui::ImageView> line(double x, double y, double width) {
    auto image = std::make_shared<ui::ImageView>(ui::Image::named(VQKtKaoshiDetailController::kLineImage));
    image->setFrame({x, y, width, 2});
    return image;
}

}  // namespace

VQKtKaoshiDetailController::VQKtKaoshiDetailController() : TableViewBaseViewController(ui::TableViewStyle::Plain) {}

void VQKtKaoshiDetailController::loadView() {
    // Read once here and used again for the header and footer widths in viewDidLoad, so this must
    // run first.
    screenRect_ = ui::Screen::mainScreen().bounds();
    // A screen 568 high gives a table of 568 - 20 - 49 = 499.
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, screenRect_.width(), screenRect_.height() - 20 - 49},
                                                 ui::TableViewStyle::Plain);
    table->setDataSource(this);
    table->setDelegate(this);
    setTableView(table);
    TableViewBaseViewController::loadView();
}

void VQKtKaoshiDetailController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    const double w = screenRect_.width();
    const auto& table = tableView();
    table->setBackgroundColor(pelxThemeBackgroundColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, 30});
    header->setBackgroundColor(ui::Color::white());
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, w, 28});
    title->setFont(ui::Font::systemFont(16));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setTextColor(pelxThemeYellowColor());
    // The title is read once, so setKsPaperStruct has to be called before the view loads.
    title->setText(shown(ksPaperStruct_.title));
    header->addSubview(title);
    // The line fills the two units under the 28-high title, which makes up the header's height of
    // 30.
    header->addSubview(line(10, 28, w - 20));
    table->setTableHeaderView(header);

    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, w, 80});
    footer->setBackgroundColor(ui::Color::white());
    footer->addSubview(line(10, 0, w - 20));
    // Centred: on a width of 320 the field runs from 60 to 260. It ends at 35 and the button spans
    // 40 to 75, inside the footer's 80.
    yzmTextField_ = std::make_shared<ui::TextField>(ui::Rect{w / 2 - 100, 5, 200, 30});
    yzmTextField_->setPlaceholder(kCodePlaceholder);
    yzmTextField_->setFont(ui::Font::systemFont(16));
    yzmTextField_->setTextAlignment(ui::TextAlignment::Center);
    yzmTextField_->setBackground(ui::Image::named(kFieldImage));
    yzmTextField_->setDelegate(this);
    footer->addSubview(yzmTextField_);
    auto button = std::make_shared<ui::Button>(ui::Rect{w / 2 - 100, 40, 200, 35});
    button->setBackgroundColor(pelxThemeBlueColor());
    button->setTitleForState(kSubmit, ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
    button->setTitleColorForState(pelxThemeYellowColor(), ui::ControlStateHighlighted);
    button->addTarget(
        this, [this](ui::Control&) { submit(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(button);
    table->setTableFooterView(footer);
}

void VQKtKaoshiDetailController::viewDidAppear(bool animated) {
    TableViewBaseViewController::viewDidAppear(animated);
    // A copy goes into the fetch, so the id asked for stays the same even if the paper is set
    // again meanwhile.
    const auto paperId = ksPaperStruct_.id;
    auto questions = screenkit::underOverlay(
        *this, kLoading, [this, paperId] { return serviceHelper->news().KetKaoshiKsStuSubjectlistOfPaperid(paperId); });
    // A fetch that brings nothing keeps the questions shown (and the table never holds a
    // section the list has lost); any other list replaces them and the table follows.
    if (!questions || questions->empty()) return;
    ksqdYzmArray_ = std::move(*questions);
    // The answers are not touched here, so a question that comes back with the same id shows its
    // marks again.
    tableView()->reloadData();
}

// The pointer leads into ksqdYzmArray_ and is good only until viewDidAppear replaces that list;
// use it at once and do not store it.
const QuizQuestion* VQKtKaoshiDetailController::questionAt(int section) const {
    if (section < 0 || section >= static_cast<int>(ksqdYzmArray_.size())) return nullptr;
    return &ksqdYzmArray_[static_cast<std::size_t>(section)];
}

std::string VQKtKaoshiDetailController::optionTitle(const QuizQuestion& question, int row) const {
    // These titles are fixed and do not come from the question's option fields; any row but 0 is
    // the false one.
    if (kindOf(question) == QuestionKind::TrueFalse) return row == 0 ? kTrueTitle : kFalseTitle;
    static constexpr const char* kFormats[] = {"A. %@", "B. %@", "C. %@", "D. %@"};
    // Guards the four formats: row 1 with the option "x" gives "B. x", row 4 gives an empty title.
    if (row < 0 || row > 3) return {};
    return fill(kFormats[row], {shown(question.option(row))});
}

std::string VQKtKaoshiDetailController::headerTitle(int section) const {
    const auto* question = questionAt(section);
    if (!question) return {};
    // Sections count from 0 and the shown numbers from 1: section 2 with type "T" and text "Q"
    // reads "3.(T) Q".
    return fill(withNumber(kHeaderFormat, "%ld", section + 1), {shown(question->type), shown(question->text)});
}

int VQKtKaoshiDetailController::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<int>(ksqdYzmArray_.size());
}

int VQKtKaoshiDetailController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    const auto* question = questionAt(section);
    // The count depends on the type alone, not on how many options are filled in; the height
    // method collapses the rows of empty options.
    return question ? academic::optionRowCount(kindOf(*question)) : 0;
}

std::optional<double> VQKtKaoshiDetailController::tableViewHeightForHeaderInSection(ui::TableView& table, int section) {
    // Must measure the same text, font and width as the header view below, or the label is cut off
    // or leaves a gap. The extra 2 is the line above the text.
    const double h = ui::TextMetrics::measure(headerTitle(section), kHeaderFont, table.bounds().width() - 20).height;
    return h + 2;
}

ui::ViewPtr VQKtKaoshiDetailController::tableViewViewForHeaderInSection(ui::TableView& table, int section) {
    const double w = table.bounds().width();
    const std::string title = headerTitle(section);
    // A text 36 high gives a header of 38: the line takes 0 to 2 and the label 2 to 38.
    const double h = ui::TextMetrics::measure(title, kHeaderFont, w - 20).height;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, h + 2});
    header->setBackgroundColor(ui::Color::white());
    header->addSubview(line(10, 0, w - 20));
    auto label = std::make_shared<ui::Label>(ui::Rect{10, 2, w - 20, h});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(kHeaderFont);
    label->setTextColor(pelxTextHighColor());
    // Zero lets the label wrap over as many lines as the measured height allows for.
    label->setNumberOfLines(0);
    label->setText(title);
    header->addSubview(label);
    return header;
}

std::optional<double> VQKtKaoshiDetailController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& ip) {
    const auto* question = questionAt(ip.section);
    if (!question) return 0.0;
    // Decided before the empty-option test, which would otherwise hide both rows of a true/false
    // question without option texts.
    if (kindOf(*question) == QuestionKind::TrueFalse) return kOptionMinHeight;
    if (shown(question->option(ip.row)).empty()) return 0.0;  // no such option
    // The measured title includes the letter prefix, as the cell shows it, and the width leaves
    // out the cell's own inset.
    const double h = ui::TextMetrics::measure(optionTitle(*question, ip.row), kOptionFont,
                                              table.bounds().width() - VQKtKaoshiRadioCell::kTextInset)
                         .height;
    // Short texts keep the minimum: a height of 30 becomes 44, while 61 stays 61.
    return h > kOptionMinHeight ? h : kOptionMinHeight;
}

ui::TableViewCellPtr VQKtKaoshiDetailController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& ip) {
    // The rows of one question share a pool; cells never pass to another question.
    const std::string identifier = "Cell" + std::to_string(ip.section);
    // Finds nothing until the section's identifier is registered; the nib is then registered under
    // it and the second dequeue makes the cell.
    auto cell = std::dynamic_pointer_cast<VQKtKaoshiRadioCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        table.registerNibForCellReuseIdentifier(ui::Nib::of<VQKtKaoshiRadioCell>(), identifier);
        cell = std::dynamic_pointer_cast<VQKtKaoshiRadioCell>(table.dequeueReusableCellWithIdentifier(identifier));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    if (const auto* question = questionAt(ip.section)) configure(*cell, *question, ip.row);
    return cell;
}

void VQKtKaoshiDetailController::configure(VQKtKaoshiRadioCell& cell, const QuizQuestion& question, int row) const {
    cell.titleLabel()->setText(optionTitle(question, row));
    // A reused cell may have shown another option of the question: its mark comes from the
    // answers, never from what it showed before.
    cell.setMarked(answerDic_.isMarked(idOf(question), kindOf(question), row));
}

void VQKtKaoshiDetailController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    // The row's highlight is dropped at once, since the choice is shown by the cell's mark.
    table.deselectRowAtIndexPath(ip, false);
    yzmTextField_->endEditing(true);
    const auto* question = questionAt(ip.section);
    if (!question) return;
    const auto kind = kindOf(*question);
    if (kind == QuestionKind::Other) {
        // Nothing is kept for a type the client does not know; the mark only toggles.
        if (auto cell = std::dynamic_pointer_cast<VQKtKaoshiRadioCell>(table.cellForRowAtIndexPath(ip)))
            cell->setMarked(!cell->isMarked());
        return;
    }
    answerDic_.tap(idOf(*question), kind, ip.row);
    // Goes over the section's visible rows and not just the tapped one, so a tap that also changes
    // another option's mark shows there too.
    showAnswer(ip.section);
}

void VQKtKaoshiDetailController::showAnswer(int section) {
    const auto* question = questionAt(section);
    if (!question) return;
    // Rows scrolled out of sight need no update here: configure reads their marks from the answers
    // when they come back.
    for (const auto& ip : tableView()->indexPathsForVisibleRows()) {
        if (ip.section != section) continue;
        if (auto cell = std::dynamic_pointer_cast<VQKtKaoshiRadioCell>(tableView()->cellForRowAtIndexPath(ip)))
            cell->setMarked(answerDic_.isMarked(idOf(*question), kindOf(*question), ip.row));
    }
}

bool VQKtKaoshiDetailController::textFieldShouldReturn(ui::TextField& field) {
    // The return key only closes the keyboard; committing is left to the button.
    field.endEditing(true);
    return true;
}

void VQKtKaoshiDetailController::submit() {
    yzmTextField_->endEditing(true);
    const std::string code = yzmTextField_->text();
    if (code.empty()) {
        screenkit::showAlert("提示", kNoCode);
        // Puts the cursor back into the field, as the editing was ended at the top.
        yzmTextField_->becomeFirstResponder();
        return;
    }
    // With no questions loaded there is nothing to commit, and the tap ends without a message.
    if (ksqdYzmArray_.empty()) return;
    const auto sheet = answerDic_.sheetFor(ksqdYzmArray_);
    // Zero means the sheet is complete. Any other value is the question number put into the
    // message: 3 gives "您还有第3题没完成～", and nothing is sent.
    if (sheet.unanswered) {
        screenkit::showAlert("提示", withNumber(kUnansweredFormat, "%d", sheet.unanswered));
        return;
    }
    const auto paperId = ksPaperStruct_.id;
    // The call hands back the result before submit goes on, so the locals captured by reference
    // outlive the work.
    const auto result = screenkit::underOverlay(*this, kSubmitting, [this, &code, &sheet, &paperId] {
        return serviceHelper->news().KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(code, sheet.text, paperId);
    });
    // The school's message either way: its yes, or its no as the refusal's reason.
    const std::string message = result ? *result : result.refused() ? result.refusal().reason : std::string();
    // Popped only while it is still the screen on top: the commit's wait runs the main
    // loop, and a screen closed meanwhile must not pop the one below it.
    if (result)
        if (auto nav = navigationController(); nav && nav->topViewController().get() == this)
            nav->popViewControllerAnimated(true);
    // Shown after any pop, on success and failure alike. After a refusal the screen stays with its
    // answers and code, so the user can submit again.
    screenkit::showAlert("提示", message);
}
