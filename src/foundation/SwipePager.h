#pragma once
// Title buttons with a sliding mark over a page container that has no data source, so only the
// buttons and two swipe recognisers turn its pages. A tap on a title moves the mark and turns to
// that page once the mark arrived; a swipe moves the mark and turns the page in one animation.
// The host screen builds and styles the buttons and the mark (each screen has its own look);
// the pager owns the pages and `currentPage`, which changes only when a change completes, so a
// tap or swipe made during a change still starts from the old page. The page shown appears and
// disappears with the host and as the pages turn: a base screen host passes its appearance on
// to its children, the page container among them.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

class SwipePager : public std::enable_shared_from_this<SwipePager> {
public:
    struct Options {
        // Length of the mark's (and, for a swipe, the page's) animation.
        double duration = 0.35;
        // The mark's frame for page `index`, given its current frame. Null: the mark's centre
        // goes to the middle of that page's button (y unchanged).
        std::function<ui::Rect(int64_t index, const ui::Rect& markFrame)> markFrameFor;
        // The view the left and right swipe recognisers are added to. Null: the page
        // container's view. Set `swipes` false for pagers that turn only by their buttons.
        ui::ViewPtr swipeView;
        bool swipes = true;
        // Button tags are tagBase + index.
        int64_t tagBase = 1000;
    };

    // Adds the page container as a child of `host` with its view at `pageFrame` in the host's
    // view, shows page 0 (not animated), selects button 0 and wires every button's tap.
    // `buttons` and `pages` are index for index; `mark` may be null.
    static std::shared_ptr<SwipePager> make(ui::ViewController& host, const ui::Rect& pageFrame,
                                            std::vector<ui::ButtonPtr> buttons, ui::ViewPtr mark,
                                            std::vector<ui::ViewControllerPtr> pages, Options options);
    static std::shared_ptr<SwipePager> make(ui::ViewController& host, const ui::Rect& pageFrame,
                                            std::vector<ui::ButtonPtr> buttons, ui::ViewPtr mark,
                                            std::vector<ui::ViewControllerPtr> pages) {
        return make(host, pageFrame, std::move(buttons), std::move(mark), std::move(pages), Options());
    }

    int64_t currentPage() const { return currentPage_; }
    const std::vector<ui::ViewControllerPtr>& pages() const { return pages_; }
    const std::vector<ui::ButtonPtr>& buttons() const { return buttons_; }
    const ui::PageViewControllerPtr& pageViewController() const { return pageViewController_; }

    // A title button's tap: selects that button alone, moves the mark, then turns to the page
    // (backwards when it lies before the current one). An index outside the pages is ignored.
    void selectByTap(int64_t index);
    // A swipe: to the left goes to the next page, to the right to the previous one, staying at
    // either end (the same page is then shown again, forwards).
    void swipe(ui::SwipeDirection direction);

    // Told after `currentPage` changed, with the new index.
    std::function<void(int64_t index)> onPageChanged;

private:
    SwipePager() = default;
    void selectButton(int64_t index);
    void moveMark(int64_t index);
    void finish(int64_t index);

    std::vector<ui::ButtonPtr> buttons_;
    ui::ViewPtr mark_;
    std::vector<ui::ViewControllerPtr> pages_;
    ui::PageViewControllerPtr pageViewController_;
    Options options_;
    int64_t currentPage_ = 0;
};

using SwipePagerPtr = std::shared_ptr<SwipePager>;
