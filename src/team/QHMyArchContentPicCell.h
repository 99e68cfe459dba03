#pragma once
// The work report form's text row: "工作内容：", the text view and, under it, the photo grid
// (QHMyArchPhotosView) with a red delete mark on every photo and the add button after the last.
// Both only show what the form gives them and hand taps back.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class TextView;
}  // namespace ui

class QHMyArchPhotosViewDelegate {
public:
    virtual ~QHMyArchPhotosViewDelegate() = default;
    virtual void myArchPhotosViewPicClick(int64_t index) {}
    virtual void myArchPhotosViewDeleteClick(int64_t index) {}
};

class QHMyArchPhotosView : public ui::View {
public:
    static std::shared_ptr<QHMyArchPhotosView> make(const ui::Rect& frame);
    const char* className() const override { return "QHMyArchPhotosView"; }
    // One button per photo address (placeholder "common_default" until it loads), the add button
    // after them while fewer than `maxPhotos`.
    void updateData(const std::vector<std::string>& photos, int64_t maxPhotos, int64_t numOfLine);
    static double viewForHeight(const std::vector<std::string>& photos, int64_t maxPhotos, int64_t numOfLine);
    // The side of a photo and its place, for `numOfLine` a line.
    static double side(int64_t numOfLine);
    static ui::Rect frameAt(size_t index, int64_t numOfLine);
    void btnClick(ui::Button& button);
    void deleteAction(ui::Button& button);

    std::shared_ptr<ui::Button> addButton;
    std::weak_ptr<QHMyArchPhotosViewDelegate> delegate;
    explicit QHMyArchPhotosView(const ui::Rect& frame);
};

class QHMyArchContentPicCell : public ui::TableViewCell {
public:
    static constexpr const char* kPlaceholder = "请输入今日的主要工作内容";
    static std::shared_ptr<QHMyArchContentPicCell> make(std::string reuseIdentifier = "QHMyArchContentPicCell");
    const char* className() const override { return "QHMyArchContentPicCell"; }
    void updateData(const std::string& text, const std::vector<std::string>& photos, int64_t maxPhotos, int64_t numOfLine);
    static double cellForHeight(const std::string& text, const std::vector<std::string>& photos, int64_t maxPhotos,
                                int64_t numOfLine);

    std::shared_ptr<ui::TextView> contentTV;
    std::shared_ptr<QHMyArchPhotosView> myArchPhotosView;
    explicit QHMyArchContentPicCell(std::string reuseIdentifier);
};
