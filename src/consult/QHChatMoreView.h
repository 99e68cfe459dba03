#pragma once
// Extra input panels under a chat input and the plan card: QHChatMoreView offers "图片" and
// "制作计划书", QHClientChatMoreView "制作计划书" and "常用回复"; each hands the tap to its delegate.
// QHConsultPlanView presents a plan proposal or a car-insurance quote with its clause list.
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QHChatMoreViewDelegate {
public:
    virtual ~QHChatMoreViewDelegate() = default;
    virtual void addPicture() {}
    virtual void addPlan() {}
};

class QHClientChatMoreViewDelegate {
public:
    virtual ~QHClientChatMoreViewDelegate() = default;
    virtual void addPlan() {}
    virtual void addAnswerModel() {}
};

class QHChatMoreView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHChatMoreView> make(const ui::Rect& frame);
    QHChatMoreView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHChatMoreView"; }

    std::weak_ptr<QHChatMoreViewDelegate> delegate;
    ui::ButtonPtr pictureBtn;
    ui::ButtonPtr planBtn;
    ui::LabelPtr planLabel;

    void pictureBtnClick();
    void planBtnClick();
};

class QHClientChatMoreView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHClientChatMoreView> make(const ui::Rect& frame);
    QHClientChatMoreView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHClientChatMoreView"; }

    std::weak_ptr<QHClientChatMoreViewDelegate> delegate;
    ui::ButtonPtr planBtn;
    ui::ButtonPtr replyBtn;

    void planBtnClick();
    // The "常用回复" button.
    void pictureBtnClick();
};

class QHConsultPlanView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHConsultPlanView> make(const ui::Rect& frame);
    QHConsultPlanView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHConsultPlanView"; }

    Json dictionary = Json::object();
    void updateData();
    // 0 without "url"; else 42, plus the clause list and 10 when there are clauses.
    static double viewForHeight(const Json& plan);

    ui::ImageViewPtr bgView;
    ui::ImageViewPtr iconImg;
    ui::LabelPtr txtLabel;
    ui::LabelPtr titleLabel;
};
