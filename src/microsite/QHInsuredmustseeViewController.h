#pragma once
// The must-read notices "投保须知": the articles the agent's site shows people about to buy
// insurance, page by page (the load-more footer always stays); a row opens the article reader,
// a swipe removes the notice (it comes back when the server refuses).
#include <memory>
#include <string>

#include "microsite/MicrositeListScreen.h"

class QHInsuredmustseeViewController : public MicrositeListScreen {
public:
    const char* className() const override { return "QHInsuredmustseeViewController"; }

    // The reader's address for a notice: the main base, "weiyuedu_info/<a_id>/<user id>", the
    // id escaped so it stays one piece of the path.
    static std::string readerAddress(const Json& record, const std::string& userid);

    Json dic;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    // The notice opens in the article reader.
    void didSelectRecord(const Json& record) override;
    void sendDelete(const Json& record, const std::string& id, DeleteReply reply) override;
};
