#pragma once

#include "platform/Database.h"
#include "session/Session.h"

namespace quorbit {

class AuditService;
class Prompt;

// What a business routine works with: the main connection, the session, the prompt
// and the audit service. Routines take this (or only the part they use) rather than
// the whole data module; a workstation with a connection of its own builds one
// directly. Without an audit service the audit rows go to the main connection only.
struct SessionContext {
    Database& db;
    Session& session;
    Prompt& prompt;
    AuditService* audit = nullptr;
};

}  // namespace quorbit
