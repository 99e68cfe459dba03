/*
 * Offers the training courses in two forms, a native list and a server page, plus a page that
 * loads one given address. The native list requests its records page by page, fills a fixed-height
 * row from each, and pushes the generic web page when a row is tapped. The two web screens share
 * showPage, which runs after the base viewDidLoad and differs just in the address it is given. On
 * the server page, link taps are passed to the common page's own rule.
 */
#include "reading/QHEliteViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/JsonData.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/webview/WebView.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHCommonWebViewController.h"

namespace {

// The generic web page at `url`, pushed on `from`'s stack.
void pushCommonWebPage(ui::ViewController& from, const std::string& url) {
    // Without a navigation stack there is nowhere to push, so the tap does nothing. The address
    // and the tab bar setting are given before the push, so the page has both when it appears.
    auto navigation = from.navigationController();
    if (!navigation) return;
    auto page = std::make_shared<QHCommonWebViewController>();
    page->url = url;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}

}  // namespace

// ---- The course row

QHEliteTableViewCell::QHEliteTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const double width = ui::Screen::size().width;
    setBackgroundColor(ui::Color::white());
    // 13 points on each side of the 89-point picture make 115, which is both the row height and
    // the x where the texts start. The text width of width - 127 leaves 12 points free at the
    // right: 193 on a 320-point screen.
    iconImgv = std::make_shared<ui::ImageView>(ui::Rect{13, 13, 89, 89});
    iconImgv->setBackgroundColor(ui::Color::clear());
    iconImgv->setClipsToBounds(true);
    contentView()->addSubview(iconImgv);
    titleLbl = std::make_shared<ui::Label>(ui::Rect{115, 18, width - 127, 18});
    titleLbl->setFont(UIFont::regular(17));
    titleLbl->setTextColor(UIColor::black35());
    contentView()->addSubview(titleLbl);
    descLbl = std::make_shared<ui::Label>(ui::Rect{115, 43, width - 127, 71});
    descLbl->setFont(UIFont::regular(12));
    descLbl->setTextColor(UIColor::black95());
    descLbl->setNumberOfLines(3);
    contentView()->addSubview(descLbl);
}

void QHEliteTableViewCell::updateData(const Json& course) {
    iconImgv->setImageWithURL(strValue(course, "coverPic", ""), render::Image::named("common_default"));
    titleLbl->setText(strValue(course, "name", ""));
    // A reused row still has the height fitted to its last description, so the label goes back to
    // the full 71 points before the new text is fitted.
    descLbl->setFrame({115, 43, titleLbl->frame().width, 71});
    descLbl->setAttributedText(ui::AttributedString(strValue(course, "desc", ""), {.lineSpacing = 7}));
    descLbl->sizeToFit();
    auto frame = descLbl->frame();
    // The fit may have narrowed the label to its longest line; it gets the title's width again so
    // both texts keep the same edges.
    frame.width = titleLbl->frame().width;
    descLbl->setFrame(frame);
}

// ---- The course list

void QHEliteViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("精英特训营");
    const auto screen = ui::Screen::size();
    // The course list loads without a spinner.
    Options options;
    options.loadingHUD = false;
    // The options have to be complete before this call, and the table has to exist before its look
    // is set and the first load starts.
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    useStandardLook(UIColor::groupedBackground());
    table->setSeparatorInset({0, 0, 0, 0});
    loadNewTableData();
}

void QHEliteViewController::requestPage(int64_t page) {
    // Only the page number goes: the list is the same for everybody.
    track(HTTPManager::v6_eliteList(Json{{"page", page}}, pageArrivedBlock(), pageFailedBlock()));
}

ui::TableViewCellPtr QHEliteViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHEliteTableViewCell>(
        tableView.dequeueReusableCell(QHEliteTableViewCell::kReuseIdentifier));
    if (!cell)
        cell = std::make_shared<QHEliteTableViewCell>(ui::TableViewCellStyle::Default, QHEliteTableViewCell::kReuseIdentifier);
    // The inset is cleared on the cell as well as on the table, so the separators run the full
    // width.
    cell->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    cell->updateData(record);
    return cell;
}

void QHEliteViewController::didSelectRecord(const Json& record) { pushCommonWebPage(*this, strValue(record, "link", "")); }

// ---- The training web pages

void EliteWebPage::showPage(const std::string& address) {
    // The web view takes the space below the 64-point bar. Its delegate and the custom script are
    // set before loadURL, so they are already in place for the first load.
    const auto screen = ui::Screen::size();
    web_ = makeWebView({0, 64, screen.width, screen.height - 64});
    setWebViewDelegate(web_, weakDelegate());
    setCustomJS(web_);
    web_->loadURL(address);
    view()->addSubview(web_);
    showWebLoadingHUD();
}

void QHEliteWebViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that cannot be turned into text makes the address empty. viewDidLoad reads url once,
    // so it has to be set before the view loads.
    if (key == "url") url = json_convert::toText(value).value_or("");
}

void QHEliteWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    showPage(url);
}

// ---- The list as a server page

std::string QHEliteListWebViewController::pageAddress() {
    // The id is percent-encoded because it becomes part of a query; an id of 1024 gives an address
    // ending in "texun?uid=1024".
    return webMainRestBase() + "texun?uid=" + net::percentEncode(reading::currentUserId());
}

void QHEliteListWebViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    showPage(pageAddress());
}

bool QHEliteListWebViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebNavigation& navigation) {
    // The result tells the web view whether to go on with the load itself. The common page
    // decides, and gets this screen's navigation controller so that a page it opens lands on the
    // same stack.
    return QHCommonWebViewController::openTappedLink(navigation, navigationController());
}
