/*
 * Looks up business records by code and returns a description together with the row. Most
 * functions pass their SQL, values, description column and a Reaction to lookup, which runs the
 * query and calls react when no row comes back; that stays silent, shows a message or throws
 * UserError. Warehouses and locations go through fromQuery instead, which reuses queries held by
 * the data module. Company, location and inventory type come from the session unless the caller
 * passes them. Exchange rates are searched in both directions of a currency pair.
 */
#include "session/CodeLookups.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"


namespace quorbit {

namespace {

// What happens when no row matches. Nothing and Message both hand an empty result back to the
// caller; Raise leaves by an exception.
enum class Missing { Nothing, Message, Raise };

struct Reaction {
    Missing kind = Missing::Nothing;
    QString text;
};

// These helpers only build a value, so a caller can prepare the reaction before knowing whether
// the row exists; react alone shows or throws it.
Reaction nothing() { return {}; }
Reaction message(const QString& text) { return {Missing::Message, text}; }
Reaction raise(const QString& text) { return {Missing::Raise, text}; }
Reaction messageIf(bool show, const QString& text) { return show ? message(text) : nothing(); }
Reaction raiseIf(bool must, const QString& text) { return must ? raise(text) : nothing(); }

LookupResult react(SessionContext ctx, const Reaction& reaction)
{
    if (reaction.kind == Missing::Message)
        ctx.prompt.info(reaction.text);
    else if (reaction.kind == Missing::Raise)
        throw UserError(reaction.text);
    // Reached after a message as well as in the silent case, so callers still have to test the
    // result even when the user has been told.
    return {};
}

// Reads one row and its description column; a missing row gets the reaction.
LookupResult lookup(SessionContext ctx, const QString& sql, const QVariantList& params, const QString& column,
                    const Reaction& missing, bool trim = false)
{
    std::optional<Row> row = ctx.db.row(sql, params);
    if (!row)
        return react(ctx, missing);
    // Copied out before the next statement moves the row into the result. Trimming affects this
    // text only; the column inside the returned row keeps its blanks.
    const QString text = row->text(column);
    return {trim ? text.trimmed() : text, std::move(row)};
}

// The counterpart of lookup for a query object shared through the data module. The query stays
// open afterwards, on the row found or at its end when there is none.
LookupResult fromQuery(SessionContext ctx, SharedQuery& query, const QVariantList& params, const QString& column,
                       const Reaction& missing)
{
    // The query may still be open with the values of an earlier lookup, so it is closed before
    // being opened with the new ones.
    query.close();
    query.open(params);
    if (query.eof())
        return react(ctx, missing);
    return {query.text(column), query.row()};
}

QString company(SessionContext ctx) { return ctx.session.CurrentCompany; }

}  // namespace

LookupResult FindTransportVehicle(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM medios_transporte WHERE cia_codigo = ? AND mtr_codigo = ?", {company(ctx), code},
                  "mtr_descripcion", nothing());
}

// A register belongs to one location: the same code at another location of the company is not
// found.
LookupResult FindCashRegister(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM caja WHERE cia_codigo = ? AND loc_codigo = ? AND caj_codigo = ?",
                  {company(ctx), ctx.session.CurrentLocation, code}, "caj_descripcion", nothing());
}

LookupResult FindCostClass(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM clasificacion_costos_gastos WHERE cia_codigo = ? AND ccg_codigo = ?",
                  {company(ctx), code}, "ccg_descripcion", message("Clase de costos y gastos no encontrada."));
}

LookupResult FindCustomerGroup(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM clientes_grupos WHERE cia_codigo = ? AND cgr_codigo = ?", {company(ctx), code},
                  "cgr_descripcion", nothing());
}

// Returns the location's columns only, but the join also requires the company's own row to exist.
// There is no message when either is absent.
std::optional<Row> FindCompanyLocation(SessionContext ctx, const QString& location)
{
    return ctx.db.row("SELECT l.* FROM companias c INNER JOIN localidades l "
                      "ON l.cia_codigo = c.cia_codigo WHERE c.cia_codigo = ? AND l.loc_codigo = ?",
                      {company(ctx), location});
}

