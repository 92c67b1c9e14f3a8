/*
 * Saves the session's location values before applying others, and writes the saved ones back on
 * destruction.
 */
#include "session/LocationScope.h"

namespace quorbit {

LocationScope::LocationScope(Session& session, const LocationValues& here)
    : m_session(session)
    , m_before(LocationValues::of(session))
{
    here.applyTo(session);
}

LocationScope::~LocationScope()
{
    m_before.applyTo(m_session);
}

}  // namespace quorbit
