#pragma once
// The insurance video lessons "保险视频": a paged list of video cards (title, picture with a play
// mark, like, dislike and share counts); a card opens the video's server page.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/TableView.h"
#include "reading/RecordListScreen.h"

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

class QHInsuranceVideoViewController : public RecordListScreen {
public:
    const char* className() const override { return "QHInsuranceVideoViewController"; }

    Json dictionary;
    int64_t page() const { return list().page(); }

    // The address of a video's page: the main base, "weiyuedu_info", the video id and the
    // user id, each escaped.
    static std::string videoAddress(const Json& record);

    // ui::ViewController
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;
};
