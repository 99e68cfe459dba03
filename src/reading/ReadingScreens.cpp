#include "reading/ReadingScreens.h"

#include "platform/ui/ScreenRegistry.h"
#include "reading/QHCommentViewController.h"
#include "reading/QHEditorViewController.h"
#include "reading/QHEliteViewController.h"
#include "reading/QHMicroReadViewController.h"
#include "reading/QHMicroReadWebViewController.h"
#include "reading/QHReadListViewController.h"
#include "reading/QHReadFindViewController.h"
#include "reading/QHReadInfoViewController.h"
#include "reading/QHReadMoreInfoViewController.h"
#include "reading/QHReadSearchV6ViewController.h"
#include "reading/QHReadSearchViewController.h"
#include "reading/QHReadSettingViewController.h"
#include "reading/QHReadTypeViewController.h"
#include "reading/QHReadV5ViewController.h"
#include "reading/QHReadV6ViewController.h"
#include "reading/QHReadWebViewController.h"
#include "reading/QHTheNewArticlesViewController.h"

void registerReadingScreens() {
    auto& registry = ui::ScreenRegistry::shared();
    registry.add<QHReadWebViewController>("QHReadWebViewController");
    registry.add<QHReadV6ViewController>("QHReadV6ViewController");
    registry.add<QHReadInfoViewController>("QHReadInfoViewController");
    registry.add<QHReadMoreInfoViewController>("QHReadMoreInfoViewController");
    registry.add<QHReadSearchViewController>("QHReadSearchViewController");
    registry.add<QHMicroReadViewController>("QHMicroReadViewController");
    registry.add<QHCommentViewController>("QHCommentViewController");
    registry.add<QHMyCommentViewController>("QHMyCommentViewController");
    registry.add<QHCommentFailViewController>("QHCommentFailViewController");
    registry.add<QHEliteViewController>("QHEliteViewController");
    registry.add<QHEliteWebViewController>("QHEliteWebViewController");
    registry.add<QHEliteListWebViewController>("QHEliteListWebViewController");
    registry.add<QHReadListViewController>("QHReadListViewController");
    registry.add<QHReadSettingViewController>("QHReadSettingViewController");
    registry.add<QHEditorViewController>("QHEditorViewController");
    registry.add<QHReadFindViewController>("QHReadFindViewController");
    registry.add<QHReadTypeViewController>("QHReadTypeViewController");
    registry.add<QHReadV5ViewController>("QHReadV5ViewController");
    registry.add<QHMicroReadWebViewController>("QHMicroReadWebViewController");
    registry.add<QHTheNewArticlesViewController>("QHTheNewArticlesViewController");
    registry.add<QHReadCommonViewController>("QHReadCommonViewController");
    registry.add<QHReadSearchV6ViewController>("QHReadSearchV6ViewController");
}
