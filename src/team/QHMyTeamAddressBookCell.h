#pragma once
// A person with a selection mark: the row of the contact picker and of the member chooser.
#include <memory>

#include "platform/core/Json.h"
#include "platform/net/CancelToken.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHMyTeamAddressBookCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamAddressBookCell";
    static std::shared_ptr<QHMyTeamAddressBookCell> make();
    const char* className() const override { return "QHMyTeamAddressBookCell"; }
    static double cellForHeight() { return 50; }

    // A contact or a member: the picture ("avatar"), the name and the mark of "static" (0 open,
    // 1 chosen, 2 already present and not tappable). Only a `contact` (a record of the address
    // book) names a local picture file; any other record's picture is fetched from the web.
    void updateData(const Json& record, bool contact = false);

    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Label> selectLabel;
    std::shared_ptr<ui::Button> selectBtn;

    QHMyTeamAddressBookCell();

private:
    void build();
    // The contact's own picture while it is decoded; a reused row drops the one it waited for.
    net::CancelToken pictureDecode_;
};

// The address book's empty state: a large book glyph and a note under it.
class QHMyTeamEmptyListView : public ui::View {
public:
    static std::shared_ptr<QHMyTeamEmptyListView> make(const ui::Rect& frame, const std::string& title = {});
    const char* className() const override { return "QHMyTeamEmptyListView"; }
    std::shared_ptr<ui::Label> noteLabel;
    explicit QHMyTeamEmptyListView(const ui::Rect& frame);
};
