#pragma once
// "我的展业", the first page of the ranking page: the week's visits to the agent's micro-site
// as a chart, and five counts of the month with a verdict on them. The server works out every
// figure; the page only shows them. Both requests go out once, when the page loads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"

namespace ui {
class Label;
class ScrollView;
}  // namespace ui
class QHChatLine;

class QHMyRankingViewController : public QHBaseViewController {
public:
    // The five tiles: caption and the key of the counts answer that fills it.
    struct Tile {
        const char* caption;
        const char* key;
    };
    static const std::vector<Tile>& tiles();
    // The banner for the month: praise above 100 answers, shares and card views together.
    static std::string verdictFor(const Json& counts);

    const char* className() const override { return "QHMyRankingViewController"; }

    std::vector<std::string> valueArray;
    std::vector<std::string> timeArray;
    std::shared_ptr<ui::ScrollView> scrollView;
    ui::ViewPtr topView;
    ui::ViewPtr botView;
    // Added by the first good week answer.
    std::shared_ptr<QHChatLine> chatLine;
    // One value label per tile, in the order of tiles().
    std::vector<std::shared_ptr<ui::Label>> valueLabels;
    std::shared_ptr<ui::Label> verdictLabel;

    void initTopView();
    void initBotView();

    // ui::ViewController
    void viewDidLoad() override;

private:
    void showWeek(const Json& week);
    void showCounts(const Json& counts);
    bool weekAnswered_ = false;
    bool countsAnswered_ = false;
};
