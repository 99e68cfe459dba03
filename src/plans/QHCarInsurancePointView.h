#pragma once
// A car-insurance quote summary: nine striped coverage lines and, below them, the number of
// quotes with their average price. No screen shows it yet.
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
}

class QHCarInsurancePointView : public ui::View {
    struct Passkey {};

public:
    static std::shared_ptr<QHCarInsurancePointView> make(const ui::Rect& frame);
    QHCarInsurancePointView(Passkey, const ui::Rect& frame) : ui::View(frame) {}
    const char* className() const override { return "QHCarInsurancePointView"; }

    // 210 when the record counts quotes, else 190.
    static double viewForHeight(const Json& record);
    static std::string getSeatnumberString(int64_t seatnumber);

    Json dict;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::Label> priceLabel;

    void updateData();
};
