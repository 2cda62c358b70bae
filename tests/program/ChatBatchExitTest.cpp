// The program against a chat server that sends 50,000 offline messages in one batch: the
// program stores them a step at a time with its loop turning, so --exit-after still ends it
// on time (not the watchdog, which ends a program whose main thread is held), and what it
// received is stored before it ends, or counted in the log where the end's time ran out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "RunProgram.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "platform/xmpp/Element.h"
#include "store/DBManager.h"
#include "support/main/Sanitized.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"

namespace {

using programtest::Outcome;
using programtest::runProgram;
using programtest::writeFile;
using testsupport::kSanitized;

// One stanza: the offline batch of `count` messages for the student, short ones from a
// classmate and every tenth in a class group.
std::string offlineBatch(const std::string& domain, const std::string& student, int count) {
    fnd::ValueList items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string stanza = i % 10 != 0 ? "<message type='chat' id='c" + n + "' from='346@" + domain + "' to='" +
                                                     student + "@" + domain + "'><subject>李四/c" + n +
                                                     "</subject><body>" + n + "</body></message>"
                                               : "<message type='groupchat' id='b" + n + "' from='21300@group." +
                                                     domain + "/李四/346/" + n + "'><subject>李四/b" + n +
                                                     "</subject><body>" + n + "</body></message>";
        items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(stanza)}}));
    }
    xmpp::Element batch("message");
    batch.setAttribute("type", "expansion5");
    batch.setAttribute("from", domain);
    batch.setAttribute("to", student + "@" + domain);
    batch.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(std::move(items)))));
    return batch.xml();
}

TEST(ProgramExit, EndsOnTimeWhileAHugeOfflineBatchIsStored) {
    // Under the sanitizers' runtime a busy machine holds the main thread past the exit's
    // grace now and then, with or without the batch; the timing is only told in plain builds.
    if (kSanitized) GTEST_SKIP() << "a timing of the plain builds";
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    chatserver::ProsodyServer::Options options;
    options.accounts = {{data.umcid(), data.chatPassword}, {"school", "harness-secret"}};
    std::string error;
    auto chat = chatserver::ProsodyServer::start(options, &error);
    ASSERT_TRUE(chat) << error;
    xmpp::testing::RecordingDelegate harnessRec;
    auto harness = xmpp::makeGlooxStream();
    harness->setDelegate(&harnessRec);
    ASSERT_TRUE(harness->connect(xmpp::testing::prosodyOptions(*chat, "school", "harness")));
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return harnessRec.has("connect") || harnessRec.has("disconnect"); }));
    ASSERT_TRUE(harness->authenticate("harness-secret"));
    ASSERT_TRUE(xmpp::testing::waitFor([&] { return harnessRec.has("authenticate"); }));
    harness->send(xmpp::Element("presence"));

    const std::string dir = fnd::Paths::documents() + "/batch";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writeFile(dir + "/settings.json", school.settingsJSON(chat.get()));
    const fnd::ValueMap session{{"loginname", fnd::Value(data.loginname)},
                                {"loginpass", fnd::Value(data.password)},
                                {"autologin", fnd::Value("YES")},
                                {"umcid", fnd::Value(345.0)}};
    ASSERT_TRUE(fnd::writePropertyList(dir + "/data.plist", fnd::Value(session), nullptr, 0600));
    const std::string batch = offlineBatch(chat->domain(), data.umcid(), 50000);

    constexpr double kExitAfter = 15;
    Outcome outcome;
    std::atomic<bool> ended{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread program([&] {
        outcome = runProgram("--config " + dir + "/settings.json --documents " + dir + " --exit-after " +
                             std::to_string(static_cast<int>(kExitAfter)));
        ended = true;
    });
    // Once the program has asked for its offline messages, they come: all at once.
    const bool asked = xmpp::testing::waitFor([&] { return harnessRec.has("message:expansion5") || ended; }, 60);
    const double sentAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (asked && !ended) xmpp::testing::sendRaw(*harness, *chat, data.umcid() + "@" + chat->domain(), batch);
    program.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    harness->teardown();

    ASSERT_TRUE(asked && sentAt < kExitAfter - 2) << "the chat was not online in time (" << sentAt << " s)\n"
                                                  << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("did not end in time"), std::string::npos) << outcome.err;
    // The end may take up to three seconds more to store what the chat received.
    EXPECT_LT(seconds, kExitAfter + 2.5 + 3);
    EXPECT_NE(chat->log().find("raw bytes to 1 session"), std::string::npos) << chat->log();
    // The program took the batch up, and said so once.
    EXPECT_NE(outcome.err.find("chat: offline batch of 50000 messages"), std::string::npos);
    // The server does not send them again: every message is stored, or the log counts it.
    std::size_t notStored = 0;
    const std::string lost = "messages received were not stored before the end";
    if (const auto at = outcome.err.find(lost); at != std::string::npos) {
        const auto start = outcome.err.rfind("chat: ", at) + 6;
        notStored = std::stoul(outcome.err.substr(start, at - start));
    }
    DBManager store(dir + "/" + StoreSchema::kDatabaseFileName);
    const std::size_t stored = store.selectFromTable("T_HEADLINE_MSG").size() +
                               store.selectFromTable("T_GROUP_MSG").size();
    EXPECT_EQ(stored + notStored, 50000u) << outcome.err.substr(0, 4000);
}

}  // namespace
