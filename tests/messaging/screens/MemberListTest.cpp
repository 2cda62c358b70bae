// The group member list: members from the store without a request, one request when the
// store has none, sections with the index, search by initials, pinyin and characters, and
// a member opening the one-to-one chat.
#include <gtest/gtest.h>

#include "ChatScreensTestSupport.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/IndexedCollation.h"

namespace {

using chatscreenstest::kMe;
using chatscreenstest::kRoom;

// The default group 12 is the one open() shows; another number makes a member that must stay out
// of the list.
GroupMemberXMPP member(std::int64_t umcid, const std::string& name, std::int64_t groupid = 12) {
    GroupMemberXMPP m;
    m.umcid = umcid;
    m.groupid = groupid;
    m.cname = name;
    return m;
}

// Whether the list sends a request depends on two things a test sets before open(): members in the
// store and a chat that is online.
class MemberListTest : public chatscreenstest::ChatScreensTest {
protected:
    // The list is pushed onto a plain root controller instead of being the root itself, so it goes
    // through a real first appearance and can later be popped and pushed again.
    void open() {
        members = std::make_shared<ContactTableViewController>();
        GroupXMPP g;
        g.groupid = 12;
        g.groupname = "高等数学(2)班";
        g.myNickName = "张三";
        members->setGroup(g);
        members->navigationItem()->setTitle("群成员");
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        ui.show(nav);
        settle();
        nav->pushViewControllerAnimated(members, false);
        settle();
    }
    // Each "iq" stanza counts as a member request, so a test must not cause any other kind of iq
    // if it relies on the count.
    std::vector<xmpp::Element> memberRequests() {
        std::vector<xmpp::Element> out;
        for (const auto& e : stream().sent())
            if (e.name() == "iq") out.push_back(e);
        return out;
    }
    // "A:name" for every member by section.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        const auto& titles = ui::LocalizedIndexedCollation::currentCollation().sectionTitles();
        // Sections and titles run in parallel, so one index serves both. With no sections the
        // result is empty.
        for (std::size_t s = 0; s < members->sections().size(); ++s)
            for (const auto& m : members->sections()[s]) out.push_back(titles[s] + ":" + m.cname.value_or(""));
        return out;
    }
    // Plays the room's answer with a fixed id. An empty list of items gives a valid result that
    // names nobody.
    void answer(const std::vector<std::pair<std::string, std::string>>& items) {
        std::string xml = "<iq type='result' id='members-1' from='" + kRoom +
                          "' to='345@campus.test/res'><query xmlns='http://jabber.org/protocol/muc#admin'>";
        for (const auto& [jid, nick] : items)
            xml += "<item affiliation='member' jid='" + jid + "' nick='" + nick + "'/>";
        deliver(xml + "</query></iq>");
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<ContactTableViewController> members;
};

// The member of group 99 must be missing from the list. A name that begins with a digit has no
// letter and falls under "#", the last section.
TEST_F(MemberListTest, StoredMembersShowInTheirSectionsWithoutARequest) {
    online();
    for (const auto& m : {member(1, "张三丰"), member(2, "李雷"), member(3, "赵六"), member(4, "3号同学"),
                          member(5, "王五"), member(6, "其他组", 99)})
        store().insertGroupMemberTable(m);
    open();
    EXPECT_TRUE(memberRequests().empty());
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:李雷", "W:王五", "Z:赵六", "Z:张三丰", "#:3号同学"}));
    EXPECT_FALSE(members->loadingIndicator());
    auto table = members->tableView();
    // Headers only over sections with members; the index keeps every letter after the search symbol.
    EXPECT_EQ(members->tableViewTitleForHeaderInSection(*table, 11), "L");
    EXPECT_EQ(members->tableViewTitleForHeaderInSection(*table, 0), std::nullopt);
    const auto index = members->sectionIndexTitlesForTableView(*table);
    // The search symbol, 26 letters and "#" make 28 entries. Because the symbol comes first, each
    // letter stands one place further in the index than its section: "L" is entry 12 but section
    // 11.
    ASSERT_EQ(index.size(), 28u);
    EXPECT_EQ(index.front(), ui::kTableViewIndexSearch);
    EXPECT_EQ(index[1], "A");
    EXPECT_EQ(index.back(), "#");
    EXPECT_EQ(members->tableViewSectionForSectionIndexTitleAtIndex(*table, "A", 1), 0);
    EXPECT_EQ(members->tableViewSectionForSectionIndexTitleAtIndex(*table, "L", 12), 11);
    // The search symbol belongs to no section, which -1 says.
    EXPECT_EQ(members->tableViewSectionForSectionIndexTitleAtIndex(*table, ui::kTableViewIndexSearch, 0), -1);
}

TEST_F(MemberListTest, WithoutStoredMembersOneRequestGoesAndTheAnswerIsShown) {
    online();
    open();
    ASSERT_EQ(memberRequests().size(), 1u);  // view load and first appearance ask once
    EXPECT_EQ(memberRequests()[0].attributeValue("to"), kRoom);
    // Both signs of waiting are on from the request until the answer, and must go off together
    // once it arrives.
    EXPECT_TRUE(members->loadingIndicator());
    EXPECT_TRUE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    answer({{"345@campus.test", "张三"}, {"1002@campus.test", "李老师"}, {"1003@campus.test", "王芳"}});
    // The answer also lists 345, the account the test is signed in with; it is left out, so two of
    // the three items remain.
    EXPECT_EQ(listed(), (std::vector<std::string>{"L:李老师", "W:王芳"}));  // never the user
    EXPECT_FALSE(members->loadingIndicator());
    EXPECT_FALSE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(memberRequests().size(), 1u);
}

// After these answers the store is still empty, the same condition that caused the first request.
// The list has to remember that it asked, or each answer and each appearance would send another
// one.
TEST_F(MemberListTest, AnAnswerListingNobodyIsNotAskedAgainAndAgain) {
    online();
    open();
    answer({{"345@campus.test", "张三"}});  // only the user: nothing stored
    answer({});
    EXPECT_EQ(memberRequests().size(), 1u);
    EXPECT_TRUE(members->sections().empty());
    // Nor on a later appearance.
    nav->popViewControllerAnimated(false);
    settle();
    nav->pushViewControllerAnimated(members, false);
    settle();
    // A plain refresh of the view counts as no new wish either; only updateContact() below sends
    // the second request.
    members->updateView();
    EXPECT_EQ(memberRequests().size(), 1u);
    // The student's own pull asks again.
    members->updateContact();
    settle();
    EXPECT_EQ(memberRequests().size(), 2u);
}

// online() is not called, so there is no connection to ask over, and the view stays in its loading
// state.
TEST_F(MemberListTest, NothingIsAskedWhileTheChatIsDown) {
    open();
    EXPECT_TRUE(created->empty());
    EXPECT_TRUE(members->loadingIndicator());
}

// A text matches the initials, the full pinyin or the characters, in either case. "?" stands for
// exactly one letter, so "l?si" finds "lisi", while "z?s" fits neither "zs" nor "zhangsan". "*"
// stands for any number of them. Quotes and a backslash are ordinary characters that match nobody
// here.
TEST_F(MemberListTest, SearchFindsByInitialsPinyinAndCharactersWithWildcards) {
    for (const auto& m : {member(1, "张三"), member(2, "李四"), member(3, "张伟")}) store().insertGroupMemberTable(m);
    open();
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"zs", {"张三"}},
        {"ZS", {"张三"}},
        {"zhang", {"张三", "张伟"}},
        {"张", {"张三", "张伟"}},
        {"z*w", {"张伟"}},
        {"l?si", {"李四"}},
        {"z?s", {}},
        {"L*SI", {"李四"}},
        {"'", {}},
        {"\\", {}},
        {"\"", {}},
    };
    for (const auto& [text, names] : cases) {
        std::vector<std::string> found;
        for (const auto& m : ContactTableViewController::membersMatching(members->contents(), text))
            found.push_back(m.cname.value_or(""));
        // Both sides are sorted, because the test is about who is found and not in which order.
        std::sort(found.begin(), found.end());
        auto expected = names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << text;
    }
    // Through the search bar, into the results list.
    ASSERT_TRUE(ui::test::tap(members->searchBar()->searchField()));
    // Filtered contents exist only during a search: they are there from the moment the field is
    // entered, before anything is typed, and are gone after cancel.
    EXPECT_TRUE(members->filteredContents());
    ui::test::type(members->searchBar()->searchField(), "zs");
    auto results = members->searchDisplay()->searchResultsTableView();
    ASSERT_FALSE(results->isHidden());
    ASSERT_EQ(results->numberOfRowsInSection(0), 1);
    members->searchBar()->setShowsCancelButton(true);
    members->searchBar()->pressCancelButton();
    EXPECT_FALSE(members->filteredContents());
}

// The chat is not online here; opening the conversation needs only the stored member.
TEST_F(MemberListTest, AMemberOpensTheOneToOneChatWithItsUnreadMarkersGone) {
    store().insertGroupMemberTable(member(1002, "李老师"));
    store().insertHeadLineNewToumcid(kMe, 1002);
    open();
    // 李老师 is the only stored member, so she is row 0 of section 11, the letter L.
    ui::test::tapRow(members->tableView(), {11, 0});
    settle();
    auto chat = std::dynamic_pointer_cast<MessageTableViewController>(nav->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->groupType(), ChatOpening::kOneToOne);
    EXPECT_EQ(chat->m_groupMember()->umcid, 1002);
    EXPECT_EQ(chat->title(), "李老师");
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
    EXPECT_TRUE(store().queryHeadLineNewToumcid(kMe, 1002).empty());
    EXPECT_NE(clickColumn("s_interflow_group_member_to_personal"), "<none>");
}

}  // namespace
