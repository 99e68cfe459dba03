#pragma once
// The earlier search page ("搜索") of the older branch: a search box and the server's hot keywords
// in rows of buttons. It only shows them: it starts no search.
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"

namespace ui {
class TextField;
}

class QHReadSearchV6ViewController : public QHBaseViewController {
public:
    const char* className() const override { return "QHReadSearchV6ViewController"; }

    const std::vector<std::string>& searchArray() const { return searchArray_; }
    const ui::ViewPtr& tipsView() const { return tipsView_; }
    const std::shared_ptr<ui::TextField>& searchField() const { return searchField_; }

    void loadTagList();
    void refreshTagView();

    // ui::ViewController
    void viewDidLoad() override;

private:
    Json dictionary_;
    std::vector<std::string> searchArray_;
    ui::ViewPtr tipsView_;
    std::shared_ptr<ui::TextField> searchField_;
};
