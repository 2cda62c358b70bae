/*
 * Opens the chat from a course screen, either with the course's group or with its teacher, and
 * builds the entry buttons those screens share. Both paths read the course in `dataSourse_`, check
 * its id, create the chat scene, fill it through `ChatOpening` and push it. The unread markers are
 * deleted before the push, and the click count is saved along the way. The service helper and the
 * database are both optional here, so a chat can open without either.
 */
#include "screens/timetable/CourseScreen.h"

#include <climits>

#include "app/ChatOpening.h"
#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// A group id is a 32-bit number: larger ones are held at its ends.
std::int32_t groupIdOf(std::int64_t n) {
    // An id of 3000000000 becomes 2147483647; a bare cast would not keep the value.
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(n);
}

}  // namespace

std::shared_ptr<ui::Button> CourseScreen::entryButton(ui::Rect frame, const std::string& title) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setBackgroundImageForState(ui::Image::named(kButtonImage), ui::ControlStateNormal);
    b->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The title starts 20 points in; inset as content, so the kit keeps its whole width.
    b->setContentEdgeInsets({0, 20, 0, 0});
    b->setTitleForState(title, ui::ControlStateNormal);
    b->setTitleColorForState(pelxTextCenterColor(), ui::ControlStateNormal);
    return b;
}

std::int64_t CourseScreen::teacherId() const {
    const NewsText& text = dataSourse_.teacherId;
    // Eighteen digits reach at most 999999999999999999, which fits 64 bits, so `stoll` below
    // cannot throw for range. The digit check rules out signs and spaces, so "-5" gives 0.
    if (!text || text->empty() || text->size() > 18) return 0;
    for (char c : *text)
        if (c < '0' || c > '9') return 0;
    return std::stoll(*text);
}

ui::ViewControllerPtr CourseScreen::chatScreen() const {
    auto screen = ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                      ->instantiateViewControllerWithIdentifier(scenes::kMessageTableView);
    if (!screen) fnd::Log::line("no chat screen to open");
    return screen;
}

void CourseScreen::push(const ui::ViewControllerPtr& screen) {
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(screen, true);
}

void CourseScreen::chatWithGroup() {
    // A missing id and an empty one count alike, and nothing is created or counted before this
    // check.
    if (dataSourse_.groupId.value_or("").empty()) {
        screenkit::showAlert(kNoGroupTitle, kNoGroupMessage);
        return;
    }
    auto screen = chatScreen();
    if (!screen) return;
    screen->setHidesBottomBarWhenPushed(true);
    if (m_dbSingleton) m_dbSingleton->saveClickNumByKey(kGroupClickKey);

    GroupXMPP group;
    group.groupid = groupIdOf(newsNumber(dataSourse_.groupId));
    group.groupname = dataSourse_.groupName.value_or("");
    group.intr = dataSourse_.name.value_or("");
    group.myNickName = serviceHelper ? serviceHelper->loginusername() : std::nullopt;
    screen->setTitle(group.groupname.value_or(""));
    // A scene that does not implement `ChatOpening` is still pushed, with its title but without
    // the group.
    if (auto* input = dynamic_cast<ChatOpening*>(screen.get())) {
        input->setGroupType(ChatOpening::kGroup);
        input->setM_group(group);
    }
    const auto umcid = serviceHelper ? serviceHelper->umcid() : std::nullopt;
    // The markers are looked up by the user's id, 0 when unknown, and by the group id already held
    // within 32 bits.
    if (m_dbSingleton) m_dbSingleton->deleteGroupMsgNewByUmcidGroupid(umcid.value_or(0), group.groupid);
    push(screen);
}

void CourseScreen::chatWithTeacher() {
    const std::int64_t teacher = teacherId();
    if (teacher <= 0) return;  // the button is hidden then
    auto screen = chatScreen();
    if (!screen) return;
    GroupMemberXMPP member;
    member.cname = dataSourse_.teacher.value_or("");
    member.umcid = teacher;
    // The teacher's name also fills the last message, so both fields are the same text.
    member.lastmsg = member.cname;
    if (auto* input = dynamic_cast<ChatOpening*>(screen.get())) {
        input->setGroupType(ChatOpening::kOneToOne);
        input->setM_groupMember(member);
    }
    screen->setTitle(member.cname.value_or(""));
    const auto umcid = serviceHelper ? serviceHelper->umcid() : std::nullopt;
    if (m_dbSingleton) m_dbSingleton->deleteHeadLineNewByUmcidToumcid(umcid.value_or(0), member.umcid);
    push(screen);
    if (m_dbSingleton) m_dbSingleton->saveClickNumByKey(kTeacherClickKey);
}
