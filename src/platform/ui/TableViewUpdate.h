#pragma once
// The table's batch of edits, shared by its two source files (not part of its interface).
#include <cstdint>
#include <vector>

#include "platform/ui/TableView.h"

namespace ui {

// A batch of edits, named as UIKit-style lists are: deletions and reloads by old positions,
// insertions by new ones.
struct TableView::Update {
    std::vector<IndexPath> insertRows, deleteRows, reloadRows;
    std::vector<int64_t> insertSections, deleteSections, reloadSections;
    bool animated = false;

    void merge(const Update& other) {
        insertRows.insert(insertRows.end(), other.insertRows.begin(), other.insertRows.end());
        deleteRows.insert(deleteRows.end(), other.deleteRows.begin(), other.deleteRows.end());
        reloadRows.insert(reloadRows.end(), other.reloadRows.begin(), other.reloadRows.end());
        insertSections.insert(insertSections.end(), other.insertSections.begin(), other.insertSections.end());
        deleteSections.insert(deleteSections.end(), other.deleteSections.begin(), other.deleteSections.end());
        reloadSections.insert(reloadSections.end(), other.reloadSections.begin(), other.reloadSections.end());
        animated = animated || other.animated;
    }
};

}  // namespace ui
