#pragma once
// The photo showcase "个人风采": the agent's titled photos for the micro-site, page by page, each
// with its upload date; swipe to delete, "  添加" to upload another (ordinary agents keep 3).
#include <cstdint>
#include <memory>
#include <string>

#include "microsite/MicrositeListScreen.h"
#include "microsite/QHCreateFengcaiViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// One showcase entry: its date (month.day over the year), picture and title.
class QHPersonFengcaiCell : public ui::TableViewCell {
public:
    QHPersonFengcaiCell();
    static constexpr const char* kIdentifier = "QHPersonFengcaiCell";
    const char* className() const override { return "QHPersonFengcaiCell"; }
    // "2016-05-12" → "05.12\n2016"; a date without three parts shows as it came.
    static std::string dateLines(const std::string& date);

    Json dict;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::ImageView> iconImg;
    std::shared_ptr<ui::Label> contentLabel;
    void updateData();
    static double cellForHeight() { return 80; }
};

class QHPersonFengcaiViewController : public MicrositeCellList<QHPersonFengcaiCell>,
                                      public QHCreateFengcaiViewControllerDelegate {
public:
    const char* className() const override { return "QHPersonFengcaiViewController"; }

    // The parameters every request starts from (a copy of the user's legacy-route set).
    Json dictionary;

    void addAction() override;
    // QHCreateFengcaiViewControllerDelegate
    void fengcaiCreateSuccess() override;

    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    void sendDelete(const Json& record, const std::string& id, DeleteReply reply) override;
};
