#pragma once
// The roll call: the lessons with a roll call, and the detail that answers it with the code
// the teacher gives in class (the check-in id is the school's answer to the state query).
#include <memory>
#include <string>

#include "screens/academic/CheckInViewController.h"

class VQKtDianmingDetailCell : public CheckInDetailCell {
public:
    explicit VQKtDianmingDetailCell(std::string reuseIdentifier = {})
        : CheckInDetailCell(std::move(reuseIdentifier), academic::CheckInKind::rollCall().contentFontSize) {}
};

class VQKtDianmingDetailController : public CheckInDetailController {
public:
    VQKtDianmingDetailController() : CheckInDetailController(academic::CheckInKind::rollCall()) {}
    void setKtLessonsStruct(ClassLesson lesson) { setLesson(std::move(lesson)); }
    void setVqQdbhStr(NewsCalls::Text id) { setCheckInId(std::move(id)); }

protected:
    std::shared_ptr<CheckInDetailCell> makeCell(const std::string& identifier) const override {
        return std::make_shared<VQKtDianmingDetailCell>(identifier);
    }
};

class VQKtDianmingViewController : public CheckInListViewController {
public:
    VQKtDianmingViewController() : CheckInListViewController(academic::CheckInKind::rollCall()) {}

protected:
    std::shared_ptr<CheckInDetailController> makeDetail() const override {
        return std::make_shared<VQKtDianmingDetailController>();
    }
};
