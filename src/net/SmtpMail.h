#pragma once

#include "session/Settings.h"

#include <QString>

namespace quorbit {

class Database;
class Prompt;
class Tfdatamodulo;

// Sends one message: plain-text body, and the file at attachmentPath as an
// attachment when the path is not blank. A blank recipient text does nothing. A
// missing attachment is reported ("El archivo … no fue encontrado. …") and the mail
// goes without it. Any failure (account not configured, an address that is not
// valid, network, TLS, authentication, a recipient refused, a time-out) is shown
// once as "Error al enviar email: " and why; the routine never throws. It blocks
// until the server has answered or a time-out has expired, and shows its messages
// itself: call it outside any database transaction. True when the server took the
// mail; false when it was not sent (also for a blank recipient).
bool SendSmtpMail(const SmtpAccount& account, Prompt& prompt, const QString& to, const QString& subject,
                  const QString& body, const QString& attachmentPath);
// The same through the account of the program's settings and the data module's prompt.
bool SendSmtpMail(Tfdatamodulo& dm, const QString& to, const QString& subject, const QString& body,
                  const QString& attachmentPath);

// The e-mail addresses of the administrators of a company's location, in the order
// of their user codes, joined by ", "; empty when none has one.
QString GetLocationAdminEmails(Database& db, const QString& company, const QString& location);

}  // namespace quorbit
