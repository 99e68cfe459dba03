#pragma once
// Greeting cards for client-care contacts: the template list, two cards a row, page by page,
// and the editor (template, recipient, wishes) that sends a card and offers its page to share.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/CustomerRecords.h"
#include "foundation/PagedListScreen.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/ShareKindHold.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class QHShareContent;

// A row of two cards.
class QHGreetCardCell : public ui::TableViewCell {
public:
    QHGreetCardCell();
    const char* className() const override { return "QHGreetCardCell"; }
    static double cellForHeight();
    std::shared_ptr<ui::Button> firstView;
    std::shared_ptr<ui::Button> secondView;
    std::shared_ptr<ui::ImageView> firstIcon;
    std::shared_ptr<ui::ImageView> secondIcon;
};

// The cards stand two to a row: the screen makes its rows from the list's records in pairs.
class QHGreetCardListViewController : public PagedListScreen, public QHScreenValues {
public:
    const char* className() const override { return "QHGreetCardListViewController"; }

    Json clientDict = Json::object();

    // The editor's record: the contact with the card's keys over it, each as text.
    static Json editorRecord(const Json& contact, const Json& card);
    void pushEditCardViewWithData(const Json& card);
    // A tap on the card in `slot` (0 left, 1 right) of `row`.
    void cardClick(int64_t row, int slot);
    bool hasLoaded() const { return firstLoadAnswered(); }

    void viewDidLoad() override;
    // QHScreenValues: "clientDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }

protected:
    // PagedListScreen
    void requestPage(int64_t page) override;
    // The row holding `record` (rows are made by cellForRow).
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHGreetCardCell::cellForHeight(); }

private:
    // The row `row` of cards, each slot tapped to open its card.
    ui::TableViewCellPtr cardRow(ui::TableView& tableView, int64_t row);
};

class QHEditGreetCardViewController : public QHBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TextFieldDelegate,
                                      public ui::TextViewDelegate,
                                      public QHShareButtonsViewDelegate,
                                      public services::MessageComposeViewControllerDelegate {
public:
    static constexpr int64_t kLabelTag = 99;
    static constexpr int64_t kNameTag = 100;
    static constexpr int64_t kWishesTag = 101;
    static constexpr const char* kWishesPlaceholder = "填写你的祝福会更好哦!";
    static constexpr const char* kShareTitle = "亲切的问候,深深的祝福";
    const char* className() const override { return "QHEditGreetCardViewController"; }

    Json dict = Json::object();
    // The working record.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<QHShareButtonsView> shareButtonsView;
    std::shared_ptr<QHShareContent> shareContent;
    ui::Point contentoffset{};

    std::shared_ptr<ui::TextField> nameField() const { return nameField_.lock(); }
    std::shared_ptr<ui::TextView> wishesView() const { return wishesView_.lock(); }
    bool isSending() const { return sending_; }

    void sendBtnClick();
    // The SMS text: title, description and link joined by commas.
    std::string smsBody() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 2; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

private:
    std::shared_ptr<QHEditGreetCardViewController> self();
    void scrollForRow(const ui::View& input, double below);
    std::weak_ptr<ui::TextField> nameField_;
    std::weak_ptr<ui::TextView> wishesView_;
    std::vector<core::Observer> observers_;
    ShareKindHold shareKind_;
    bool sending_ = false;
};
