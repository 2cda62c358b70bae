#pragma once
// The student's session: who is logged in, where the school's services are, the chat host,
// a few flags and the push token. It is kept in "data.plist" across launches, the password
// apart in the secret store, and every password it has held is masked in the console.
//
// Every field lives behind one mutex: the session is used from the main thread and from
// the global queues of screens that call services in the background, so readers get a
// copy, never a string that another thread is writing.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "facade/ChatUser.h"
#include "platform/foundation/Value.h"
#include "store/SessionToken.h"

class StudentSession {
public:
    using Text = std::optional<std::string>;  // nullopt: unset
    using Number = std::optional<double>;     // nullopt: unset
    using Id = std::optional<std::int64_t>;   // nullopt: unset

    // Session fields: (member, capitalised name for the setter, type).
#define PELX_SESSION_FIELDS(F)                                   \
    F(mcid, Mcid, Id)                                            \
    F(umcid, Umcid, Id)                                          \
    F(xhsid, Xhsid, Text)                                        \
    F(xmppip, Xmppip, Text)                                      \
    F(hksq, Hksq, Text)                                          \
    F(umas, Umas, Text)                                          \
    F(bname, Bname, Text)                                        \
    F(mailAddress, MailAddress, Text)                            \
    F(loginname, Loginname, Text)                                \
    F(loginpass, Loginpass, Text)                                \
    F(autologin, Autologin, Text)                                \
    F(deviceToken, DeviceToken, Text)                            \
    F(loginusername, Loginusername, Text)                        \
    F(online, Online, bool)                                      \
    F(logined, Logined, bool)                                    \
    F(isWifi, IsWifi, bool)                                      \
    F(inIMTab, InIMTab, unsigned long)                           \
    F(newGroupMsgTomcid, NewGroupMsgTomcid, unsigned long)       \
    F(newPersonalMsgTomcid, NewPersonalMsgTomcid, unsigned long) \
    F(newSchoolMsg, NewSchoolMsg, unsigned long)                 \
    F(PELXNewsServiceUrl_Key, PELXNewsServiceUrl_Key, Text)      \
    F(PELXBmServiceUrl, PELXBmServiceUrl, Text)                  \
    F(PELXMainServiceUrl_M, PELXMainServiceUrl_M, Text)          \
    F(PELXMainServiceUrl_Key, PELXMainServiceUrl_Key, Text)      \
    F(PELXMainServiceUrl_ORCL, PELXMainServiceUrl_ORCL, Text)    \
    F(PELXMutualServiceUrl, PELXMutualServiceUrl, Text)          \
    F(PELXEvaluationUrl, PELXEvaluationUrl, Text)                \
    F(hostIp, HostIp, Text)                                      \
    F(isInfomation, IsInfomation, Number)

    // A copy of the whole session, taken under the lock.
    struct Fields {
#define PELX_SESSION_MEMBER(name, Name, Type) Type name{};
        PELX_SESSION_FIELDS(PELX_SESSION_MEMBER)
#undef PELX_SESSION_MEMBER
    };

    static constexpr const char* kSessionFileName = "data.plist";
    static constexpr const char* kPasswordSecretName = "loginpass";
    static constexpr const char* kAutologinYes = "YES";
    static constexpr const char* kAutologinNo = "NO";
    static constexpr const char* kDeviceTokenDefaultsKey = "deviceToken";
    // How long a logout waits for its removals to reach the disk (real time).
    static constexpr double kLogoutWriteSeconds = 3.0;

    StudentSession() = default;

    // A number the school sends as an id (the login answer's, the session file's): the SOAP
    // engine reads numbers as doubles, and only a whole one that a double holds exactly
    // (below 2^53 either way) is the id that was sent. Anything else counts as no id.
    static Id idOf(const std::optional<double>& number);

    // Accessors: mcid() / setMcid(...), one pair per field.
#define PELX_SESSION_ACCESSORS(name, Name, Type) \
    Type name() const;                           \
    void set##Name(Type value);
    PELX_SESSION_FIELDS(PELX_SESSION_ACCESSORS)
#undef PELX_SESSION_ACCESSORS

    Fields fields() const;
    // Changes several fields under one lock, so that no reader sees half of them.
    template <class Change>
    void update(Change change) {
        std::lock_guard lock(mutex_);
        const Id student = s_.umcid;
        change(s_);
        followStudent(student);
    }

    // The session file.
    std::string dataFilePath() const;
    void save();
    // True when the file named a user. Without its password (the secret store's file damaged
    // or removed) the rest is restored as saved, with loginpass unset: the login screen asks
    // for the password before it logs in.
    bool load();
    // The session's file and the stored password go, on the disk when it returns.
    void removeSavedCopy();
    // Forgets the saved session: the file and the stored password go (on the disk when it
    // returns), logined false, autologin "NO". The session ends: every token taken before is
    // refused from now on.
    void forget();
    // A token of the session as it is now, for work started for its student; it is refused
    // once the session ends (a logout) or the user id changes.
    SessionToken token() const;
    // What the chat is handed for the logged-in student, fields and token taken together
    // (none without a user id). A push token only the defaults hold becomes the session's.
    std::optional<ChatUser> chatUser();

    // From here on the console masks the password in every form the SOAP engine may print.
    static void maskInLog(const std::string& password);

private:
    // Moves the password out of the session file whose contents are dict (already read).
    void migratePasswordOutOf(const std::string& filePath, fnd::ValueMap dict, const std::string& password);

    // Under the lock, after a change: another user id is another session.
    void followStudent(const Id& before);

    mutable std::mutex mutex_;
    Fields s_;
    SessionCounter sessions_;
};