LookupResult FindDocumentType(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?", {company(ctx), code},
                  "tdo_descripcion", nothing());
}

// Forwards to FindDocumentType, so a change to that query or its reaction reaches the callers of
// both.
LookupResult FindDocumentTypeAdo(SessionContext ctx, const QString& code)
{
    return FindDocumentType(ctx, code);
}

// With mustExist a missing term throws UserError; without it the result is empty and the user sees
// nothing. FindBank and FindPaymentMethod use the same switch.
LookupResult FindPaymentTerm(SessionContext ctx, const QString& code, bool mustExist)
{
    return lookup(ctx, "SELECT * FROM condiciones_pago WHERE cia_codigo = ? AND cpa_codigo = ?", {company(ctx), code},
                  "cpa_descripcion", raiseIf(mustExist, "Condición no encontrada."));
}

LookupResult FindWarehouse(Tfdatamodulo& dm, const QString& code, bool checkAccess)
{
    // Set before the query opens, and not restored afterwards: the session keeps this value after
    // the call, including when a missing warehouse throws.
    dm.session().AccessCheckEnabled = checkAccess;
    return fromQuery(dm, dm.qryAlmacenes, {company(dm), code}, "alm_descripcion",
                     raise("Almacén no encontrado: " + code));
}

// The session's current inventory type is part of the key, so an article code that exists only
// under another type counts as missing.
LookupResult FindArticle(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?",
                  {company(ctx), ctx.session.CurrentInventoryType, code}, "art_descripcion",
                  message("Artículo no encontrado."));
}

// Reuses the data module's location query. showMessage decides only whether the user is told; a
// missing location does not throw here.
LookupResult FindLocation(Tfdatamodulo& dm, const QString& code, bool showMessage)
{
    return fromQuery(dm, dm.qryLocalidad, {company(dm), code}, "loc_descripcion",
                     messageIf(showMessage, "Localidad no encontrada. Por favor verifique."));
}

// The company comes from the caller, not the session, so provinces of a company other than the
// current one can be read. FindSector works the same way.
LookupResult FindProvince(SessionContext ctx, const QString& companyCode, const QString& code)
{
    return lookup(ctx, "SELECT * FROM provincias_pueblos WHERE cia_codigo = ? AND pro_codigo = ?", {companyCode, code},
                  "pro_descripcion", message("Provincia o pueblo no encontrado. Por favor verifique."));
}

LookupResult FindSector(SessionContext ctx, const QString& companyCode, const QString& province, const QString& sector)
{
    LookupResult result =
        lookup(ctx, "SELECT * FROM sectores WHERE cia_codigo = ? AND pro_codigo = ? AND sec_codigo = ?",
               {companyCode, province, sector}, "sec_descripcion", nothing());
    // The text is filled in although no row was found, so a caller must use found(), not an empty
    // text, to detect a missing sector.
    if (!result.found())
        result.text = QStringLiteral("Sector no valido.");
    return result;
}

LookupResult FindCustomerType(SessionContext ctx, const QString& code, bool showMessage)
{
    return lookup(ctx, "SELECT * FROM tipos_clientes WHERE cia_codigo = ? AND tcl_codigo = ?", {company(ctx), code},
                  "tcl_descripcion", messageIf(showMessage, "Tipo de Cliente no encontrado. Por favor verifique."));
}

LookupResult FindSeller(SessionContext ctx, const QString& code, bool showMessage)
{
    return lookup(ctx, "SELECT * FROM vendedores WHERE cia_codigo = ? AND ven_codigo = ?", {company(ctx), code},
                  "ven_nombre", messageIf(showMessage, "Vendedor no encontrado. Por favor verifique."));
}

LookupResult FindCollector(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM cobradores WHERE cia_codigo = ? AND cob_codigo = ?", {company(ctx), code},
                  "cob_nombre", message("Cobrador no encontrado. Por favor verifique."));
}

LookupResult FindVerifier(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM verificador_cliente WHERE cia_codigo = ? AND ver_codigo = ?", {company(ctx), code},
                  "ver_nombre", message("Verificador no encontrado. Por favor verifique."));
}

