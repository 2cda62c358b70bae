#pragma once
// The lecture check-in: the lectures, and the detail that checks in with the code the
// organiser gives (the check-in id is the lecture's own).
#include <memory>
#include <string>

#include "screens/academic/CheckInViewController.h"

class VQJZQianDaoDetailCell : public CheckInDetailCell {
public:
    explicit VQJZQianDaoDetailCell(std::string reuseIdentifier = {})
        : CheckInDetailCell(std::move(reuseIdentifier), academic::CheckInKind::lecture().contentFontSize) {}
};

class VQJZQianDaoDetailController : public CheckInDetailController {
public:
    VQJZQianDaoDetailController() : CheckInDetailController(academic::CheckInKind::lecture()) {}
    void setJzLessonsStruct(Lecture lecture) { setLesson(std::move(lecture)); }

protected:
    std::shared_ptr<CheckInDetailCell> makeCell(const std::string& identifier) const override {
        return std::make_shared<VQJZQianDaoDetailCell>(identifier);
    }
};

class VQJZQianDaoViewController : public CheckInListViewController {
public:
    VQJZQianDaoViewController() : CheckInListViewController(academic::CheckInKind::lecture()) {}

protected:
    std::shared_ptr<CheckInDetailController> makeDetail() const override {
        return std::make_shared<VQJZQianDaoDetailController>();
    }
};
