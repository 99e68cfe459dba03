#pragma once
// What the client consultation and the peer post share: the thread over its answers, loaded page
// by page into the table under the bar, and the reply box (150 characters at most) that follows
// the keyboard while the screen shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api/HTTPManager.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHReadReplyView.h"
#include "platform/ui/TableView.h"

class AnswerThreadScreen : public QHBaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public QHReadReplyViewDelegate {
public:
    static constexpr int64_t kReplyMaxCount = 150;

    ui::TableViewPtr table;
    bool firstLoadAnswered() const { return firstAnswered_; }

    // The reply box: screen wide, 160 high; made on first use, and each time it is fetched its
    // text area takes the keyboard.
    std::shared_ptr<QHReadReplyView> replyView();
    bool hasReplyView() const { return static_cast<bool>(replyView_); }

    // The header's and the footer's actions.
    void loadNewTableData();
    void loadMoreTableData();

    // ui::ViewController
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    explicit AnswerThreadScreen(PagedList::Options options = {});

    // Builds the table under the bar (below the bar's view), ties the answers' pages to it and
    // reports the first load to screenshots.
    void buildAnswersTable();
    // Sends the request for a page of answers.
    virtual void loadDetailData(int64_t page) = 0;

    // The blocks of a sent reply: on success the answers load again from the top (reloading the
    // page shown would repeat its rows); on failure the server's message shows and what the
    // agent typed goes back into the box for another try.
    std::function<void()> replySentBlock();
    api::FailBlock replyFailedBlock(const std::string& text);

    PagedList answers_;
    std::shared_ptr<QHReadReplyView> replyView_;
    bool firstAnswered_ = false;
};
