#pragma once
// One page of the consultation tab, told apart by consultType: 0 the live consultations ("实时
//咨询"), whose first page is kept in "Cache_ClientNow.plist" and shown at once the next time the
// page is built, and 2 the consultations the agent answered ("我已回答"). A row opens the
// consultation detail. Any other type sends nothing and shows the empty-list row.
#include <cstdint>
#include <filesystem>
#include <string>

#include "consult/ConsultScreenParts.h"
#include "foundation/QHHelper.h"

class QHConsultViewController : public PagedListScreen, public QHScreenValues {
public:
    QHConsultViewController();
    const char* className() const override { return "QHConsultViewController"; }

    // Set before the view loads (screen value "consultType").
    int32_t consultType = 0;
    void setScreenValue(const std::string& key, const Json& value) override;

    // The current user's cache of the live list's first page: Documents/<userid>/ (the folder
    // "0" when the id is not a plain number).
    static std::filesystem::path cacheFilePath();

    const Json& rows() const override { return shown_; }

    // ui::ViewController
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    void willShowPage(int64_t page, const Json& records) override;
    void didShowPage() override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;

private:
    bool isKnownType() const { return consultType == 0 || consultType == 2; }
    // The stored first page until a non-empty first page replaces it.
    Json cached_ = Json::array();
    Json shown_ = Json::array();
};
