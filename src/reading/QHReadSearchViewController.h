#pragma once
// The search page of the reading tab: a search bar, the server's hot keywords ("热门搜索"), and a
// result list paged until its rows reach the answer's count. Kind 0 searches articles (an answer
// without matches shows the server's recommendations instead); kinds 1 and 2 search the user's
// favourite articles and favourite consultations for the keyword their opener hands over.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/OTagEntity.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QHReadSearchViewController : public QHBaseViewController,
                                   public QHScreenValues,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ui::TextFieldDelegate {
public:
    const char* className() const override { return "QHReadSearchViewController"; }

    // Set by the opener: 0 articles, 1 favourite articles, 2 favourite consultations.
    int32_t searchType = 0;
    std::string searchKeyWord;

    int64_t readCount() const { return readCount_; }
    const Json& dataArray() const { return list_.records(); }
    const std::vector<std::string>& hotTagArray() const { return hotTagArray_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::TextField>& searchTextField() const { return searchTextField_; }
    const ui::ViewPtr& tagView() const { return tagView_; }

    // Lays out one row of keyword tags from the front of `entities` at `y`: at most five, the
    // first always, the rest while they fit `pageWidth` (the last one may reach into the
    // screen's margin). The placed tags leave `entities`, in order.
    static void caculteLayout(std::vector<OTagEntity>& entities, double y, double pageWidth, double screenWidth,
                              std::vector<OTagEntity>& placed);
    // All of `words` as tags in 13-point type, laid out row by row (45 points apart, from y 10).
    static std::vector<OTagEntity> layoutTags(const std::vector<std::string>& words, double pageWidth, double screenWidth);
    // The bordered button of a placed tag, `top` points lower than its place.
    static std::shared_ptr<ui::Button> tagButton(const OTagEntity& entity, double top);

    // The other layout of the hot-keyword panel: the keywords as plain labels in two columns,
    // each under a transparent button that searches it. The page shows the rows of tags
    // (refreshTagView); this one is drawn only where it is asked for.
    void inittagView();

    void searchAction();
    void tagClick(size_t index);
    void loadNewTableData();
    void loadMoreTableData();

    // QHScreenValues: "searchType", "searchKeyWord".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ui::ViewController
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<QHReadSearchViewController> weakSelf();
    void buildSearchBar();
    void loadHotKeywords();
    void refreshTagView();
    // A fresh panel in place of tagView_: its frame, "热门搜索" and the line under it.
    void makeTagPanel();
    void showResults();
    void addRefreshControls();
    void removeRefreshControls();
    // Starts a fresh load of page 1 for the field's text, dropping a load under way.
    void startSearch();
    void loadListData(int64_t page);
    void listAnswered(PagedList::Generation load, const Json& data, int64_t count, const std::string& keyword);
    void listFailed(PagedList::Generation load, int64_t page, bool shown, const std::optional<std::string>& message);

    Json dic_;
    PagedList list_;
    int64_t readCount_ = 0;
    bool refused_ = false;  // the last search was refused by the server
    // The keyword of the last answered search: the same text is not sent again. A search that
    // failed leaves it, so the user can send that text again.
    std::optional<std::string> answeredKeyword_;
    std::vector<std::string> hotTagArray_;
    std::shared_ptr<ui::TableView> tableView_;
    ui::ViewPtr searchView_;
    std::shared_ptr<ui::TextField> searchTextField_;
    ui::ViewPtr tagView_;
};
