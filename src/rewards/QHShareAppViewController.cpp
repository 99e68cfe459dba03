/*
 * Opens the server's invitation page, then sets the user's shareModel to 0 and joins the share
 * report, keeping the returned handle in a member beside the page.
 */
#include "rewards/QHShareAppViewController.h"

#include "foundation/GlobalModel.h"
#include "platform/webview/WebView.h"
#include "web/WebPageSupport.h"

void QHShareAppViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    web = openWebPage(webMainRestBase() + "invite_app");
    auto user = currentUser() ? currentUser() : GlobalModel::sharedInstance();
    user->shareModel = 0;
    addShareAppNote();
}

void QHShareAppViewController::addShareAppNote() {
    report_ = InviteShareReport::join(std::static_pointer_cast<QHBaseViewController>(shared_from_this()));
}
