#pragma once
// The base of the five tab roots: the settings button, the round avatar and the
// teaching-week title in the navigation bar, kept current; it hands subclasses the
// facade and the store.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "store/DBManager.h"

class PELXWebServiceHelper;

class BaseViewController : public ui::ViewController {
public:
    static constexpr const char* kSettingClickKey = "s_set";
    static constexpr const char* kSetImage = "set.png";
    static constexpr const char* kSettingLabel = "设置";  // the settings button's words
    static constexpr const char* kDefaultIcon = "default_icon.png";
    static constexpr const char* kHeadImageFormat = "%@head/%@.jpg";
    static constexpr const char* kWeekTitleFormat = "第%d周 %@";

    using ScreenFactory = std::function<ui::ViewControllerPtr()>;
    // What the settings button opens (the account screens register the settings screen).
    static void setSettingScreenFactory(ScreenFactory factory);

    BaseViewController() = default;

    void awakeFromNib() override {}
    void viewDidLoad() override;

    void setButtonClicked();
    void backUp();
    std::string navTitle() const;
    static int myWeekday(const std::string& name);
    static std::string today();
    void updateHeadImage();
    void reloadHeadImage();
    void updateNavTitle();

    // The avatar address: the school base URL, "head/", the user id and ".jpg".
    static std::string headImageURL(const PELXWebServiceHelper& facade);

    const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
    void setHeadImage(std::shared_ptr<ui::ImageView> v) { headImage_ = std::move(v); }

protected:
    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<DBManager> m_dbSingleton;

private:
    std::shared_ptr<ui::ImageView> headImage_;
    fnd::ObserverToken weekObserver_, headObserver_, timeObserver_;
};
