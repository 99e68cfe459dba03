/*
 * Measures the name on each call, so a changed font counts.
 */
#include "foundation/OTagEntity.h"

#include "platform/render/TextMeasure.h"

double OTagEntity::bestWidth() const { return render::measureText(tagName, font).width + 20 + 15; }
