#pragma once
// "我的收藏搜索": one keyword searched over the favourite articles and consultations, with the
// count of each kind and a way to the full favourite search. Registered only; nothing opens it.
#include <cstdint>
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QHMyCollectSearchController : public QHBaseViewController,
                                    public ui::TextFieldDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHMyCollectSearchController"; }

    std::shared_ptr<ui::TableView> tableView;
    ui::ViewPtr searchView;
    std::shared_ptr<ui::TextField> searchTextField;
    Json readArray = Json::array();
    int64_t readCount = 0;
    Json consultArray = Json::array();
    int64_t consultCount = 0;
    Json dic = Json::object();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void loadTopView();
    void searchAction();
    void loadFavList(const std::string& keyword);
    void moreClick(int64_t tag);
    // The article's page for a favourite record: "weiyuedu_info/<a_id>/<user id>"; nothing when
    // the id is not made of digits.
    static std::optional<std::string> articleAddress(const Json& record);

    bool textFieldShouldReturn(ui::TextField& field) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

    int64_t numberOfSections(ui::TableView&) override { return 2; }
    int64_t numberOfRows(ui::TableView&, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t section) override;
    double heightForFooter(ui::TableView&, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView&, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView&, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    // The keyword of the last search that was answered; a search for it again sends nothing.
    std::optional<std::string> answeredKeyword_;
};
