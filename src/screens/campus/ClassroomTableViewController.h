#pragma once
// Free classrooms for self-study: a room-name field, a drop-down of six periods (next
// lesson, whole day, morning, afternoon, evening, tomorrow) and a search button above the
// list of rooms the school reports free in the chosen period. Asks on every search and
// keeps nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "app/NormalBaseViewController.h"
#include "app/Scenes.h"
#include "common/widgets/VQDropdownView.h"
#include "facade/NewsCalls.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/campus/CommonTableCell.h"

class ClassroomTableViewController : public NormalBaseViewController,
                                     public ui::TextFieldDelegate,
                                     public VQDropdownViewDelegate,
                                     public ui::ListRows<FreeRoom, CommonTableCell> {
public:
    // The scene the program registers so that the services hub opens it by identifier.
    static constexpr const char* kSceneIdentifier = scenes::kClassroom;
    static constexpr const char* kTitle = scenes::titles::kClassroom;
    static constexpr const char* kPlaceholder = "请输入教室";
    static constexpr const char* kSearchImage = "searchbar_icon_search.png";
    static constexpr const char* kSearchLabel = "搜索";  // the picture-only button's words
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kRowHeight = 60;
    static constexpr double kFieldTextInset = 8;  // the room field's text from its left edge

    // The periods in the order of the drop-down: its entry and the title after a search.
    struct Period {
        const char* entry;
        const char* title;
    };
    static const Period kPeriods[6];

    ClassroomTableViewController();

    std::int64_t aSelectIndex() const { return aSelectIndex_; }
    const std::string& jsmcStr() const { return jsmcStr_; }
    const std::vector<FreeRoom>& contentArray() const { return items(); }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }

    const ui::ViewPtr& headerView() const { return headerView_; }
    const std::shared_ptr<VQDropdownView>& dropDownView() const { return dropDownView_; }
    const std::shared_ptr<ui::TextField>& textFields() const { return textFields_; }
    const std::shared_ptr<ui::Button>& searchButton() const { return searchButton_; }
    const std::shared_ptr<ui::TableView>& classroomTableView() const { return classroomTableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The search button's action.
    void searchClassroom();

    void textFieldDidBeginEditing(ui::TextField&) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void vqDropdownViewListIsShow(VQDropdownView&, bool show) override;
    void vqDropdownViewSelectedAtListIndex(VQDropdownView&, std::int64_t index) override;

    void scrollViewDidScroll(ui::ScrollView&) override;

private:
    Reply<std::vector<FreeRoom>> ask(std::int64_t period);

    std::string key_;
    ui::ViewPtr headerView_;
    std::shared_ptr<VQDropdownView> dropDownView_;
    std::shared_ptr<ui::TextField> textFields_;
    std::shared_ptr<ui::Button> searchButton_;
    std::shared_ptr<ui::TableView> classroomTableView_;
    std::int64_t aSelectIndex_ = 0;
    std::string jsmcStr_;
};