LookupResult FindCustomer(SessionContext ctx, const QString& code, bool showMessage)
{
    LookupResult result = lookup(ctx, "SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?",
                                 {company(ctx), code}, "clt_nombres",
                                 messageIf(showMessage, "Cliente no encontrado. Por favor verifique."));
    // Replaces the first-name text from lookup with both names: "Ana " and "Pérez " give "Ana
    // Pérez". With a blank surname the joining space remains at the end. A customer not found
    // keeps the empty text.
    if (result.found())
        result.text = result.value("clt_nombres").toString().trimmed() + ' ' +
                      result.value("clt_apellidos").toString().trimmed();
    return result;
}

// Units of measure are shared by all companies, so the code alone is the key. FindCurrency and
// FindUser also search without a company.
LookupResult FindUnitOfMeasure(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM unidades_medidas WHERE unm_codigo = ?", {code}, "unm_descripcion",
                  message("Unidad de Medida no ncontrada. Por favor verifique."));
}

LookupResult FindBank(SessionContext ctx, const QString& code, bool mustExist)
{
    return lookup(ctx, "SELECT * FROM bancos WHERE cia_codigo = ? AND ban_codigo = ?", {company(ctx), code},
                  "ban_descripcion", raiseIf(mustExist, "Banco no encontrado. Por favor verifique."));
}

LookupResult FindBankAccount(SessionContext ctx, const QString& bank, const QString& account, bool showMessage)
{
    return lookup(ctx, "SELECT * FROM bancos_cuentas WHERE cia_codigo = ? AND ban_codigo = ? AND cta_numero = ?",
                  {company(ctx), bank, account}, "cta_descripcion",
                  messageIf(showMessage, "Banco no encontrado. Por favor verifique."));
}

LookupResult FindPaymentMethod(SessionContext ctx, const QString& code, bool mustExist)
{
    return lookup(ctx, "SELECT * FROM formas_pago WHERE cia_codigo = ? AND fpa_codigo = ?", {company(ctx), code},
                  "fpa_descripcion", raiseIf(mustExist, "Forma de Pago no encontrada. Por favor verifique."));
}

// The final `true` asks lookup for a trimmed description, as in the other lookups below that pass
// it.
LookupResult FindDisbursementConcept(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM desembolsos_conceptos WHERE cia_codigo = ? AND cdc_codigo = ?",
                  {company(ctx), code}, "cdc_descripcion", message("Concepto no encontrado. Por favor verifique."), true);
}

LookupResult FindAccount(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM catalogo_cuentas WHERE cia_codigo = ? AND cat_codigo = ?", {company(ctx), code},
                  "cat_descripcion", message("Cuenta no encontrada. Por favor verifique."), true);
}

LookupResult FindCustomerStatus(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM status_clientes WHERE cia_codigo = ? AND stc_codigo = ?", {company(ctx), code},
                  "stc_descripcion", message("Status de Cliente no encontrado. favor verifique."), true);
}

LookupResult FindAction(SessionContext ctx, const QString& code)
{
    // The action's code is a whole number: a text that is not one finds no action, and
    // is never bound to the number column (a server refuses it).
    const Reaction missing = message("Acción no encontrada. favor verifique.");
    bool numeric = false;
    // Spaces around the number are accepted, so " 7 " searches for 7; "7a", "3.5" and an empty
    // text are treated as missing without a query.
    const int id = code.trimmed().toInt(&numeric);
    if (!numeric)
        return react(ctx, missing);
    return lookup(ctx, "SELECT * FROM accion WHERE cia_codigo = ? AND codigo_accion = ?", {company(ctx), id},
                  "descripcion_accion", missing, true);
}

// Takes the id as an integer already, so it needs no check of the text as FindAction does.
LookupResult FindNoteStatus(SessionContext ctx, int id, bool showMessage)
{
    return lookup(ctx, "SELECT * FROM status_nota WHERE cia_codigo = ? AND status_notaid = ?", {company(ctx), id},
                  "descripcion", messageIf(showMessage, "Status de nota no encontrado. favor verifique."), true);
}

