#pragma once

#include "platform/DataSet.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The customer record (clientes) and its rules: how a code is made, the defaults of a
// new customer, the checks on leaving the RNC and cédula fields, the checks and
// normalisation of a store, the identity lock and the delete rule. The customer window
// calls these from its data set's steps; nothing here knows a widget.

// The companion tables of a customer, each keyed by company and customer code.
const QStringList& CustomerCompanionTables();

// What the current user may do with customers: the active row of usuarios
// (usr_estado 'A'). No user, or no active row, may do nothing.
struct CustomerRights {
    bool create = false;
    bool modify = false;
    bool remove = false;
};
CustomerRights ReadCustomerRights(SessionContext ctx);

// The company's default late-payment class (clasificacion_cliente with
// ccl_ind_default 'S'); empty when there is none.
QString DefaultCustomerClass(SessionContext ctx);

// Inserts the country "DO" when paises is empty, joining the open transaction or in
// one of its own.
void EnsureDefaultCountry(SessionContext ctx);

// The code mode of the company (companias.cia_secuencia_clt, held in the session):
// blank refuses "Debe definir el tipo de secuencia para los clientes.".
void RequireCustomerCodeMode(const Session& session);
bool AutomaticCustomerCodes(const Session& session);  // mode 'A'
bool CedulaCustomerCodes(const Session& session);     // mode 'C'

// The code a new customer of mode 'A' would get now (sec_ultimo of the company's
// 'clt' counter plus one); nothing is taken. Empty in the other modes.
QString CustomerCodePreview(SessionContext ctx);

// The defaults of a new customer, then the lines of `iniPath` (default_cliente.ini;
// a missing file adds nothing): "column=value", a line whose name or value is blank
// is skipped, a later line for a column wins. A name that is not a column of
// clientes refuses the new customer, naming the line.
Row NewCustomerDefaults(SessionContext ctx, const QString& defaultClass, const QString& iniPath);

// Leaving the RNC field of a customer being inserted or edited. The RNC must have 9
// or 11 digits once the dashes go ("STOP!!! Este RNC no es válido"). A registered
// RNC gives its registry name to clt_nombres and the RNC to clt_cedula, but only
// while inserting or on a customer that is not locked; an unregistered one asks
// whether to go on. Another non-corporate customer of the company with the same RNC
// clears the field. False when the cursor must go back to the field.
bool CustomerRncExit(SessionContext ctx, Database* registry, DataSet& customer, bool locked);

// Leaving the cédula field of a customer being inserted or edited: another
// non-corporate customer with that cédula clears the field; a spouse of another
// customer with it asks whether to go on. False when the cursor must go back.
bool CustomerCedulaExit(SessionContext ctx, DataSet& customer);

// The code of another customer of the company (not `code`) whose RNC, or cédula, is
// `typed` once its dashes go, and whose type is not corporate; empty when none.
QString CustomerWithRnc(SessionContext ctx, const QString& typed, const QString& code);
QString CustomerWithCedula(SessionContext ctx, const QString& typed, const QString& code);

// The checks before a customer is stored, in order; each refuses with a Refusal
// focused on its field (a discount percent below 0 among them). Sets clt_estado
// from the status. Writes nothing.
void CheckCustomerBeforeStore(SessionContext ctx, Row& row, bool inserting);

// Stores the customer inside the open transaction: a new one takes its code (mode
// 'A': the company's 'clt' counter; mode 'C': the cédula as typed; otherwise the typed
// code, which no other customer may hold) and its id_cliente; the cédula takes the
// RNC when blank, the remarks are upper-cased and both numbers lose their dashes. On
// an edit only the columns in `changed` are written. Writes the audit row.
// `row` comes back as stored.
void StoreCustomer(SessionContext ctx, Row& row, bool inserting, const QStringList& changed, const QString& auditBefore);

// Whether the customer's names, surnames and cédula are locked: it has a receivable
// row or an invoice that is not voided.
bool CustomerIdentityLocked(SessionContext ctx, const QString& code);

// Deletes the customer with its companion rows, inside the open transaction. Any
// receivable row or invoice of the customer refuses "Este cliente no puede ser
// borrado.".
void DeleteCustomer(SessionContext ctx, const QString& code);

// The next item number of a companion table with items (referencias_clientes,
// referencia_comercial_cliente: rcl_codigo; clientes_trabajos: tra_codigo).
int NextCustomerItem(SessionContext ctx, const QString& table, const QString& code);

// The customer row as the audit images show it.
QString CustomerAsText(SessionContext ctx, const QString& code);

}  // namespace quorbit
