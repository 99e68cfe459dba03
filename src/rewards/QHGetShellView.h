#pragma once
// The window-level reward bubble: a green circle in the middle of the screen that shows "+N 贝壳"
// for one second. There is one, made on first use and kept on the application window.
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

class QHGetShellView : public ui::View {
public:
    static constexpr double kSide = 90;

    static std::shared_ptr<QHGetShellView> sharedInstance();
    explicit QHGetShellView(const ui::Rect& frame);
    const char* className() const override { return "QHGetShellView"; }

    std::shared_ptr<ui::Label> pointLbl;

    // Shows "+s" and hides the bubble again a second later.
    void showShell(const std::string& shells);

private:
    void build();
    void attachToWindow();
    core::ScopedTimer hideTimer_;
};
