#pragma once
// One row of a table: a content view screens fill, the standard labels and image, an
// accessory, selection looks, a separator line and the swipe-to-delete button.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class Label;
class ImageView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    const char* className() const override { return "UITableViewCell"; }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle cellStyle() const { return style_; }
    // Where screens add their subviews; narrower than the cell when an accessory shows.
    const ViewPtr& contentView() const { return contentView_; }
    // The standard parts, made on first use inside the content view and placed by the style:
    // Default (image, text), Value1 (text left, grey detail right), Value2 (small blue text,
    // detail beside it), Subtitle (text over a smaller detail).
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    // --- Accessory at the right edge.
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A view of the screen's own in place of the standard accessory.
    const ViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr view);

    // --- Selection.
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    // Behind the content: always, and while selected or highlighted (when the style allows).
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr view);
    ViewPtr selectedBackgroundView();
    void setSelectedBackgroundView(ViewPtr view);

    // --- Separator. The cell's own inset wins over the table's.
    const std::optional<EdgeInsets>& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(std::optional<EdgeInsets> insets);
    const EdgeInsets& layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(const EdgeInsets& margins) { layoutMargins_ = margins; }
    // The separator line view (hidden when the table draws none).
    const ViewPtr& separatorView() const { return separator_; }

    // --- Swipe to delete.
    bool showsDeleteConfirmation() const { return static_cast<bool>(deleteButton_); }
    // The red button, or null when none shows.
    const ViewPtr& deleteConfirmationButton() const { return deleteButton_; }
    const std::string& deleteConfirmationTitle() const { return deleteTitle_; }

    // Called when the table hands the cell out again; subclasses clear what the last row left.
    virtual void prepareForReuse();

    // View.
    void layoutSubviews() override;
    void didMoveToSuperview() override;

    // --- Set by the table.
    struct SeparatorLook {
        bool shown = false;
        Color color;
        EdgeInsets inset;
        bool topLine = false;  // the first row of a grouped section also has a line above it
    };
    void applySeparator(const SeparatorLook& look);
    void showDeleteConfirmation(const std::string& title, std::function<void()> onTap);
    void hideDeleteConfirmation();

    // Width the standard accessories take at the right.
    static constexpr double kAccessoryWidth = 33;

private:
    // Puts the cell's own parts into it, in order (once the cell is shared).
    void assemble();
    void updateBackgrounds();
    double accessoryRoom() const;

    void layoutStandardParts();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    ViewPtr standardAccessory_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    bool selected_ = false;
    bool highlighted_ = false;
    ViewPtr backgroundView_;
    ViewPtr selectedBackgroundView_;
    std::optional<EdgeInsets> separatorInset_;
    EdgeInsets layoutMargins_{8, 15, 8, 15};
    SeparatorLook separatorLook_;
    ViewPtr separator_;
    ViewPtr topSeparator_;
    ViewPtr deleteButton_;
    std::string deleteTitle_;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace ui
