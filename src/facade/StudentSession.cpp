#include "facade/StudentSession.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/SecretStore.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "soap/core/SoapValue.h"

namespace {

constexpr unsigned kSessionFileMode = 0600;

// Keys of "data.plist", in the order they were always written. The password is no longer
// one of them: it lives in the secret store.
enum class KeyKind { Text, Number };
struct SessionKey {
    const char* key;
    KeyKind kind;
};
constexpr SessionKey kLoadOrder[] = {
    {"loginname", KeyKind::Text},
    {"loginpass", KeyKind::Text},
    {"autologin", KeyKind::Text},
    {"loginusername", KeyKind::Text},
    {"mcid", KeyKind::Number},
    {"umcid", KeyKind::Number},
    {"bname", KeyKind::Text},
    {"xhsid", KeyKind::Text},
    {"xmppip", KeyKind::Text},
    {"hksq", KeyKind::Text},
    {"PELXBmServiceUrl", KeyKind::Text},
    {"PELXMainServiceUrl_Key", KeyKind::Text},
    {"PELXMainServiceUrl_ORCL", KeyKind::Text},
    {"PELXMutualServiceUrl", KeyKind::Text},
    {"PELXNewsServiceUrl_Key", KeyKind::Text},
    {"PELXEvaluationUrl", KeyKind::Text},
};

// The session field that a key of "data.plist" holds.
StudentSession::Text* textField(StudentSession::Fields& s, std::string_view key) {
    if (key == "loginname") return &s.loginname;
    if (key == "loginpass") return &s.loginpass;
    if (key == "autologin") return &s.autologin;
    if (key == "loginusername") return &s.loginusername;
    if (key == "bname") return &s.bname;
    if (key == "xhsid") return &s.xhsid;
    if (key == "xmppip") return &s.xmppip;
    if (key == "hksq") return &s.hksq;
    if (key == "PELXBmServiceUrl") return &s.PELXBmServiceUrl;
    if (key == "PELXMainServiceUrl_Key") return &s.PELXMainServiceUrl_Key;
    if (key == "PELXMainServiceUrl_ORCL") return &s.PELXMainServiceUrl_ORCL;
    if (key == "PELXMutualServiceUrl") return &s.PELXMutualServiceUrl;
    if (key == "PELXNewsServiceUrl_Key") return &s.PELXNewsServiceUrl_Key;
    if (key == "PELXEvaluationUrl") return &s.PELXEvaluationUrl;
    return nullptr;
}
StudentSession::Id* idField(StudentSession::Fields& s, std::string_view key) {
    if (key == "mcid") return &s.mcid;
    if (key == "umcid") return &s.umcid;
    return nullptr;
}

// Every password this process has held is masked in the console lines, in the forms the
// SOAP engine may print it: plain, as markup text, and in the doubly escaped wire form.
class PasswordMasker {
public:
    static PasswordMasker& instance() {
        static auto* m = new PasswordMasker;  // lives as long as the logger may call it
        return *m;
    }
    void remember(const std::string& password) {
        if (password.empty()) return;
        std::call_once(registered_,
                       [this] { fnd::Log::addMasker([this](std::string line) { return mask(std::move(line)); }); });
        const std::string wire = soap::wireText(password);
        std::lock_guard lock(mutex_);
        for (const std::string& form :
             {password, markup(password, false), markup(password, true), wire, markup(wire, false)})
            if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
        // Longest first, so that a password inside another's escaped form is not half-masked.
        std::sort(forms_.begin(), forms_.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }

private:
    static std::string markup(const std::string& text, bool quotes) {
        std::string out;
        for (char c : text) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (quotes && c == '"') out += "&quot;";
            else if (quotes && c == '\'') out += "&apos;";
            else out += c;
        }
        return out;
    }
    std::string mask(std::string line) {
        std::lock_guard lock(mutex_);
        for (const std::string& form : forms_) {
            for (std::size_t at = line.find(form); at != std::string::npos; at = line.find(form, at + 6))
                line.replace(at, form.size(), "******");
        }
        return line;
    }

