#pragma once
// The home tab: its own blue title bar (messages with the unread badge, help, logo, chosen
// company), and a table whose header holds the picture banner and the activity ticker, over the
// tool grid, the daily lessons and the chosen company's hot products. Works without a user; only
// some actions ask for one. Loads: layout and loads here, actions in ...Actions.cpp, lessons in
// ...Listen.cpp, welcome images and the real-name prompt in ...Welcome.cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TableView.h"
#include "foundation/AutoAdPageScrollView.h"
#include "shell/QHCommonToolsCell.h"
#include "shell/QHCompanyBoxViewControllerDelegate.h"
#include "shell/QHHomeCells.h"
#include "shell/QHHomeListenCell.h"

namespace audio {
class AudioStream;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHHomeViewController : public QHBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::AlertViewDelegate,
                             public AutoAdPageScrollViewDelegate,
                             public QHCommonToolsCellDelegate,
                             public QHCompanyBoxViewControllerDelegate,
                             public QHEliteCellDelegate,
                             public QHHomeListenCellDelegate {
public:
    QHHomeViewController();
    ~QHHomeViewController() override;
    const char* className() const override { return "QHHomeViewController"; }

    // Sections of the table.
    static constexpr int64_t kToolsSection = 0;
    static constexpr int64_t kListenSection = 1;
    static constexpr int64_t kProductSection = 2;
    // Tags of the banner and the ticker.
    static constexpr int64_t kBannerTag = 998;
    static constexpr int64_t kTickerTag = 999;
    // Tag of the real-name prompt among the home's alerts.
    static constexpr int64_t kRealNameAlertTag = 300;

    // ---- State (read by tests and by the screenshot's drawn check).
    std::vector<std::string> favoriteArray;
    Json hotProductArr = Json::array();
    Json dataArray = Json::array();
    Json adArray = Json::array();
    Json listenArray = Json::array();
    std::vector<std::shared_ptr<audio::AudioStream>> audioStreamList;
    int64_t audioCount = 0;
    int64_t currentListen = 0;
    int64_t selectId = 0;
    int64_t page = 1;
    int64_t isCanUseOldPlan = 0;
    ui::AlertViewPtr realNameAlert;

    ui::ViewPtr titleView;
    std::shared_ptr<ui::Button> companyBtn;
    std::shared_ptr<ui::Label> redPoint;
    ui::ViewPtr topView;
    std::shared_ptr<ui::ImageView> bgImgView;
    std::shared_ptr<AutoAdPageScrollView> adView;
    ui::ViewPtr splendorView;
    std::shared_ptr<AutoAdPageScrollView> splendorAdView;
    ui::TableViewPtr table;

    // True once the first loads of this screen have all answered (success or failure) and the
    // pictures they asked for are in: what a screenshot of the home waits for.
    bool isContentDrawn() const;
    // Whether a person sees the home's content yet: cached or first-answered products.
    bool isFirstContentDrawn() const;

    // ---- Layout, loads, refresh and observers.
    void loadTopView();
    void loadTabelView();
    void loadNewData();
    void updateCompanyInfo();
    void loadHotProductData(int64_t companyId);
    void loadADData();
    void updateAdData();
    void loadWhatHappenData();
    void configHappened();
    void loadIsCanOldPlan();
    void loadMoreTableData();
    void loginSuccess(const Json& object);
    void checkMessageIsHaveNORead();

    // ---- Actions (QHHomeViewControllerActions.cpp).
    void companyBtnClick();
    void didSelectedCompanyMessage(const Json& company) override;
    void questionBtnClick();
    void messageBtnClick();
    void didClickPage(AutoAdPageScrollView& banner, int64_t index) override;
    void commonToolsButtonClick(const std::string& title) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // ---- Daily lessons (QHHomeViewControllerListen.cpp).
    void loadListenData();
    void showMoreListen();
    void startVoice();
    void initAudioStreamList();
    void voiceStart(const Json& lesson);
    void voiceEnd(const Json& lesson);
    bool isHaveVoice(const Json& lesson) const;
    // Gives the lesson cell `stream` and the lessons, and redraws it.
    void refreshListenCell(const std::shared_ptr<audio::AudioStream>& stream);

    // ---- Welcome images and the real-name prompt (QHHomeViewControllerWelcome.cpp).
    void loadWelcomeImages();
    void showRealNameAlertIfNeeded();
    void showRealNameAlert();
    // The temporary file of a welcome picture, from its window's start and end; nullopt when
    // either is not made of digits alone.
    static std::optional<std::string> welcomeImageFileName(const Json& record);

    // ui::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override;
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForHeader(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

    // QHEliteCellDelegate
    void didSelectTeXunByURL(const std::string& url) override;

    // QHHomeListenCellDelegate
    void didClickPlayBtn() override;
    void didClickRetryBtn() override;

private:
    std::weak_ptr<QHHomeViewController> weakSelf();
    // Pushes a new screen of that class, animated, bottom bar hidden; nothing when the class is
    // not part of this build.
    ui::ViewControllerPtr pushScreen(const std::string& screenName, const Json& properties = Json::object());
    // A click event with the home's class name as its view.
    void logEvent(const std::string& name);
    // The stream handler of the play list (Listen.cpp).
    void audioStreamStateChanged(const std::shared_ptr<audio::AudioStream>& stream, int32_t state);
    std::shared_ptr<audio::AudioStream> sharedStream() const;
    void setSharedStream(std::shared_ptr<audio::AudioStream> stream);

    std::vector<core::Observer> observers_;
    // Which of the first loads have answered (success or failure), for isContentDrawn.
    enum FirstLoad : unsigned { kHotLoad = 1, kAdLoad = 2, kActivityLoad = 4, kPlanLoad = 8, kListenLoad = 16 };
    static constexpr unsigned kAllFirstLoads = 31;
    unsigned firstAnswers_ = 0;
};
