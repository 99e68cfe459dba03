#pragma once
// "内容详情": one peer post in full over the answers agents gave it (page by page), a reply bar
// for agents who may still answer, the private-post notice for agents other than the poster,
// and the peer conversation behind an answer for the poster and that answer's author.
#include <cstdint>
#include <memory>
#include <string>

#include "consult/AnswerThreadScreen.h"
#include "consult/ConsultScreenParts.h"
#include "foundation/PagedList.h"
#include "foundation/QHHelper.h"
#include "foundation/QHReadReplyView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

class QHMyPeersDetailViewController : public AnswerThreadScreen, public QHScreenValues {
public:
    static constexpr double kBottomBarHeight = 52;

    QHMyPeersDetailViewController();

    const char* className() const override { return "QHMyPeersDetailViewController"; }

    // The post id (screen value "id_").
    int64_t id_ = 0;
    void setScreenValue(const std::string& key, const Json& value) override;

    // ---- State (read by tests).
    Json dataDic = Json::object();
    const Json& dataArray() const { return answers_.records(); }
    int64_t page() const { return answers_.page(); }
    bool isLoading() const { return answers_.isLoading(); }
    ui::ViewPtr topView;
    ui::ViewPtr topBgView;
    std::shared_ptr<ui::Button> avatarBtn;
    ui::LabelPtr nameLabel;
    ui::ImageViewPtr levalIcon;
    ui::LabelPtr cityCompanyLabel;
    ui::LabelPtr timeLabel;
    ui::LabelPtr contentLabel;
    ui::LabelPtr statusLabel;
    ui::ViewPtr barView;
    std::shared_ptr<ui::Button> replyBarButton;

    void barButtonItemClick(const ui::Button& sender);
    void sendText(const std::string& text);
    void checkCanReplay();

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // QHReadReplyViewDelegate
    void didFinishReadReplyAction(bool isSend, const std::string& content) override;

private:
    std::weak_ptr<QHMyPeersDetailViewController> weakSelf();
    Json threadParameters() const;
    void loadDetailData(int64_t page) override;
    void detailArrived(PagedList::Generation load, const Json& post);
    void initTopView();
    void initBottomView();
    void updateTopViewData();
    void setHeaderHeight(double height);
    bool isMine(const Json& record) const;
};
