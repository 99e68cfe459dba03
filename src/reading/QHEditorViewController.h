#pragma once
// One editor of the older branch: a blue bar with " 微信投稿" (copies the editor's WeChat account),
// a blue header with the avatar and name, and the editor's articles in the older rows.
#include <cstdint>
#include <memory>

#include "foundation/QHHelper.h"
#include "reading/OlderArticleList.h"

class QHEditorViewController : public OlderArticleList, public QHScreenValues {
public:
    const char* className() const override { return "QHEditorViewController"; }

    // The editor record ("name", "img", "weixin"), set by the opener.
    Json receiveDict;

    const ui::ViewPtr& topHeaderView() const { return topHeaderView_; }
    // The backdrop's y when the table is not pulled down.
    static double backdropRestingY();

    void backBtnClick();
    // Copies the editor's WeChat account and says so; an editor without one copies nothing.
    void rightBtnClick();

    // QHScreenValues: "receiveDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDelegate
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // The reader is pushed as it is, leaving the tab bar to the screens below.
    void openArticle(const Json& record) override;
    // The articles of the editor's name; none without a name.
    void requestPage(int64_t page) override;

private:
    ui::ViewPtr createHeader();

    ui::ViewPtr topHeaderView_;
};
