#pragma once
// The chat protocol: the custom message stanzas the client sends and the handlers of
// what the server sends. No state of its own: senders build one stanza from their
// arguments and the student of the current session and hand it to that session's stream
// (lost when there is none); handlers write the local store for that student and post the
// named notifications.
//
// Every notification is delivered on the main thread: one posted from another thread (the
// keep-alive queue, the member-list work) is handed to the main queue first, so screens
// can observe them without caring where they came from.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/xmpp/Element.h"
#include "store/records/GroupMsgXMPP.h"
#include "store/records/HeadLineXMPP.h"

class XMPPXmlManager {
public:
    // Message types.
    static constexpr const char* kTypeChat = "chat";
    // A standard client's one-to-one message may also be "normal", or have no type (which
    // reads as "normal"): stored as "chat" is.
    static constexpr const char* kTypeNormal = "normal";
    static constexpr const char* kTypeGroupChat = "groupchat";
    static constexpr const char* kTypeWebChat = "webchat";
    static constexpr const char* kTypeWebReply = "webreply";
    static constexpr const char* kTypePlatform = "expansion1";
    static constexpr const char* kTypeLogout = "expansion2";
    static constexpr const char* kTypeReceipt = "expansion3";
    static constexpr const char* kTypeOfflineGroupMsg = "expansion4";
    static constexpr const char* kTypeOffline = "expansion5";
    static constexpr const char* kTypeGroupList = "expansion6";
    static constexpr const char* kTypeHistory = "expansion7";
    static constexpr const char* kTypeGroupMsg = "expansion8";
    static constexpr const char* kTypeNegative = "expansion9";

    // Texts and keys.
    static constexpr const char* kIdentityStudent = "学生";
    static constexpr const char* kStrangerName = "陌生人";
    static constexpr const char* kNewGroupName = "新群组,请刷新群组";
    static constexpr const char* kCheckDefaultsKey = "check";
    static constexpr const char* kSoundName = "newmail";
    static constexpr const char* kSoundType = "wav";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* kTimeOrderFormat = "yyyyMMddHHmmss";
    static constexpr std::int64_t kRecentTypeGroup = 112;
    static constexpr std::int64_t kRecentTypeHeadline = 113;
    static constexpr std::int64_t kRecentBTypeNew = -2;
    static constexpr double kUnsentThreshold = 5.0;
    // Messages of a batch stored in one step (one transaction) before the main loop turns.
    static constexpr std::size_t kBatchStep = 200;

    // Whether a message of this type is one-to-one: "chat", "normal" or none.
    static bool isOneToOneType(const std::string& type);

    // --- addresses ---
    static std::string userAddress(std::int64_t umcid);    // "1001@<domain>"
    static std::string roomAddress(std::int64_t groupid);  // "12@group.<domain>"
    // The own bare address ("" without a user id).
    static std::string ownAddress();
    // The user id of a user's address on the chat domain ("1001@<domain>", with or without
    // a resource); nullopt for any other address.
    static std::optional<std::int64_t> userIdOf(const std::string& address);
    // The group number of a room's address ("12@group.<domain>", with or without what
    // follows the "/"); nullopt for any other address.
    static std::optional<std::int64_t> roomIdOf(const std::string& address);

    // --- senders ---
    static void sendPlatform();
    static void sendLogout();
    static void getGroupList();
    static void getOfflineMessage();
    static void sendHeadlineMsg(const HeadLineXMPP& message);
    static void sendGroupMsg(const GroupMsgXMPP& message);
    static void sendSchoolReceipt(std::int64_t conid);
    static void sendNormalReceiptUmcidTo(const std::string& msgid, const std::string& to);
    // Asks a room for its messages from a sequence number on ("<group>/<start>/<count>/expansion7").
    static void sendGroupHistoryRequest(std::int64_t groupid, const std::string& start, int count);

    // The stanzas themselves (what the senders send).
    static xmpp::Element platformStanza();
    static xmpp::Element headlineStanza(const HeadLineXMPP& message);
    static xmpp::Element groupStanza(const GroupMsgXMPP& message);

