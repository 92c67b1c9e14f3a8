#pragma once

#include "platform/Database.h"
#include "session/Session.h"

namespace quorbit {

class Prompt;

// What a business routine works with: the main connection, the session and the
// prompt. Routines take this (or only the part they use) rather than the whole data
// module; a workstation with a connection of its own builds one directly.
struct SessionContext {
    Database& db;
    Session& session;
    Prompt& prompt;
};

}  // namespace quorbit