    std::once_flag registered_;
    std::mutex mutex_;
    std::vector<std::string> forms_;
};

}  // namespace

// --- accessors --------------------------------------------------------------------------

namespace {
template <class T>
void maskIfPassword(std::string_view, const T&) {}
void maskIfPassword(std::string_view field, const StudentSession::Text& value) {
    if (field == StudentSession::kPasswordSecretName && value) PasswordMasker::instance().remember(*value);
}
}  // namespace

// clang-format off: the trailing return type keeps the field types unqualified, and the
// formatter takes it for an arrow.
#define PELX_SESSION_ACCESSOR_DEFS(name, Name, Type) \
    auto StudentSession::name() const->Type {        \
        std::lock_guard lock(mutex_);                \
        return s_.name;                              \
    }                                                \
    void StudentSession::set##Name(Type value) {     \
        maskIfPassword(#name, value);                \
        std::lock_guard lock(mutex_);                \
        const Id student = s_.umcid;                 \
        s_.name = std::move(value);                  \
        followStudent(student);                      \
    }
PELX_SESSION_FIELDS(PELX_SESSION_ACCESSOR_DEFS)
#undef PELX_SESSION_ACCESSOR_DEFS
// clang-format on

StudentSession::Id StudentSession::idOf(const std::optional<double>& number) {
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (!number || !std::isfinite(*number) || *number != std::trunc(*number) || std::fabs(*number) >= kExact)
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

SessionToken StudentSession::token() const {
    std::lock_guard lock(mutex_);
    return sessions_.token(s_.umcid);
}

std::optional<ChatUser> StudentSession::chatUser() {
    // An earlier version kept the push token in the defaults only.
    const fnd::Value saved = fnd::UserDefaults::standard().object(kDeviceTokenDefaultsKey);
    std::lock_guard lock(mutex_);
    if (!s_.umcid) return std::nullopt;
    if (!s_.deviceToken) s_.deviceToken = saved.isText() ? *saved.text() : std::string();
    return ChatUser{.umcid = *s_.umcid,
                    .session = sessions_.token(s_.umcid),
                    .name = s_.loginusername,
                    .chatHost = s_.xmppip.value_or(""),
                    .schoolBase = s_.bname.value_or(""),
                    .deviceToken = *s_.deviceToken};
}

void StudentSession::followStudent(const Id& before) {
    if (s_.umcid != before) sessions_.moveOn();
}

StudentSession::Fields StudentSession::fields() const {
    std::lock_guard lock(mutex_);
    return s_;
}

void StudentSession::maskInLog(const std::string& password) { PasswordMasker::instance().remember(password); }

// --- the session file -------------------------------------------------------------------

std::string StudentSession::dataFilePath() const { return fnd::Paths::inDocuments(kSessionFileName); }

void StudentSession::save() {
    const Fields now = fields();
    Fields copy = now;
    fnd::ValueMap dict;
    for (const SessionKey& k : kLoadOrder) {
        if (std::string_view(k.key) == kPasswordSecretName) continue;
        if (k.kind == KeyKind::Number) {
            // Written as reals, as the file has always held them.
            if (const Id* n = idField(copy, k.key); n && *n) dict[k.key] = static_cast<double>(**n);
        } else if (const Text* t = textField(copy, k.key); t && *t) {
            dict[k.key] = **t;
        }
    }
    auto& secrets = device::SecretStore::shared();
    if (now.loginpass) secrets.setSecret(kPasswordSecretName, *now.loginpass);
    else secrets.removeSecret(kPasswordSecretName);
    fnd::writePropertyListLater(dataFilePath(), fnd::Value(dict), kSessionFileMode, "saveUserData: ");
}

bool StudentSession::load() {
    const std::string path = dataFilePath();
    std::string error;
    bool absent = false;
    const std::optional<fnd::Value> file = fnd::readPropertyListAsWritten(path, &error, &absent);
    if (absent) return false;
    if (!file || !file->isMap())
        fnd::Log::line("loadUserData: " + (file ? path + ": no dictionary" : error) + "; no saved session");
    const fnd::ValueMap empty;
    const fnd::ValueMap& dict = file && file->isMap() ? *file->map() : empty;

    // A password still in the file (written before it moved out) wins over the store's:
    // it belongs to this session. It is moved to the store and dropped from the file.
    const fnd::Value& oldPassword = dict.count(kPasswordSecretName) ? dict.at(kPasswordSecretName) : fnd::Value();
    if (oldPassword.isText()) migratePasswordOutOf(path, dict, *oldPassword.text());

    bool restored = false, lostPassword = false;
    {
        std::lock_guard lock(mutex_);
        const Id student = s_.umcid;
        for (const SessionKey& k : kLoadOrder) {
            auto it = dict.find(k.key);
            const fnd::Value stored = it == dict.end() ? fnd::Value() : it->second;
            if (k.kind == KeyKind::Number) {
                // Held as a real: read with the same guard as the login answer's number.
                *idField(s_, k.key) = stored.isNumber() ? idOf(stored.real()) : std::nullopt;
            } else if (std::string_view(k.key) == kPasswordSecretName) {
                if (oldPassword.isText()) s_.loginpass = *oldPassword.text();
                else if (file && file->isMap())
                    s_.loginpass = device::SecretStore::shared().secret(kPasswordSecretName);
                else s_.loginpass.reset();
            } else {
                *textField(s_, k.key) = stored.isText() ? Text(*stored.text()) : std::nullopt;
            }
        }
        restored = s_.umcid.has_value();
        if (s_.loginpass) PasswordMasker::instance().remember(*s_.loginpass);
        // The password's file damaged or removed: the rest of the session is whole, autologin
        // too. It opens the tabs offline as ever; where a login is due, the login screen asks
        // for the password (sent without one, the login would be refused, and a refusal ends
        // the saved session).
        lostPassword = restored && !s_.loginpass;
        followStudent(student);
    }
    if (lostPassword)
        fnd::Log::line("loadUserData: no saved password in " + device::SecretStore::shared().path() +
                       "; the session opens offline, and a login asks for the password");
    return restored;
}

void StudentSession::migratePasswordOutOf(const std::string& filePath, fnd::ValueMap dict,
                                          const std::string& password) {
    PasswordMasker::instance().remember(password);
    // At once: the file keeps the password until the store surely has it.
    if (!device::SecretStore::shared().setSecret(kPasswordSecretName, password, device::SecretStore::Write::Now))
        return;
    dict.erase(kPasswordSecretName);
    std::string error;
    if (!fnd::writePropertyList(filePath, fnd::Value(dict), &error, kSessionFileMode))
        fnd::Log::line("loadUserData: " + error);
}

void StudentSession::removeSavedCopy() {
    auto& files = fnd::FilesWrittenLater::shared();
    // The password first: a kill between the two must not leave it behind the session.
    device::SecretStore::shared().removeSecret(kPasswordSecretName);
    files.remove(dataFilePath(), "removeSavedCopy: ");
    // On the disk before the login form shows, with the changes asked for before it (the
    // settings' removal): a crash after a logout must not log the student in again at the
    // next start. A wait for the disk on the main thread, at a logout the student asked for;
    // a disk that does not answer holds it a few seconds at most.
    (void)files.synchronizeOrSay(kLogoutWriteSeconds, "Logout");
}

void StudentSession::forget() {
    sessions_.moveOn();
    removeSavedCopy();
    std::lock_guard lock(mutex_);
    s_.logined = false;
    s_.autologin = kAutologinNo;
}