    // --- handlers (main queue) ---
    // What became of a message a handler was given. The stream acknowledges it unless it
    // is Later: the server then keeps it, and what came after it, for the next login.
    enum class Fate {
        Stored,   // stored now or before, or nothing of it is to be kept
        Dropped,  // dropped on purpose: for its sender, for what it lacks, a chat state
        Refused,  // the store refuses it and would at every delivery: dropped, with a line
        Later,    // the store could not take it now (busy, locked, full, closed, the session over)
    };
    struct Handled {
        Fate fate = Fate::Stored;
        bool sound = false;  // what the handler's type plays the sound for
    };
    // One delivery of messages: one stream's, or one batch's. A one-to-one message with an
    // id of the client's making (derivedMessageId below) that the server kept (its delay
    // stamp says so, or it came in a batch) is known again in a later delivery; two alike in
    // one delivery are two messages, told apart by how many came before.
    struct Delivery {
        bool kept = false;  // a batch: the server kept every message of it
        std::unordered_map<std::string, int> copies;
    };

    // School notices come only from the trusted senders (the server's and the group
    // service's own addresses, ChatSettings) with a JSON object; one-to-one messages only
    // from another user of the chat domain to the logged-in student; room messages only
    // from a room of the group domain, with a message id, a number and a sender, as the
    // student's own only when the room's address has exactly its four parts with the
    // student's id. What is dropped for who sent it or for what it lacks is said in one log
    // line each. A one-to-one message ("chat", "normal" or no type) without a body (a chat
    // state) is no message: dropped without a line. One with a body is kept under the id
    // of its subject ("name/id"), else its stanza's id, else an id made of its sender, the
    // time it names (a createDate as written, else a delay stamp by its instant in UTC),
    // subject and text: the same when the server sends again what it kept (a delay stamp),
    // and a new one for a message that came as it was written (no stamp), however alike; one
    // that names no time gets a fresh id each time it comes. It was sent at its
    // createDate when that is exactly "yyyy-MM-dd HH:mm:ss" and a time the sort key holds
    // (timeOrderOf), else at its delay stamp, else now. The subject is the protocol's
    // "name/id" only where the stanza has no id or the same id as the subject's last part: a
    // standard client's topic may hold a "/" too ("Re: 1/2"). A one-to-one message already
    // stored (the same id from the same sender) is answered again and stored once.
    // Receipts go only for what is stored: a message or notice the store refused is not
    // answered, so the server sends it again.
    static Handled receiveShoolNotify(const xmpp::Element& message);
    static Handled receiveHeadlineMsg(const xmpp::Element& message, Delivery* delivery = nullptr);
    static Handled receiveHeadlineReceipt(const xmpp::Element& message);
    static Handled receiveGroupMsg(const xmpp::Element& message);
    static Handled receiveGroupNormal(const xmpp::Element& message);
    static Handled receiveGroupList(const xmpp::Element& message);
    // Any IQ; only a member list from a room acts (its store work on the worker pool).
    static void receiveGroupMember(const xmpp::Element& iq);
    // The batches: the offline messages ("expansion5") and a group's history ("expansion7").
    // A batch is stored kBatchStep messages at a time, each step in one transaction, with
    // the main loop turning between steps (later steps run from the main queue); the log
    // names its size once, and what its messages would post (and the sound) comes once, at
    // its end, when whenDone runs too, told whether it is done: none of its messages left
    // for later (Fate::Later), and every step committed. A batch still running when the
    // logged-in student changes stops there, not done.
    static void receiveOfflineMessage2(const xmpp::Element& message, std::function<void(bool stored)> whenDone = {});
    static void receiveOfflineMessage(const xmpp::Element& message, std::function<void(bool stored)> whenDone = {});
    static void receivePlatform(const xmpp::Element& message);

