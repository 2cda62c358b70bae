/*
 * Runs a three-field form from the specs and the confirmation rule its subclass passes in. The
 * table builds the rows from the specs and stores each text field in fields_, which focus changes
 * and submitting then work on. The bar button and Return in the last field both lead to submit,
 * which goes through empty fields, format and confirmation in that order before it calls the
 * subclass's send.
 */
#include "account/PelxModifyViewController.h"

#include "account/AccountToast.h"
#include "app/ScreenLifetime.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"

PelxModifyViewController::PelxModifyViewController(std::string title, std::array<Field, 3> fields,
                                                   Confirmation confirmation, ui::TableViewStyle style)
    : RowsTableScreen(style), specs_(fields), confirmation_(confirmation) {
    setTitle(std::move(title));
}

void PelxModifyViewController::viewDidLoad() {
    RowsTableScreen::viewDidLoad();
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        kSubmitTitle, ui::BarButtonItemStyle::Bordered, this, [this](ui::BarButtonItem&) { submit(); }));
    auto table = tableView();
    table->setBackgroundColor(ui::Color::white(230.0 / 255.0));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        this, screenkit::bound(*this, [](PelxModifyViewController& s, ui::GestureRecognizer&) { s.hidenKeyboard(); })));

    // Rows 1, 3 and 5 hold the fields, built anew whenever the table asks.
    const auto field = [this](int index) {
        return ui::Row{.kind = ui::newCell<PelxModifyCell>(),
                       .height = 45,
                       .configure = ui::cellAs<PelxModifyCell>([this, index](PelxModifyCell& cell) {
                           const Field& spec = specs_[static_cast<std::size_t>(index)];
                           // The index doubles as the cell type: 0, 1 and 2 are First, Middle and
                           // Last, from which the cell derives its tag and Return key.
                           cell.setCellType(index);
                           cell.setDelegate(this);
                           cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                           cell.setLeftViewImage(ui::Image::named(spec.icon));
                           auto& f = *cell.textField();
                           f.setPlaceholder(spec.placeholder);
                           f.setKeyboardType(spec.keyboard);
                           f.setSecureTextEntry(spec.secure);
                           // Taken over at each build, so that fields_ follows the field in the
                           // latest cell and not one in a discarded cell.
                           fields_[static_cast<std::size_t>(index)] = cell.textField();
                       })};
    };
    const auto spacer = ui::Row{.kind = ui::newCell<PelxModifyCell>(),
                                .height = 0,
                                .configure = ui::cellAs<PelxModifyCell>(
                                    [](PelxModifyCell& cell) { cell.setCellType(PelxModifyCell::Spacer); })};
    // The heights add up to 20 + 3 * 45 = 155; the password screen places its switch by this sum,
    // so a change here has to be carried over there.
    setRows({
        {.height = 20,
         .configure = [](ui::TableViewCell& cell) { cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None); }},
        field(0),
        spacer,
        field(1),
        spacer,
        field(2),
    });
}

void PelxModifyViewController::viewDidAppear(bool animated) {
    RowsTableScreen::viewDidAppear(animated);
    tableView()->layoutIfNeeded();  // the first field's row is built
    if (fields_[0]) fields_[0]->becomeFirstResponder();
}

void PelxModifyViewController::hidenKeyboard() { ui::Application::sharedApplication().resignFirstResponderAnywhere(); }

void PelxModifyViewController::modifyCellTextFiledShouldReturn(ui::TextField& textField) {
    // The cell's layout gives the tags: 10 and 20 move the focus one field on, 30 submits just as
    // the bar button does.
    switch (textField.tag()) {
    case PelxModifyCell::kFirstTag:
        if (fields_[1]) fields_[1]->becomeFirstResponder();
        break;
    case PelxModifyCell::kMiddleTag:
        if (fields_[2]) fields_[2]->becomeFirstResponder();
        break;
    case PelxModifyCell::kLastTag: submit(); break;
    default: break;
    }
}

void PelxModifyViewController::submit() {
    hidenKeyboard();
    // This also guards what follows: checkInput and the send overrides dereference the fields
    // without a null test.
    for (const auto& f : fields_)
        if (!f || f->text().empty()) return toastError(kIncomplete);
    if (!checkInput()) return;
    send();
}

bool PelxModifyViewController::checkInput() {
    const auto& value = field(confirmation_.value);
    const auto& again = field(confirmation_.again);
    // Only the first entry is tested for its form. The second has to equal it, so it needs no test
    // of its own.
    if (!formatOK(value->text())) {
        toastError(confirmation_.badFormat);
        return false;
    }
    if (again->text() != value->text()) {
        toastError(confirmation_.mismatch);
        // The password form asks for this, the mail and phone forms don't. The third field is left
        // alone either way.
        if (confirmation_.emptyOnMismatch) {
            empty(value);
            empty(again);
        }
        return false;
    }
    return true;
}

void PelxModifyViewController::toastError(const std::string& text) { AccountToast::showError(view(), text); }

void PelxModifyViewController::toastSuccess(const std::string& text) { AccountToast::showSuccess(view(), text); }

void PelxModifyViewController::empty(const std::shared_ptr<ui::TextField>& f) {
    if (f) f->setText("");
}
