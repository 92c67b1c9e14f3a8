#pragma once

#include "session/Session.h"

namespace quorbit {

// For the life of a scope the session's view-only flag reads a window's own mode (the
// header rules a window runs read the flag); the flag it held before is given back on
// leaving, for the window that document was handed to.
class ViewOnlyScope {
public:
    ViewOnlyScope(Session& session, bool viewOnly)
        : m_session(session)
        , m_before(session.DocumentViewOnly)
    {
        m_session.DocumentViewOnly = viewOnly;
    }
    ~ViewOnlyScope() { m_session.DocumentViewOnly = m_before; }
    ViewOnlyScope(const ViewOnlyScope&) = delete;
    ViewOnlyScope& operator=(const ViewOnlyScope&) = delete;

private:
    Session& m_session;
    const bool m_before;
};

}  // namespace quorbit
