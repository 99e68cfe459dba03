#pragma once
// The logged-in user and the run-time state the whole app shares. The current one is the
// application delegate's globalModel; a user is logged in when its userid holds something.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace audio {
class AudioStream;
}

class GlobalModel;
class QHShareContent;
using GlobalModelPtr = std::shared_ptr<GlobalModel>;

class GlobalModel {
public:
    // The empty model: empty lists and parameter sets, a share record of empty texts.
    GlobalModel();

    // The one shared model, made on first use; only a login fills it.
    static GlobalModelPtr sharedInstance();
    // Forgets the shared model, so the next use makes an empty one (tests, between cases).
    static void resetSharedInstance();

    // Makes the data of a successful login answer the current user: fills the shared model,
    // stores the record, fills both parameter sets, binds the push alias and tags, installs
    // the model as the delegate's globalModel and posts "NSNotification_Login_Success".
    static GlobalModelPtr parseGlobalModelWithLoginDictionary(const Json& data);

    // Restores the current user from the stored record without asking the server, installs
    // it and posts "NSNotification_Login_Success" with {"isLogOut": "1"}.
    static GlobalModelPtr getDBGlobalModel();

    // Stores one field of the user record and makes a fresh current model from the store.
    static void setValue(const std::string& value, const std::string& key);

    // Whether the delegate's current model (not this one) has a user id.
    bool isLogin() const;
    // A new UUID on every call (the request's device id).
    std::string uuid() const;

    // The per-user form of a page address: "123.html" → "123_77.html" for user 77.
    static std::string urlWithUid(const std::string& url);
    // True when the whole text is one integer (white space around it allowed).
    static bool isPureInt(const std::string& text);

    // ---- Device facts, input checks, reminder switches, launch advertisements, contacts
    // (GlobalModelDevice.cpp; DeviceFacts.h, InputChecks.h and Contacts.h tell what they do).
    static std::string deviceString();
    static bool checkPhone(const std::string& text);
    static bool checkPassWordLength(const std::string& text);
    static bool checkIDCard(const std::string& text);
    static bool isOpenSystemMessageSound();
    static void setOpenSystemMessageSound(bool on);
    static bool isOpenSystemMessageVibrate();
    static void setOpenSystemMessageVibrate(bool on);
    static std::vector<std::string> getLoadingAdList();
    static std::optional<std::string> getTheAdImageToShow();
    static std::string getNetWorkType();
    bool isCanVisitAddressBook() const;
    Json getPersonItemByPhone(const std::string& phone) const;
    Json getPersonItem() const;

    // ---- Sharing (GlobalModelShare.cpp): each sender hands the payload to its target's bridge as
    // the message of the current shareModel and records the share in shareDict. Each tells
    // whether the target's client took the payload (false when it is missing or refused it);
    // the SMS sender only records the share, its caller composes the message.
    bool shareLinkToWechatSession(const QHShareContent& content);
    bool shareLinkToWechatTimeline(const QHShareContent& content);
    bool shareLinkToQQ(const QHShareContent& content);
    bool shareLinkToQzone(const QHShareContent& content);
    bool shareLinkToSina(const QHShareContent& content);
    // The share panel's targets 0-4 in its order (WeChat session, WeChat timeline, QQ, QZone,
    // Weibo): whether that client took the link. False for any other target.
    bool shareLinkToTarget(int64_t index, const QHShareContent& content);
    void shareLinkToSms(const QHShareContent& content);
    bool checkWeixinEnable();
    void handleSendResult(int code);
    void weiboSSO();
    // Logs in again without showing anything, with the saved number and password; defined with
    // the login request (api/SilentLogin.cpp, which also offers silentLogin for other callers).
    void login();

    // The parameter sets every request starts from. They are values: a screen takes its copy
    // and adds its own keys; nothing writes into the model's sets.
    Json mustParameters() const;
    Json mustAskParameters() const;

    // ---- Profile, from the login answer and the stored record.
    // Nil and empty differ for these two: nil leaves the key out of the parameter sets.
    std::optional<std::string> userid;
    std::optional<std::string> password;
    std::string username;
    int64_t sex = 0;
    std::string kik;
    std::string qq;
    bool isopenname = false;
    std::string avatar;
    int64_t companyid = 0;
    std::string company;
    std::string account;
    std::string workid;
    std::string insureid;
    std::string personid;
    std::string phone;
    int64_t ue_prncode = 0;
    int64_t ue_citycode = 0;
    std::string province;
    std::string city;
    std::string money;
    int64_t red = 0;
    std::string shell;
    std::string voucher;
    bool isrealname = false;
    std::string realname;
    int64_t type = 0;
    std::string usertype;
    int64_t ifoverdate = 0;
    int64_t sharecount = 0;
    int64_t plancount = 0;
    int64_t answercount = 0;
    Json clauselist;
    int64_t um_pv = 0;
    int64_t userlevel = 0;
    int64_t complete_task = 0;
    std::string skin_name;
    std::string suggest;
    std::string spareTel;
    int64_t agent_level = 0;
    Json agent_mark;
    int64_t c_id = 0;
    std::string c_name;
    int64_t is_will_over = 0;
    std::string s_end_date;
    int64_t ue_level = 0;

    // ---- Transient state: never stored; a restored model starts from the init values.
    int32_t loginRegisterType = 0;
    int32_t addRessLevel = 0;
    std::string weiboToken;
    std::string weiboUserID;
    int32_t shareModel = 0;
    int32_t planSendType = 0;
    int64_t aid = 0;
    int64_t qid = 0;
    std::string captainName;
    std::string shareUrl;
    Json shareDict;
    // The one stream that plays lessons; whoever starts a lesson stops it first, then puts
    // its own stream here.
    std::shared_ptr<audio::AudioStream> audioStream;

private:
    friend class UserDAO;
    // Sets this model's own keys of both parameter sets from its user id and password.
    void fillParameterSets();
    // Copies the profile texts and integers of a login answer or a stored record.
    static void applyProfile(GlobalModel& model, const Json& record, bool fromStore);

    Json mustParameters_;
    Json mustAskParameters_;
};
