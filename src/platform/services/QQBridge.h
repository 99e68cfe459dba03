#pragma once
// The QQ client bridge: the app makes its authorisation object at launch and keeps it so the
// bridge can answer URLs that QQ hands back; share requests to QQ and QZone go through it. On
// Linux there is no QQ client: the bridge keeps what it was given and answers through the app's
// open-URL path when asked to (tests, the desktop shell).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services {

// The authorisation object of one QQ application id.
class QQAuth {
public:
    explicit QQAuth(std::string appId) : appId_(std::move(appId)) {}
    const std::string& appId() const { return appId_; }

private:
    std::string appId_;
};
using QQAuthPtr = std::shared_ptr<QQAuth>;

// The content of a share to QQ or QZone.
struct QQApiObject {
    enum class Kind { News, Audio, Image } kind = Kind::News;
    std::string url;
    std::string title;
    std::string description;
    std::string previewImageURL;   // News only
    std::string previewImageData;  // PNG bytes
    std::string data;              // Image only: PNG bytes
    // 1 asks QQ to open its QZone sharing page.
    int cflag = 0;
};

struct SendMessageToQQReq {
    QQApiObject message;
};

// What QQ answers a send with.
enum QQApiSendResultCode : int {
    EQQAPISENDSUCESS = 0,
    EQQAPIQQNOTINSTALLED = 1,
    EQQAPIQQNOTSUPPORTAPI = 2,
    EQQAPIMESSAGETYPEINVALID = 3,
    EQQAPIMESSAGECONTENTNULL = 4,
    EQQAPIMESSAGECONTENTINVALID = 5,
    EQQAPIAPPNOTREGISTED = 6,
    EQQAPISENDFAILD = -1,
};

class QQBridge {
public:
    virtual ~QQBridge() = default;
    static QQBridge& shared();

    virtual QQAuthPtr makeAuth(const std::string& appId) = 0;
    virtual bool isQQInstalled() = 0;
    // A QQ message request, and the QZone request of the audio kind.
    virtual int sendReq(const SendMessageToQQReq& request) = 0;
    virtual int sendReqToQZone(const SendMessageToQQReq& request) = 0;
    // Reads an address QQ handed back; false when it is not of this app's QQ scheme.
    virtual bool handleOpenURL(const std::string& url) = 0;
    // "QQ" and the app id as eight or more upper-case hex digits; empty before any auth object.
    virtual std::string urlScheme() const = 0;
};

// Whether the client "is installed" comes from the setting "services.qq.clientInstalled".
class LinuxQQBridge final : public QQBridge {
public:
    static LinuxQQBridge& instance();

    QQAuthPtr makeAuth(const std::string& appId) override;
    bool isQQInstalled() override;
    int sendReq(const SendMessageToQQReq& request) override;
    int sendReqToQZone(const SendMessageToQQReq& request) override;
    bool handleOpenURL(const std::string& url) override;
    std::string urlScheme() const override;

    // The application ids of every authorisation object made, in order.
    std::vector<std::string> authAppIds() const;

    struct Sent {
        SendMessageToQQReq request;
        bool toQZone = false;  // sent with the QZone request
    };
    std::vector<Sent> sentRequests() const;
    void clearRequests();
    // The result code of the last address QQ handed back (-1 before any).
    int lastResult() const;

    // "QQ<hex id>://response_from_qq?error=<code>", handed to the app as QQ does.
    std::string answerURL(int error) const;
    bool answer(int error);

    // "QQ" and the hex form of a decimal app id; "" when the id is not a number.
    static std::string schemeForAppId(const std::string& appId);

private:
    int send(const SendMessageToQQReq& request, bool toQZone);
    mutable std::mutex mutex_;
    std::vector<std::string> authAppIds_;
    std::vector<Sent> sent_;
    int lastResult_ = -1;
};

}  // namespace services
