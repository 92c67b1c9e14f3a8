#pragma once

#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

// The values the session keeps of its current location (what the location query's
// scroll sets), so that a window can work at another location and put the session's
// own back.
struct LocationValues {
    QString CurrentLocation;
    QString CurrentDivision;
    QString LocationTemplate;
    QString DefaultWarehouse;
    QString LocationDescription;
    QString LocationPrintType;
    bool LocationIsSalesPoint = true;
    bool LocationIndicator = false;
    bool LocationIsFinancial = false;
    bool LocationIssuesNcf = false;

    static LocationValues of(const Session& s);
    void applyTo(Session& s) const;
};

// The values of a location of the current company as the location query gives them;
// nothing when the company has no such location.
std::optional<LocationValues> ReadLocationValues(SessionContext ctx, const QString& location);

}  // namespace quorbit
