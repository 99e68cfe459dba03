#pragma once
// The insurance video lessons "保险视频": a paged list of video cards (title, picture with a play
// mark, like, dislike and share counts); a card opens the video's server page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHInsuranceVideoCell : public ui::TableViewCell {
public:
    explicit QHInsuranceVideoCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  const std::string& reuseIdentifier = "Cell");
    const char* className() const override { return "QHInsuranceVideoCell"; }
    static double cellForHeight() { return 250; }

    Json dict;
    void setDict(const Json& record) { dict = record; }
    void updateData();

    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::ImageView> startImg;
    std::shared_ptr<ui::Button> goodBtn;
    std::shared_ptr<ui::Button> badBtn;
    std::shared_ptr<ui::Button> shareBtn;
};

class QHInsuranceVideoViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHInsuranceVideoViewController"; }

    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    Json dictionary;
    // The footer stays whatever a page brings.
    PagedList list{PagedList::Options{10, false, false}};
    bool loaded = false;
    int64_t page() const { return list.page(); }

    void loadNewTableData();
    void loadMoreTableData();
    // The address of a video's page: the main base, "weiyuedu_info", the video id and the
    // user id, each escaped.
    static std::string videoAddress(const Json& record);

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void loadVideoList(int64_t page);
};
