#pragma once
// "同行在线": same-city peer posts in the server's order, page by page (the footer always stays),
// a floating button that opens the post composer, and a tap on a post that opens its detail.
// A published post reloads the first page.
#include <memory>

#include "consult/ConsultScreenParts.h"
#include "consult/QHGoRenZhengView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"

class QHPeersOnlineViewController : public PagedListScreen, public QHGoRenZhengViewDelegate {
public:
    static constexpr const char* kCreatePostNotification = "NSNotification_Peers_CreatePost";

    const char* className() const override { return "QHPeersOnlineViewController"; }
    void viewDidLoad() override;

    std::shared_ptr<ui::Button> createBtn;
    // The certification prompt the page builds for uncertified agents (no way shows it).
    std::shared_ptr<QHGoRenZhengView> goRenZhengView;

    void createBtnClick();
    void createPostSucceed();

    // QHGoRenZhengViewDelegate
    void didSelectedGoRenZhengViewBtn(bool isClose) override {}

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;

private:
    core::Observer createPostObserver_;
};
