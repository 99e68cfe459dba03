#pragma once
// The elite training camp ("精英特训营"): the native course list, its course row, one training
// page at a given address, and the list as a server page whose links open in the generic page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "reading/RecordListScreen.h"
#include "web/QHWebBaseViewController.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHEliteTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHEliteTableViewCell";
    QHEliteTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHEliteTableViewCell"; }

    std::shared_ptr<ui::ImageView> iconImgv;
    std::shared_ptr<ui::Label> titleLbl;
    std::shared_ptr<ui::Label> descLbl;

    void updateData(const Json& course);
    static double cellForHeight() { return 115; }
};

class QHEliteViewController : public RecordListScreen {
public:
    const char* className() const override { return "QHEliteViewController"; }

    int64_t page() const { return list().page(); }

    // ui::ViewController
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHEliteTableViewCell::cellForHeight(); }
    void didSelectRecord(const Json& record) override;
};

// What the two training web pages share: one page filling the screen below the bar.
class EliteWebPage : public QHWebBaseViewController {
public:
    const std::shared_ptr<ui::WebView>& webView() const { return web_; }

protected:
    // Makes the web view, loads `address` into it and shows the loading spinner.
    void showPage(const std::string& address);

    std::shared_ptr<ui::WebView> web_;
};

// One training page, its address loaded unchanged.
class QHEliteWebViewController : public EliteWebPage, public QHScreenValues {
public:
    const char* className() const override { return "QHEliteWebViewController"; }
    std::string url;

    // QHScreenValues: "url".
    void setScreenValue(const std::string& key, const Json& value) override;
    // ui::ViewController
    void viewDidLoad() override;
};

// The course list as the server's page ("texun"); a tapped web link opens the generic web page
// (the common page's rule: a link of another scheme opens nothing).
class QHEliteListWebViewController : public EliteWebPage {
public:
    const char* className() const override { return "QHEliteListWebViewController"; }
    // The main base, "texun?uid=" and the current user id.
    static std::string pageAddress();

    // WebPageDelegate
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebNavigation& navigation) override;
    // ui::ViewController
    void viewDidLoad() override;
};
