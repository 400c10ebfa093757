#pragma once

#include <QString>
#include <QTreeWidgetItem>

namespace halyard::test {

// The child of `root` whose first column reads `text`; null when there is none.
inline QTreeWidgetItem* Leaf(QTreeWidgetItem* root, const QString& text) {
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == text) return root->child(i);
    }
    return nullptr;
}

}  // namespace halyard::test
