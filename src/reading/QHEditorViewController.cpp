/*
 * Shows one editor's profile above a list of that editor's articles. receiveDict supplies the
 * avatar, the name, the account to copy and the author the list asks for, so it has to be set
 * before the view loads. viewDidLoad stacks three layers from back to front: a blue backdrop, the
 * table with its header, and the bar. scrollViewDidScroll moves the backdrop with the table, so
 * that pulling down uncovers blue above the header.
 */
#include "reading/QHEditorViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// The backdrop is as high as the screen, so at rest its bottom edge meets the bar's: on a
// 568-point screen y is -504 and the bottom is at 64.
double QHEditorViewController::backdropRestingY() { return -(ui::Screen::size().height - 64); }

// Keys other than "receiveDict" are ignored. A value set after the view has loaded reaches later
// requests and the copy button, but the header keeps what it was built with.
void QHEditorViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "receiveDict") receiveDict = value;
}

void QHEditorViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    dictionary_ = currentUser()->mustParameters();
    // Read once here, so the pages of one screen all carry the same "a_less".
    dictionary_["a_less"] = QHReadV5Factory::readModel();
    const auto screen = ui::Screen::size();
    const ui::Color blue = UIColor::brandBlue();
    // The bar's buttons belong to this screen's own view, so their actions hold the screen weakly;
    // a strong pointer would keep it alive after it is popped.
    std::weak_ptr<QHEditorViewController> weak = std::static_pointer_cast<QHEditorViewController>(shared_from_this());

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 64});
    bar->setBackgroundColor(blue);
    view()->addSubview(bar);
    auto back = std::make_shared<ui::Button>(ui::Rect{0, 20, 70, 44});
    back->setExclusiveTouch(true);
    back->setImage(render::Image::named("navBar_back"));
    back->setAccessibilityIdentifier("back");
    back->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->backBtnClick(); }, ui::TouchUpInside);
    bar->addSubview(back);
    auto contribute = std::make_shared<ui::Button>(ui::Rect{screen.width - 100, 20, 100, 44});
    contribute->setContentEdgeInsets({0, 0, 0, 8});
    contribute->setExclusiveTouch(true);
    contribute->titleLabel()->setFont(UIFont::regular(15));
    contribute->setTitle(std::string(" 微信投稿"));
    contribute->setTitleColor(ui::Color::white());
    contribute->setImage(render::Image::named("read_weixin"));
    contribute->addTarget([weak](ui::Control&) { if (auto s = weak.lock()) s->rightBtnClick(); }, ui::TouchUpInside);
    bar->addSubview(contribute);

    topHeaderView_ = std::make_shared<ui::View>(ui::Rect{0, backdropRestingY(), screen.width, screen.height});
    topHeaderView_->setBackgroundColor(blue);
    // Inserted below the bar first; the table later goes directly below the bar too and so ends up
    // in front of the backdrop. Swapping the two insertions would hide the table's top when it is
    // pulled.
    view()->insertSubviewBelow(topHeaderView_, bar);

    buildOlderTable({0, 64, screen.width, screen.height - 64});
    table->setTableHeaderView(createHeader());
    view()->insertSubviewBelow(table, bar);
    loadNewTableData();
}

// Sizes follow the screen width. At 320 points the header is 144 high, the avatar is 80 wide from
// y 8 to 88, and the name runs from 104 to 129. The corner radii are half the heights, which makes
// the avatar a circle and the name a pill.
ui::ViewPtr QHEditorViewController::createHeader() {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0.45 * width});
    header->setBackgroundColor(UIColor::brandBlue());
    auto avatar = std::make_shared<ui::ImageView>(ui::Rect{(width - width / 4) / 2, 8, width / 4, width / 4});
    avatar->setImageWithURL(strValue(receiveDict, "img", ""), render::Image::named("common_default_person"));
    avatar->setClipsToBounds(true);
    avatar->setCornerRadius(width / 8);
    avatar->setBorderColor(UIColor::colorWithHexString("8fc1ec"));
    avatar->setBorderWidth(3);
    header->addSubview(avatar);
    auto name = std::make_shared<ui::Label>(ui::Rect{avatar->frame().x, avatar->frame().maxY() + 16, width / 4, 25});
    name->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
    name->setText(strValue(receiveDict, "name", ""));
    name->setTextColor(ui::Color::white());
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setFont(UIFont::regular(15));
    name->setClipsToBounds(true);
    name->setCornerRadius(12.5);
    header->addSubview(name);
    return header;
}

void QHEditorViewController::requestPage(int64_t page) {
    const std::string author = strValue(receiveDict, "name", "");
    // Without a name there is no author to ask for: the list stays empty.
    if (author.empty()) {
        // Hands over an empty page under the list's current generation, so the load ends through
        // the same call as an answered one and no request is sent.
        pageArrived(list().generation(), Json::array());
        return;
    }
    // Set on every request, from the receiveDict of that moment, before the shared code sends
    // dictionary_.
    dictionary_["a_author"] = author;
    OlderArticleList::requestPage(page);
}

void QHEditorViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!topHeaderView_) return;
    const double offset = scrollView.contentOffset().y;
    auto frame = topHeaderView_->frame();
    // A pull gives a negative offset, and subtracting it moves the backdrop down by the same
    // distance: at -50 on a 568-point screen y goes from -504 to -454 and the bottom from 64 to
    // 114. Scrolling the other way leaves it at rest behind the bar.
    frame.y = offset < 0 ? backdropRestingY() - offset : backdropRestingY();
    topHeaderView_->setFrame(frame);
}

void QHEditorViewController::backBtnClick() {
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

void QHEditorViewController::rightBtnClick() {
    const std::string account = strValue(receiveDict, "weixin", "");
    // Nothing to copy: saying it was copied would be untrue.
    if (account.empty()) return;
    services::Pasteboard::general().setString(account);
    // The delegate is empty because the alert has a single button and nothing waits for the
    // answer.
    auto alert = std::make_shared<ui::AlertView>("提示", "小编微信号已复制到剪贴板", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("确定"));
    alert->show();
}

void QHEditorViewController::openArticle(const Json& record) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto reader = std::make_shared<QHReadWebViewController>();
    // The reader gets its values before it is pushed. "a_id" is read twice, as text for the
    // address and as a number for id_.
    reader->dict = record;
    reader->url = reading::articlePageAddress(strValue(record, "a_id", ""));
    reader->id_ = longValue(record, "a_id");
    navigation->pushViewController(reader, true);
}
