// How the conversation list and a group chat look, against reference pictures; every
// picture they name is there.
#include <gtest/gtest.h>

#include <set>

#include "ChatScreensTestSupport.h"
#include "app/NormalBaseViewController.h"
#include "messaging/screens/IMMainTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "platform/render/Renderer.h"
#include "support/render/ImageCompare.h"

namespace {

using chatscreenstest::kMe;

// Each test fills the store first, then shows a controller in the window, lets it settle and
// compares the whole window with a reference picture.
class ChatPicturesTest : public chatscreenstest::ChatScreensTest {
protected:
    ::testing::AssertionResult looksLike(const std::string& name) {
        // The renderer notes here the images it could not find. One is enough to fail before any
        // comparison, so the message names the absent image instead of reporting a picture
        // mismatch; the set is sorted, so the first name alphabetically is given.
        std::set<std::string> missing;
        render::Options options;
        options.missingImages = &missing;
        const ui::Image picture = render::renderView(ui.window(), options);
        if (!missing.empty()) return ::testing::AssertionFailure() << "missing picture " << *missing.begin();
        // The directory macro has to be a string literal, since it is joined to "/" at compile
        // time. "group-chat" gives group-chat.png in that directory.
        return campus_test::matchesReference(picture, std::string(CAMPUS_TEST_DATA_DIR "/") + name + ".png", name);
    }
    void recent(std::int64_t toumcid, const std::string& name, const std::string& content, const std::string& sendtime,
                std::int64_t type, std::int64_t btype, int unread) {
        // The store takes content before name, the reverse of this helper's order; both are
        // strings, so a swap would still compile.
        store().insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(toumcid, content, name, sendtime, kMe,
                                                                             type, btype, "张三");
        // The insert takes no unread count, so the row is marked new once per unread message: 3
        // for group 12, none for a count of 0.
        for (int i = 0; i < unread; ++i) {
            store().updateRecentContactTypeIsNewMessage({.toumcid = toumcid, .umcid = kMe}, type, true);
        }
    }
};

TEST_F(ChatPicturesTest, TheConversationList) {
    online();
    recent(0, "校园公告", "", "", 112, 3, 0);
    recent(12, "高等数学(2)班", "李四_2012 : 明天记得交作业f012", "2026-03-02 07:42:00", 112, 0, 3);
    recent(13, "线性代数(1)班", "", "", 112, 1, 0);
    recent(1002, "李老师", "好的，下课来办公室f000", "2026-03-01 17:20:00", 113, -2, 1);
    recent(1003, "王芳", "周末一起去图书馆吗", "2026-02-26 21:05:00", 113, -2, 12);
    auto list = std::make_shared<IMMainTableViewController>();
    // Called by hand because the controller is built in code and no nib is loaded to trigger it.
    list->awakeFromNib();
    ui.show(std::make_shared<ui::NavigationController>(list));
    settle();
    EXPECT_TRUE(looksLike("conversation-list"));
}

TEST_F(ChatPicturesTest, AGroupChatWithEmoticonsAndTheInputBar) {
    online();
    store().insertGroupMsgTable(
        groupMessage(12, "1", "同学们，明天的习题课改到教二101f001", "2026-03-02 07:10:00", "王老师_2001", 2001));
    store().insertGroupMsgTable(groupMessage(12, "2", "收到f012f012", "2026-03-02 07:12:00", "李四_2012", 346));
    auto own = groupMessage(12, "3", "好的，谢谢老师！f000", "2026-03-02 07:31:00", "张三", kMe);
    store().insertGroupMsgTable(own);
    auto failed = groupMessage(12, "4", "作业是第三章全部吗f009", "2026-03-02 07:32:00", "张三", kMe);
    // Set before the insert so that the stored row carries it.
    failed.groupMsgState = 2;
    store().insertGroupMsgTable(failed);
    auto chat = std::make_shared<MessageTableViewController>();
    chat->setGroupType(ChatOpening::kGroup);
    GroupXMPP g;
    g.groupid = 12;
    g.groupname = "高等数学(2)班";
    g.myNickName = "张三";
    chat->setM_group(g);
    chat->setTitle("高等数学(2)班");
    // Under a screen of the app, whose back button is its arrow alone.
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<NormalBaseViewController>());
    ui.show(nav);
    // Pushed without animation, so the picture does not depend on a transition's progress.
    nav->pushViewControllerAnimated(chat, false);
    settle();
    chat->textField()->setText("明天见[微笑]");
    EXPECT_TRUE(looksLike("group-chat"));
}

}  // namespace
