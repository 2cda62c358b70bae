#pragma once
// The main service's calls (facade->main()): the account and profile, the feedback, the
// avatar, the answers to school notifications, the version check and the click upload.
// Each call makes its own binding, sends one request and blocks until the answer is in.
#include <optional>
#include <string>

#include "facade/FacadePart.h"
#include "facade/MainRecords.h"
#include "facade/Reply.h"
#include "store/SqliteConnection.h"

class MainCalls : public FacadePart {
public:
    explicit MainCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    // The avatar: the picture (Base64) under the file name; the school's false is a refusal.
    Reply<void> uploadHeadImageWithBinDataAndFileName(const Text& binData, const Text& fileName);
    // The avatar upload of the settings and profile screens (a worker's call): the picture,
    // already a JPEG, goes up in Base64 as "<umcid>.jpg".
    Reply<void> uploadHeadImageJpeg(const std::string& jpeg);
    // The avatar's address on the school's server and its image-cache key.
    std::string headImageKey() const;
    // A notification's answer (a choice, or " " for a read receipt).
    Reply<void> savePelxSmsRecvVlause(Id id, const Text& value);
    // Everyone's counts of a notification's answer, as "n|count#n|count".
    Reply<std::string> getPelxSmsRecv(Id id);
    // The feedback text; the school's false is a refusal.
    Reply<void> addOpinion(const Text& text);
    // The password change. Refused with the school's code: these two, or another below 1.
    static constexpr long kWrongOldPassword = -1;
    static constexpr long kServerUpgrading = -3;
    Reply<void> modifyPassworkdNewPassword(const Text& oldPassword, const Text& newPassword);
    // Profile completion and the mail change: any text but "true" is a refusal, with that
    // text as its reason.
    Reply<void> submitSelInfoPhoneQQ(const Text& mail, const Text& phone, const Text& qq);
    Reply<void> modifyMailNewMailPassWord(const Text& oldMail, const Text& newMail, const Text& password);
    // The phone change; the school's false is a refusal.
    Reply<void> modifyPhoneNumPassword(const Text& newPhone, const Text& password);
    // The version check: the version the school offers, or none (a list of neither 4 nor 5
    // items offers none).
    Reply<std::optional<NewVersion>> versionUpdateNew();
    // Uploads the click record (the first row of "T_CLICK_ONE"); the school's false is a
    // refusal, a row with a NULL column is sent nowhere (not reached). The row that was read
    // is handed back in *sent, so that the caller removes only those stamps and keeps the
    // ones recorded while the call was under way.
    Reply<void> submitClickRecord(DBRow* sent = nullptr);
    // The upload text of a click row: "key|stamp|" per stamp in column order, the last
    // "|" dropped; nothing when a column holds NULL.
    static std::optional<std::string> clickRecordText(const DBRow& row);
};
