#pragma once

#include "session/LocationValues.h"

namespace quorbit {

// Puts the session at another location for as long as it lives, and the session's
// own location values back when it goes out of scope, also when an exception
// leaves the scope. A window that works at a location of its own (the re-issue
// screen) holds one around each of its actions, so that every other window keeps
// seeing the session's location.
class LocationScope {
public:
    LocationScope(Session& session, const LocationValues& here);
    ~LocationScope();
    LocationScope(const LocationScope&) = delete;
    LocationScope& operator=(const LocationScope&) = delete;

private:
    Session& m_session;
    LocationValues m_before;
};

}  // namespace quorbit
