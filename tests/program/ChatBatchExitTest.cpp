// The program against a chat server that sends 50,000 offline messages in one batch: the
// program stores them a step at a time with its loop turning, so --exit-after still ends it
// on time (not the watchdog, which ends a program whose main thread is held), and what it
// received is stored before it ends, or counted in the log where the end's time ran out. A
// SIGTERM while a batch is stored takes the same end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "RunProgram.h"
#include "chat-server/Process.h"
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

// The sample student with a saved session at the local school and at a chat server where a
// harness plays the school's side, in a documents folder of her own; the program started on
// it, in the background.
class ChatBatchExit : public ::testing::Test {
protected:
    void SetUp() override {
        chatserver::ProsodyServer::Options options;
        options.accounts = {{data.umcid(), data.chatPassword}, {"school", "harness-secret"}};
        std::string error;
        chat = chatserver::ProsodyServer::start(options, &error);
        ASSERT_TRUE(chat) << error;
        harness->setDelegate(&harnessRec);
        ASSERT_TRUE(harness->connect(xmpp::testing::prosodyOptions(*chat, "school", "harness")));
        ASSERT_TRUE(xmpp::testing::waitFor([&] { return harnessRec.has("connect") || harnessRec.has("disconnect"); }));
        ASSERT_TRUE(harness->authenticate("harness-secret"));
        ASSERT_TRUE(xmpp::testing::waitFor([&] { return harnessRec.has("authenticate"); }));
        harness->send(xmpp::Element("presence"));

        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        writeFile(dir + "/settings.json", school.settingsJSON(chat.get()));
        const fnd::ValueMap session{{"loginname", fnd::Value(data.loginname)},
                                    {"loginpass", fnd::Value(data.password)},
                                    {"autologin", fnd::Value("YES")},
                                    {"umcid", fnd::Value(345.0)}};
        ASSERT_TRUE(fnd::writePropertyList(dir + "/data.plist", fnd::Value(session), nullptr, 0600));
    }
    void TearDown() override {
        if (program > 0) chatserver::stopProgram(program);
        if (harness) harness->teardown();
    }

    void start(double exitAfter) {
        program = chatserver::startProgram({CAMPUS_PROGRAM, "--config", dir + "/settings.json", "--documents", dir,
                                            "--exit-after", std::to_string(static_cast<int>(exitAfter))},
                                           dir + "/campus.log");
        ASSERT_GT(program, 0);
    }
    // Once the program has asked for its offline messages, they come: all at once. False when
    // it did not ask, or ended, within `seconds`.
    bool sendBatchWhenAsked(int count, double seconds) {
        const bool asked = xmpp::testing::waitFor([&] { return harnessRec.has("message:expansion5") || ended(0); },
                                                  seconds);
        if (!asked || program < 0) return false;
        xmpp::testing::sendRaw(*harness, *chat, data.umcid() + "@" + chat->domain(),
                               offlineBatch(chat->domain(), data.umcid(), count));
        return true;
    }
    // How the program ended within `seconds` (none: it still runs).
    std::optional<int> ended(double seconds) {
        const auto end = program > 0 ? programtest::endOf(program, seconds) : std::nullopt;
        if (end) program = -1;
        return end;
    }
    std::string log() const { return programtest::readFile(dir + "/campus.log"); }
    // Every message of the batch is stored, or the log counts it: the server does not send
    // them again.
    ::testing::AssertionResult storedOrCounted(std::size_t count) const {
        const std::string err = log();
        std::size_t notStored = 0;
        const std::string lost = "messages received were not stored before the end";
        if (const auto at = err.find(lost); at != std::string::npos) {
            const auto start = err.rfind("chat: ", at) + 6;
            notStored = std::stoul(err.substr(start, at - start));
        }
        DBManager store(dir + "/" + StoreSchema::kDatabaseFileName);
        const std::size_t stored = store.selectFromTable("T_HEADLINE_MSG").size() +
                                   store.selectFromTable("T_GROUP_MSG").size();
        if (stored + notStored == count) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << stored << " stored and " << notStored << " counted of " << count << "\n"
                                             << err.substr(0, 4000);
    }

    localschool::SampleData data = [] {
        auto d = localschool::sampleData();
        d.completeProfile();
        return d;
    }();
    localschool::LocalSchool school{data};
    std::unique_ptr<chatserver::ProsodyServer> chat;
    xmpp::testing::RecordingDelegate harnessRec;
    std::unique_ptr<xmpp::Stream> harness = xmpp::makeGlooxStream();
    const std::string dir = fnd::Paths::documents() + "/batch";
    int program = -1;
};

TEST_F(ChatBatchExit, EndsOnTimeWhileAHugeOfflineBatchIsStored) {
    // Under the sanitizers' runtime a busy machine holds the main thread past the exit's
    // grace now and then, with or without the batch; the timing is only told in plain builds.
    if (kSanitized) GTEST_SKIP() << "a timing of the plain builds";
    constexpr double kExitAfter = 15;
    const auto start = std::chrono::steady_clock::now();
    this->start(kExitAfter);
    const bool sent = sendBatchWhenAsked(50000, 60);
    const double sentAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto end = ended(60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_TRUE(sent && sentAt < kExitAfter - 2) << "the chat was not online in time (" << sentAt << " s)\n" << log();
    EXPECT_EQ(end, std::optional<int>(0)) << log();
    EXPECT_EQ(log().find("did not end in time"), std::string::npos) << log();
    // The end may take up to three seconds more to store what the chat received.
    EXPECT_LT(seconds, kExitAfter + 2.5 + 3);
    EXPECT_NE(chat->log().find("raw bytes to 1 session"), std::string::npos) << chat->log();
    // The program took the batch up, and said so once.
    EXPECT_NE(log().find("chat: offline batch of 50000 messages"), std::string::npos);
    EXPECT_TRUE(storedOrCounted(50000));
}

// A desktop's logout (SIGTERM) while the batch is being stored ends the program as closing
// its window does: what the chat server handed over is stored, or counted.
TEST_F(ChatBatchExit, ASignalWhileTheBatchIsStoredStoresOrCountsEveryMessage) {
    constexpr int kMessages = 5000;
    start(300);
    ASSERT_TRUE(sendBatchWhenAsked(kMessages, 60)) << log();
    const std::string taken = "chat: offline batch of " + std::to_string(kMessages) + " messages";
    ASSERT_TRUE(
        xmpp::testing::waitFor([&] { return log().find(taken) != std::string::npos; }, programtest::kGuardSeconds))
        << log();
    ASSERT_EQ(::kill(program, SIGTERM), 0);
    EXPECT_EQ(ended(programtest::kGuardSeconds), std::optional<int>(0)) << log();
    EXPECT_TRUE(storedOrCounted(kMessages));
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + StoreSchema::kDatabaseFileName + "-wal"));
}

}  // namespace