LookupResult FindCurrency(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM monedas WHERE mon_codigo = ?", {code}, "mon_descripcion",
                  message("Moneda no encontrada. Por favor verifique."), true);
}

// A missing concept always throws, with no switch for the caller, unlike FindDisbursementConcept,
// which shows a message and returns an empty result.
LookupResult FindDebitCreditConcept(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM conceptos_debitos_creditos WHERE cia_codigo = ? AND cdc_codigo = ?",
                  {company(ctx), code}, "cdc_descripcion", raise("Concepto no encontrado."));
}

LookupResult FindUser(SessionContext ctx, const QString& code)
{
    return lookup(ctx, "SELECT * FROM usuarios WHERE usr_codigo = ?", {code}, "usr_nombre", nothing());
}

// Returns plain text, so a missing division shows up only as the fixed wording below, which can be
// displayed directly.
QString DivisionDescription(SessionContext ctx, const QString& code)
{
    const LookupResult result = lookup(ctx, "SELECT * FROM divisiones WHERE cia_codigo = ? AND div_codigo = ?",
                                       {company(ctx), code}, "descripcion", nothing());
    return result.found() ? result.text : QStringLiteral("DIVISION NO EXISTE!!!");
}

// The four values together identify the invoice, all given by the caller and none taken from the
// session. A missing invoice gives an empty optional without any message.
std::optional<Row> FindInvoice(SessionContext ctx, const QString& companyCode, const QString& location,
                               const QString& documentType, int number)
{
    return ctx.db.row("SELECT * FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                       "AND fac_codigo = ?",
                       {companyCode, location, documentType, number});
}

QString DefaultPrinterOfDocumentType(SessionContext ctx, const QString& location, const QString& documentType)
{
    const auto row = ctx.db.row("SELECT impresora_pordefecto FROM secuencia_documentos_loc WHERE cia_codigo = ? "
                                 "AND loc_codigo = ? AND tdo_codigo = ?",
                                 {company(ctx), location, documentType});
    // A missing row and a NULL printer both give an empty text, so the caller cannot tell them
    // apart.
    return row ? row->value("impresora_pordefecto").toString() : QString();
}

// Searches the pair as asked, then reversed, and returns the stored rate with the sign of the
// operation to apply. It needs only a database and shows no message, so it also serves code
// without a session context.
ExchangeRate FindExchangeRate(Database& db, const QString& currency, const QString& baseCurrency, QDate date)
{
    // The server's date, as every workstation sees it, not the workstation's clock.
    if (!date.isValid())
        date = db.serverDate();
    // Takes the latest rate dated on or before the day: with rates of 1 and 10 March, 5 March uses
    // that of 1 March. Later rates are ignored.
    const QString sql = db.dialect().selectFirst(
        "mon_tasa FROM monedas_conversion WHERE mon_codigo = ? AND mon_codigo_base = ? AND fecha <= ? "
        "ORDER BY fecha DESC",
        1);
    // A direct rate wins even when the reversed pair has a more recent one, since the second query
    // runs only if this finds nothing.
    if (const auto direct = db.row(sql, {currency, baseCurrency, date}))
        return {direct->number("mon_tasa"), QStringLiteral("*")};
    // The currencies are swapped while the rate is returned as stored, hence "/". If only A to B
    // at 50 is stored, asking for B to A gives 50 with "/", and 100 B become 2 A.
    if (const auto inverse = db.row(sql, {baseCurrency, currency, date}))
        return {inverse->number("mon_tasa"), QStringLiteral("/")};
    return {};
}

ExchangeRate GetExchangeRate(SessionContext ctx, const QString& currency, const QString& baseCurrency, QDate date)
{
    const ExchangeRate rate = FindExchangeRate(ctx.db, currency, baseCurrency, date);
    // The message does not stop the caller: the empty rate is still returned and must be tested
    // before it is used in a calculation.
    if (!rate.found())
        ctx.prompt.info(QStringLiteral("Conversion de Moneda no encontrada. Por favor verifique."));
    return rate;
}

}  // namespace quorbit
