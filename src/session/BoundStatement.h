#pragma once

#include <QString>
#include <QVariantList>

namespace quorbit {

// A statement and its values, in order.
struct BoundStatement {
    QString sql;
    QVariantList params;
};

}  // namespace quorbit