    // An orderly end (main thread): what was received is stored before the store closes.
    // The batches under way take their remaining steps at once, then `handle` stores each
    // of `messages` (saying whether it is done with it: not left for later), kBatchStep of
    // them in one transaction, until all are stored or the deadline has passed. Once a
    // step is committed what it answers is sent, and `done` is told of each of its messages
    // in order (false for all of a step that was not). Nothing is announced any more. How
    // many were left unstored is returned.
    static std::size_t storeBeforeEnd(fnd::MonoTime deadline, std::deque<xmpp::Element> messages,
                                      const std::function<bool(const xmpp::Element&)>& handle,
                                      const std::function<void(bool stored)>& done);

    // A "groupchat" message, live or in an offline batch: an own echo (the subject has
    // exactly two parts and a stored group message has the second as its dataid) goes to
    // receiveGroupNormal, one with an id to receiveGroupMsg with the sound, one without an
    // id nowhere. One that is not from a room is none: dropped, with one line when it has
    // a body, and no sound.
    static Handled receiveGroupChat(const xmpp::Element& message);
    // A message of a type no handler takes ("headline", "error", ...): one log line when it
    // has a body, with its type and sender and none of its words (inside a batch, counted
    // for the batch's line); without a body, nothing.
    static Handled ignoreUnhandled(const xmpp::Element& message);

    // --- the unsent-message check (keep-alive queue) ---
    static void checkSendMessageState();
    static void sendGroupMsgFaild(const GroupMsgXMPP& message);
    static void sendHeadlineMsgFaild(const HeadLineXMPP& message);

    static void playMsgSound();

    // Helpers shared by the handlers.
    static std::string now();  // "yyyy-MM-dd HH:mm:ss"
    // The delay stamp of a message (urn:xmpp:delay, else jabber:x:delay) as the store writes
    // times ("yyyy-MM-dd HH:mm:ss", the device's zone); nullopt without a readable one.
    static std::optional<std::string> delayedSendTime(const xmpp::Element& message);
    // The sort key of a time text: its digits, "yyyyMMddHHmmss", read as a number. The text
    // is a wall time, read the same in every zone: exactly "yyyy-MM-dd HH:mm:ss", a day
    // and time of the calendar, whether or not the device's zone skips or repeats that
    // hour. 0 for any other text, and for a time the clock cannot hold (its span, a day
    // inside either end, so that no zone's offset takes it past them).
    static double timeOrderOf(const std::string& sendtime);
    // Posts on the main thread (queued there when called elsewhere).
    static void postOnMain(const std::string& name);

private:
    static void send(const xmpp::Element& stanza);

    // While a step of a batch runs (main thread only): what its messages post and play,
    // each once, and how many were dropped or of a type no handler takes, for the batch's
    // end.
    struct Coalesced {
        std::vector<std::string> posts;
        bool sound = false;
        std::size_t dropped = 0;
        std::size_t ignored = 0;
        std::size_t unreadable = 0;        // a body that is not the JSON its type carries
        std::size_t refused = 0;           // for good
        std::size_t later = 0;             // left for the server to send again
        std::vector<xmpp::Element> sends;  // go out once the step's messages are stored
    };
    static inline Coalesced* coalescing_ = nullptr;
    // During storeBeforeEnd: its deadline, and how many messages were left.
    static inline std::optional<fnd::MonoTime> endingBy_;
    static inline std::size_t leftAtEnd_ = 0;
    friend struct BatchSteps;
    // A message dropped for its sender: one log line (counted instead inside a batch).
    static void drop(const std::string& line);
    // A message whose body cannot be read, with its kind: dropped with one line naming its
    // kind and sender (counted instead inside a batch, among what could not be read).
    static void dropUnreadable(const std::string& kind, const xmpp::Element& message, const std::string& why);
    // A message whose store steps were not committed, said in one line: left for the
    // server to send again (Later), or, as the store would refuse it at every delivery,
    // dropped (Refused; counted instead inside a batch, as what is left for later).
    static Handled notStored(bool everyTime, const std::string& what);
    // Whether a group message comes from anything but a room of the group domain: then it
    // is dropped, with one line when it has a body.
    static bool notFromARoom(const xmpp::Element& message);
};
