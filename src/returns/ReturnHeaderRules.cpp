/*
 * Checks and derives the header fields of a return: document type, receipt field, reference type,
 * drawer, dates and customer. Control runs from a code or text typed in the window, through a
 * session-scoped lookup, to either a small result struct or a Refusal that names the control to
 * focus. The routines keep no state between calls; what one learns, such as bAfectaCXC from
 * ReadReturnType, is handed by the caller to the next, here CheckReferenceType. The flag for a
 * saved return being shown relaxes the drawer and date rules, so that an old document can still be
 * opened.
 */
#include "returns/ReturnHeaderRules.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// A missing row counts as no, so callers may pass a lookup that found nothing. The flag is matched
// in either case, "s" or "S".
bool IsYes(const std::optional<Row>& row, const QString& column)
{
    return row && row->text(column).trimmed().toUpper() == QLatin1String("S");
}

// Gives an empty string both when the location has no counter for the type and when the counter
// carries no code; ReturnNcfField treats the two alike.
QString CounterNcfType(SessionContext ctx, const QString& type)
{
    const std::optional<Row> counter =
        ctx.db.row(QStringLiteral("SELECT ncf_codigo FROM secuencia_documentos_loc WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type});
    return counter ? counter->text(QStringLiteral("ncf_codigo")).trimmed() : QString();
}

}  // namespace

// Two sources are applied in turn, the later one winning. With a blank field, type code "T01", an
// issuing location and counter code "T02", the result is first "T01" and then "T02". With the
// field already "T01" and no counter code, it stays "T01".
QString ReturnNcfField(const QString& current, const QString& typeNcf, bool locationIssuesNcf,
                       const QString& counterNcf)
{
    const QString field = current.trimmed();
    // A saved return's e-NCF stays: only a type is replaced.
    if (field.size() > 3)
        return current;
    QString result = current;
    if (!typeNcf.trimmed().isEmpty() && locationIssuesNcf && field.isEmpty())
        result = typeNcf.trimmed();
    // The counter's code also replaces a type already in the field, and does not depend on
    // locationIssuesNcf.
    if (!counterNcf.trimmed().isEmpty())
        result = counterNcf.trimmed();
    return result;
}

// The checks run in a fixed order and the first failure throws, so a caller never receives
// half-filled rules. The order also decides which message is shown for a type that breaks several
// of them.
ReturnTypeRules ReadReturnType(SessionContext ctx, const ReturnDocumentKind& kind, const QString& type,
                               const QString& currentNcfField)
{
    const QString focus = QStringLiteral("editTdo_codigo");
    ReturnTypeRules rules;
    rules.ncfField = currentNcfField;
    const LookupResult found = FindDocumentType(ctx, type);
    rules.description = found.text;
    const std::optional<Row>& row = found.row;
    const QString journal = row ? row->text(QStringLiteral("tdo_ediario_banco")).trimmed().toLower() : QString();
    // The journal text is empty when no row was found, so this comparison also guards the
    // dereference of row after it.
    if (journal == QLatin1String("e") && row->text(QStringLiteral("cat_codigo")).trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Este tipo de documento no tiene cuenta contable asociada."))
            .withFocus(focus);
    rules.lbTdoNcf = IsYes(row, QStringLiteral("tdo_ind_ncf"));
    // An unknown type ends here, since IsYes is false without a row. The lines below dereference
    // row without a test and depend on this check staying ahead of them.
    if (!rules.lbTdoNcf)
        throw Refusal(QStringLiteral("STOP!!! Este tipo de documento no afecta NCF")).withFocus(focus);
    rules.bAfectaCXC = IsYes(row, QStringLiteral("tdo_afecta_cxc"));
    if (row->text(QStringLiteral("tdo_tipo")).trimmed() != kind.documentClass)
        throw Refusal(kind.wrongClassText).withFocus(focus);
    rules.dateEditable = IsYes(row, QStringLiteral("tdo_modificar_fecha"));
    rules.TypeCountsInDrawer = IsYes(row, QStringLiteral("tdo_ind_cuadre_caja")) ? QStringLiteral("S")
                                                                                 : QStringLiteral("N");
    rules.ncfField = ReturnNcfField(currentNcfField, row->text(QStringLiteral("ncf_codigo")),
                                    ctx.session.LocationIssuesNcf, CounterNcfType(ctx, type));
    if (kind.typeMustAffectReceivables && !rules.bAfectaCXC)
        throw Refusal(QStringLiteral("STOP!!! Este documento no afecta cxc.")).withFocus(focus);
    return rules;
}

QString CheckReferenceType(SessionContext ctx, const QString& referenceType, bool bAfectaCXC)
{
    if (referenceType.trimmed().isEmpty())
        return {};
    const LookupResult found = FindDocumentType(ctx, referenceType);
    // The two types must agree both ways: an invoice on receivables with a return that is not, and
    // the reverse, are both refused.
    if (IsYes(found.row, QStringLiteral("tdo_afecta_cxc")) != bAfectaCXC)
        throw Refusal(QStringLiteral("STOP!!! Tipo de FT no válido respecto al Tipo DV"))
            .withFocus(QStringLiteral("edittdo_codigo_referencia"));
    return found.text;
}

ReturnDrawer CheckReturnDrawer(SessionContext ctx, const QString& code, bool savedReturnShown)
{
    const QString focus = QStringLiteral("editcaj_codigo");
    const LookupResult found = FindCashRegister(ctx, code);
    // Has to come first, because the checks below read found.row directly.
    if (!found.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(focus);
    // A saved return may be shown after its drawer was closed, so the open state matters only for
    // a new one.
    if (found.row->text(QStringLiteral("caj_estado")).trimmed() != QLatin1String("A") && !savedReturnShown)
        throw Refusal(QStringLiteral("Esta caja no esta abierta.")).withFocus(focus);
    if (found.row->text(QStringLiteral("caj_ind_cajachica")).trimmed() == QLatin1String("S"))
        throw Refusal(QStringLiteral("STOP!!! Esta es una caja chica por lo que no se puede usar en este tipo de "
                                     "transacción."))
            .withFocus(focus);
    return {found.text, found.row->text(QStringLiteral("caj_turno")).trimmed()};
}

// The limit is exclusive and counts calendar days. An invoice of 1 March returned on 31 March is
// 30 days old and gives false; on 1 April it is 31 days and gives true. A missing date, or a
// return dated before its invoice, also gives false.
bool InvoiceOlderThan30Days(const QDate& returnDate, const QDate& invoiceDate)
{
    return returnDate.isValid() && invoiceDate.isValid() && invoiceDate.daysTo(returnDate) > 30;
}

bool AsksAboutInvoiceAge(const QDate& returnDate, const QDate& invoiceDate, const QString& locationPrintType)
{
    return InvoiceOlderThan30Days(returnDate, invoiceDate) &&
           locationPrintType.trimmed().toLower() != QLatin1String("adm");
}

QDate CheckReturnDate(const QString& dateText, const QDate& invoiceDate, bool savedReturnShown)
{
    const QString text = dateText.trimmed();
    if (text.isEmpty())
        return {};
    // Parsing is strict: 31/02/2024 matches the pattern but is no calendar day, so it is refused
    // like any other bad text.
    const QDate date = QDate::fromString(text, kDateFormat);
    if (!date.isValid())
        throw Refusal(QStringLiteral("Fecha no válida.")).withFocus(QStringLiteral("editdev_fecha"));
    // The focus goes to the invoice number and not to the date, since it is the invoice that is
    // being refused.
    if (!savedReturnShown && InvoiceOlderThan30Days(date, invoiceDate))
        throw Refusal(QStringLiteral("Esta factura no puede ser devuelta porque tiene mas de 30 días."))
            .withFocus(QStringLiteral("editfac_codigo_referencia"));
    return date;
}

// Only the first finding is named, in the order customer, total, detail. One detail row still
// counts as a clean screen; the message starts at two.
std::optional<QString> UncleanScreenText(bool customerShown, Money netTotal, int detailRows)
{
    const QString prefix = QStringLiteral("Antes de llamar una factura debe limpiar la pantalla: ");
    if (customerShown)
        return prefix + QStringLiteral("Cliente");
    if (netTotal > Money())
        return prefix + QStringLiteral("Total");
    if (detailRows >= 2)
        return prefix + QStringLiteral("Detalle");
    return std::nullopt;
}

std::optional<QString> WalkInCustomerName(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber)
{
    const std::optional<Row> walkIn =
        ctx.db.row(QStringLiteral("SELECT clt_nombres FROM facturas_clientes_contado WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation, invoiceType, invoiceNumber});
    // No recorded row gives nullopt, while a row with a blank name gives an empty string;
    // ReadReturnCustomer replaces the name in the second case too.
    if (!walkIn)
        return std::nullopt;
    return walkIn->text(QStringLiteral("clt_nombres"));
}

ReturnCustomer ReadReturnCustomer(SessionContext ctx, const QString& customer, const QString& invoiceType,
                                  qint64 invoiceNumber)
{
    ReturnCustomer result;
    const LookupResult found = FindCustomer(ctx, customer, true);
    result.found = found.found();
    result.name = found.text;
    if (found.row) {
        result.address = found.row->text(QStringLiteral("clt_direccion"));
        result.phone = found.row->text(QStringLiteral("clt_telefono"));
        result.rnc = found.row->text(QStringLiteral("clt_rnc"));
        result.paysTax = found.row->text(QStringLiteral("clt_paga_itbis")).trimmed();
    }
    // Only the name is replaced; address, phone, RNC and tax flag stay those of the customer
    // record. It needs both an invoice type and a positive number, so a return without a reference
    // skips the query.
    if (!invoiceType.trimmed().isEmpty() && invoiceNumber > 0)
        if (const std::optional<QString> walkIn = WalkInCustomerName(ctx, invoiceType, invoiceNumber))
            result.name = *walkIn;
    return result;
}

}  // namespace quorbit
