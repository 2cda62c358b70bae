// The count a client acknowledges under stream management.
#include <gtest/gtest.h>

#include <string>

#include "platform/xmpp/HandledCount.h"

using xmpp::detail::HandledCount;

namespace {

// Plays a stream's life: 's' a stanza done when read, 'm' a message handed over, 'h' one
// held, '+' and '-' the oldest message handed over done stored or not; the count after each.
std::string counts(const std::string& steps, bool enabled = true) {
    HandledCount handled;
    if (enabled) handled.enable();
    std::string out;
    for (char step : steps) {
        switch (step) {
        case 's': handled.stanzaDone(); break;
        case 'm': handled.messageHandedOver(); break;
        case 'h': handled.messageHeld(); break;
        case '+': handled.messageDone(true); break;
        case '-': handled.messageDone(false); break;
        }
        out += std::to_string(handled.count());
    }
    return out;
}

}  // namespace

TEST(HandledCountTest, CountsUpToTheFirstMessageNotDoneAndNeverPastOneNotStored) {
    struct Case {
        const char* what;
        std::string steps;
        std::string counts;
    } cases[] = {
        {"stanzas count when read", "sss", "123"},
        {"a message counts once done, and what came after it with it", "smss+", "11114"},
        {"messages are done in the order they came", "mmm+++", "000123"},
        {"one not stored stops the count for good", "mm+-mm++s",
         "001"
         "1"
         "1111"
         "1"},
        {"one held stops it too", "shs", "111"},
        {"done without a message handed over changes nothing", "s+-s", "1112"},
    };
    for (const Case& c : cases) EXPECT_EQ(counts(c.steps), c.counts) << c.what;
    // Until the server enables it nothing counts.
    EXPECT_EQ(counts("smh+s", false), "00000");
}
