#pragma once
// Pages side by side, one shown at a time; set in code (forward or back, with a completion) or
// turned by a horizontal swipe that asks the data source for the neighbour.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class PageViewController;

enum class PageDirection { Forward, Reverse };
enum class PageNavigationOrientation { Horizontal, Vertical };

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual ViewControllerPtr viewControllerBefore(PageViewController& pages, const ViewControllerPtr& current) = 0;
    virtual ViewControllerPtr viewControllerAfter(PageViewController& pages, const ViewControllerPtr& current) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    virtual void willTransitionTo(PageViewController& pages, const std::vector<ViewControllerPtr>& pending) {}
    virtual void didFinishAnimating(PageViewController& pages, bool finished,
                                    const std::vector<ViewControllerPtr>& previous, bool completed) {}
};

class PageViewController : public ViewController {
public:
    explicit PageViewController(PageNavigationOrientation orientation = PageNavigationOrientation::Horizontal);
    const char* className() const override { return "UIPageViewController"; }

    PageNavigationOrientation navigationOrientation() const { return orientation_; }
    // The page shown (one entry), empty before the first is set.
    std::vector<ViewControllerPtr> viewControllers() const;
    // Shows the first of `controllers`; the completion runs when the turn ends (at once when
    // not animated). The delegate is not told of turns made in code.
    void setViewControllers(const std::vector<ViewControllerPtr>& controllers, PageDirection direction, bool animated,
                            std::function<void(bool)> completion = {});

    std::weak_ptr<PageViewControllerDataSource> dataSource;
    std::weak_ptr<PageViewControllerDelegate> delegate;

    // The user swiping to the next (forward) or previous page; false when the data source
    // has none there.
    bool userTurn(PageDirection direction);

    void loadView() override;
    std::vector<ViewControllerPtr> childrenForAppearance() const override;

private:
    void turnTo(const ViewControllerPtr& next, bool animated, std::function<void()> finished);

    PageNavigationOrientation orientation_;
    ViewControllerPtr current_;
};

using PageViewControllerPtr = std::shared_ptr<PageViewController>;

}  // namespace ui
