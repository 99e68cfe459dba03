/*
 * Keeps one constant model for the whole program and looks up its option texts with a bounds
 * check.
 */
#include "microsite/QHRecruitModel.h"

const QHRecruitModel& QHRecruitModel::sharedInstance() {
    static const QHRecruitModel model;
    return model;
}

std::string QHRecruitModel::entry(const std::vector<std::string>& list, int64_t index) {
    if (index < 0 || uint64_t(index) >= list.size()) return "";
    return list[size_t(index)];
}
