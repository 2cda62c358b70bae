#pragma once
// The two rows of the evaluation form. A score row (layout "VQPKPSPingJiaCell"): the
// criterion, its current level and a minus and a plus button; the form decides where a
// button leads and the row shows the answer. A choice row: the criterion over a fixed table
// of its options, each with a button, at most one chosen; it starts on the second option
// and tells the form every change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "facade/AcademicRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class VQPKPSPingJiaCellDelegate : public virtual ui::Object {
public:
    // The level to show after a button: tag 1 the previous level, any other the next.
    virtual std::string valueChangedOfBtnCellID(ui::Button& button, std::int64_t cellID) = 0;
};

class VQPKPSPingJiaKFCellDelegate : public virtual ui::Object {
public:
    // An option's button after its state changed (its tag is the option's place + 1).
    virtual void selectButtonIsSelectedCellID(ui::Button& button, std::int64_t cellID) = 0;
    virtual void cellTouched() {}
};

class VQPKPSPingJiaCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VQPKPSPingJiaCell";
    static constexpr long kPreviousTag = 1, kNextTag = 2;

    explicit VQPKPSPingJiaCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});
    void awakeFromNib() override;
    void layoutSubviews() override;

    std::shared_ptr<VQPKPSPingJiaCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(VQPKPSPingJiaCellDelegate* d) { delegate_.reset(d); }
    std::int64_t cellID() const { return cellID_; }
    void setCellID(std::int64_t id) { cellID_ = id; }

    void vqPKPSJian(ui::Button& sender) { step(sender); }
    void vqPKPSJia(ui::Button& sender) { step(sender); }

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& valueLabel() const { return valueLabel_; }
    const std::shared_ptr<ui::Button>& jianBtn() const { return jianBtn_; }
    const std::shared_ptr<ui::Button>& jiaBtn() const { return jiaBtn_; }

private:
    void step(ui::Button& sender);

    ui::Weak<VQPKPSPingJiaCellDelegate> delegate_;
    std::int64_t cellID_ = 0;
    std::shared_ptr<ui::View> VQPKPSBgView_;
    std::shared_ptr<ui::ImageView> vqPKPSbgImageView_;
    std::shared_ptr<ui::Label> titleLabel_, contentLabel_, valueLabel_;
    std::shared_ptr<ui::Button> jianBtn_, jiaBtn_;
};

class VQPKPSPingJiaKFCell : public ui::TableViewCell, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kOptionHeight = 30;
    // An option's button from the left of the option table.
    static constexpr double kButtonInset = 5;
    static constexpr long kLabelTagBase = 101;

    explicit VQPKPSPingJiaKFCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});
    void layoutSubviews() override;

    std::shared_ptr<VQPKPSPingJiaKFCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(VQPKPSPingJiaKFCellDelegate* d) { delegate_.reset(d); }
    std::int64_t cellID() const { return cellID_; }
    void setCellID(std::int64_t id) { cellID_ = id; }
    const std::vector<EvaluationOption>& itemsArray() const { return itemsArray_; }
    void setItemsArray(std::vector<EvaluationOption> items);
    // An option button: toggled; chosen, it is the only one.
    void btnClick(ui::Button& button);

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return kOptionHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::TableView>& itemTableView() const { return itemTableView_; }
    const std::vector<bool>& selectIDArray() const { return selectIDArray_; }

private:
    ui::Weak<VQPKPSPingJiaKFCellDelegate> delegate_;
    std::int64_t cellID_ = 0;
    std::vector<EvaluationOption> itemsArray_;
    std::vector<bool> selectIDArray_;
    std::shared_ptr<ui::ImageView> bgImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TableView> itemTableView_;
};
