#pragma once
// A list of the older reading branch by `from`: the user's reading history (0), favourite
// articles (1, keeping the favourite mirror in step) or shared articles (2), with the older rows;
// a row opens the reader at the article address.
#include <cstdint>
#include <memory>

#include "foundation/QHHelper.h"
#include "reading/OlderArticleList.h"

class QHReadListViewController : public OlderArticleList, public QHScreenValues {
public:
    const char* className() const override { return "QHReadListViewController"; }

    // Set by the opener: 0 history, 1 favourites, 2 shares; any other value loads nothing.
    int64_t from = 0;

    // An alert "提示" / "分享"; nothing calls it.
    void shareItem();

    // QHScreenValues: "from".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // The reader gets the article address alone, without the row's record.
    void openArticle(const Json& record) override;
    void requestPage(int64_t page) override;
};
