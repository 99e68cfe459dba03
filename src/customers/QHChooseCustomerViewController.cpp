/*
 * Loads customers, shows each as a picture and a name, and returns the tapped record to the
 * delegate. viewDidLoad prepares the query and the table before it starts the load, requestPage
 * sends the query, and the paging base class supplies the handling of the answer and the records
 * for recordCell. Selecting a row closes the screen first and reports afterwards.
 */
#include "customers/QHChooseCustomerViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/QHPersonAddTypeViewController.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIFontAdditions.h"

QHChooseCustomerCell::QHChooseCustomerCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // 5 points above and below the 50-point picture make up the 60-point row; a radius of 25, half
    // the side, makes it round.
    avatar = std::make_shared<ui::ImageView>(ui::Rect{20, 5, 50, 50});
    avatar->setCornerRadius(25);
    avatar->setClipsToBounds(true);
    avatar->setImage(render::Image::named("common_default_person"));
    contentView()->addSubview(avatar);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{90, 0, width - 110, cellForHeight()});
    nameLabel->setFont(UIFont::regular(15));
    contentView()->addSubview(nameLabel);
}

void QHChooseCustomerCell::updateData() {
    nameLabel->setText(customers::text(dict, "name"));
    const auto placeholder = render::Image::named("common_default_person");
    const std::string url = customers::firstPhotoUrl(dict);
    // A reused cell still shows its last customer's picture, so a record without a photo must set
    // the placeholder explicitly.
    if (url.empty()) avatar->setImage(placeholder);
    else avatar->setImageWithURL(url, placeholder);
}

void QHChooseCustomerViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择客户");
    const auto screen = ui::Screen::size();
    // The query stays in this member, and requestPage writes the page number into it before each
    // call.
    dictionary = mustParameters();
    dictionary["action"] = "list";
    Options options;
    options.loadMoreFooter = false;
    options.emptyRow = false;
    options.estimatedRowHeight = QHChooseCustomerCell::cellForHeight();
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    table->setBackgroundColor(ui::Color::white());
    loadNewTableData();
}

void QHChooseCustomerViewController::navigationBarLeftButtonPressed(ui::Control*) { dismissModalScreen(*this); }

void QHChooseCustomerViewController::requestPage(int64_t page) {
    dictionary["page"] = page;
    // Every failure shows its message, the ones the server keeps quiet too.
    track(HTTPManager::address_bookv5(dictionary, pageArrivedBlock(),
                                      guarded([this, load = list().generation()](bool, const api::Message& message) {
                                          // load was read when the request went out, so it names
                                          // the load that failed even if another has begun since.
                                          pageFailed(load, true, message);
                                      })));
}

ui::TableViewCellPtr QHChooseCustomerViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHChooseCustomerCell>(tableView.dequeueReusableCell(QHChooseCustomerCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHChooseCustomerCell>();
    cell->dict = record;
    cell->updateData();
    return cell;
}

void QHChooseCustomerViewController::didSelectRecord(const Json& record) {
    // The block below captures copies of the weak delegate and the record, not this, so it does
    // not depend on the screen still existing when it runs. A delegate that has died meanwhile is
    // not called.
    std::weak_ptr<QHChooseCustomerViewControllerDelegate> weak = delegate;
    dismissModalScreen(*this, [weak, record] {
        if (auto listener = weak.lock()) listener->didSelectedCustomerWith(record);
    });
}
