/*
 * Fills the rich-text templates of promissory notes and financing contracts with an invoice's data
 * and returns the path of the file written. The two note entry points share one routine and differ
 * only in the fields they offer, while the contract takes its data from a single joined query and
 * has its own placeholder list. In both paths the document type and number are checked first, then
 * the invoice is read, then the template, and the output is written last, so a refusal or a
 * missing invoice stops the work before that write.
 */
#include "output/PromissoryNotes.h"

#include "output/NoteFiles.h"
#include "output/RtfTemplate.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "session/TextHelpers.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace quorbit {

namespace {

// The invoice a request names, once NoteFiles has accepted its type and number.
struct InvoiceKey {
    // Together these identify one invoice. The type and number are kept trimmed, so the queries
    // and the messages use the same spelling.
    QString company;
    QString location;
    QString type;
    qint64 number = 0;

    // The order is that of the marks in kInvoiceCondition, and the receivables queries follow it
    // too; changing it here would bind values to the wrong columns.
    QVariantList params() const { return {company, location, type, number}; }
    QString name() const { return type + QLatin1Char('-') + QString::number(number); }
};

// Text that is not a number would become 0 here without an error. The callers therefore ask for
// the note's files first, which checks the type and number, and build the key afterwards.
InvoiceKey KeyOf(SessionContext ctx, const PromissoryNoteRequest& r)
{
    return {ctx.session.CurrentCompany, ctx.session.CurrentLocation, r.documentType.trimmed(),
            r.numberText.trimmed().toLongLong()};
}

// The leading blank lets it follow a table name directly. Its four marks take
// InvoiceKey::params().
const QString kInvoiceCondition =
    QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");

Row ReadInvoice(SessionContext ctx, const InvoiceKey& key)
{
    const std::optional<Row> invoice =
        ctx.db.row(QStringLiteral("SELECT * FROM viewfacturas") + kInvoiceCondition, key.params());
    if (!invoice)
        throw UserError(QStringLiteral("No se encontró la factura %1.").arg(key.name()));
    return *invoice;
}

// A pending invoice of a type that posts when it is printed has no receivables yet:
// its note would show it fully paid.
void RefuseInvoiceWaitingForPosting(SessionContext ctx, const InvoiceKey& key, const Row& invoice)
{
    // Any other state passes without a look at the document type. A pending invoice also passes
    // when its type does not post on printing or has no row.
    if (invoice.text(QStringLiteral("fac_estado")).trimmed() != QLatin1String("P"))
        return;
    const std::optional<Row> type = ctx.db.row(
        QStringLiteral("SELECT tdo_autorizar_imprimir FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {key.company, key.type});
    if (type && type->flag(QStringLiteral("tdo_autorizar_imprimir")))
        throw Refusal(QStringLiteral("STOP!!! La factura %1 aún no ha sido registrada: imprima primero la factura y "
                                     "luego sus pagarés.")
                          .arg(key.name()));
}

// A column as stored, NULL as an empty text whatever the column's type (a NULL
// number may come back from the driver as a typed null that reads "0").
QString StoredText(const Row& row, const QString& column)
{
    // Applied to fac_cuotas, so that an invoice without instalments prints a blank and not a count
    // of 0.
    return row.valueOf(column).isNull() ? QString() : row.text(column);
}

// An invalid date formats as an empty text, here and in the two functions below, so a date that
// the invoice lacks leaves its placeholder blank.
QString DateText(QDate date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }
QString DayText(QDate date) { return date.toString(QStringLiteral("dd")); }
QString YearText(QDate date) { return date.toString(QStringLiteral("yyyy")); }
// The month of an invalid date is 0, so the test keeps MonthName to 1 through 12.
QString MonthText(QDate date) { return date.isValid() ? MonthName(date.month()) : QString(); }

// The date the note carries: the credit application's when the business keeps the
// credit-application template and the invoice came from an application, otherwise
// the invoice's own.
QDate DocumentDate(SessionContext ctx, const Row& invoice)
{
    const QDate invoiceDate = invoice.date(QStringLiteral("fac_fecha"));
    const QVariant application = invoice.valueOf(QStringLiteral("numero_solicitud_credito"));
    if (application.isNull() || !QFileInfo(FixedFolderPath(QStringLiteral("files/pagare notarial scr.rtf"))).isFile())
        return invoiceDate;
    const Money number = invoice.money(QStringLiteral("numero_solicitud_credito"));
    // A stored 0 counts as no application, the same as NULL.
    if (number.isZero())
        return invoiceDate;
    const std::optional<Row> request = ctx.db.row(
        QStringLiteral("SELECT clt_fecha_ingreso FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"),
        {ctx.session.CurrentCompany, number.toDecimalText()});
    const QDate applied = request ? request->date(QStringLiteral("clt_fecha_ingreso")) : QDate();
    // An application that is not found, or that has no valid date, falls back to the invoice's
    // date.
    return applied.isValid() ? applied : invoiceDate;
}

// Ready-made phrases for the template's sentences. Each stays empty when its amount is not above
// zero, so that the sentence does not speak of a payment of nothing; the second ends in "y " so
// that the text after it can run on.
struct FinancingTexts {
    QString initial;     // "un pago inicial de ..."
    QString completion;  // "un pago por valor de ... en fecha ... y "
};

FinancingTexts ReadFinancingTexts(SessionContext ctx, const InvoiceKey& key)
{
    const std::optional<Row> breakdown = ctx.db.row(
        QStringLiteral("SELECT fac_inicial, fac_anticipo, fac_completivo_inicial, fac_vence_completivo "
                       "FROM facturas_desglose")
            + kInvoiceCondition,
        key.params());
    // An invoice without a breakdown row gets both phrases empty, which is not an error.
    FinancingTexts texts;
    if (!breakdown)
        return texts;
    // The down payment and the advance are worded as one payment: 5000 and 1000 read as an initial
    // payment of 6000.
    const Money initial = breakdown->money(QStringLiteral("fac_inicial")) + breakdown->money(QStringLiteral("fac_anticipo"));
    if (initial > Money())
        texts.initial = QStringLiteral("un pago inicial de ") + AmountInWords(true, initial) + QStringLiteral(" (RD$")
                        + initial.toText(2) + QLatin1Char(')');
    const Money completion = breakdown->money(QStringLiteral("fac_completivo_inicial"));
    if (completion > Money())
        texts.completion = QStringLiteral("un pago por valor de ") + completion.toText(2) + QStringLiteral(" en fecha ")
                           + breakdown->text(QStringLiteral("fac_vence_completivo")).trimmed() + QStringLiteral(" y ");
    return texts;
}

// What the invoice still owes: the balance of its receivables, 0.00 without any.
Money ReadBalance(SessionContext ctx, const InvoiceKey& key)
{
    // The sum covers all of the invoice's receivable rows, including the down payment rows that
    // ReadLastInstalmentDue leaves out.
    return Money::fromVariant(
        ctx.db.scalar(QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND "
                                     "loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?"),
                      key.params()));
}

// The due date of the invoice's last instalment, as posted to its receivables: the
// latest of its numbered rows (not the down payment, its top-up or its unpaid part).
// Null before the invoice is posted.
QDate ReadLastInstalmentDue(SessionContext ctx, const InvoiceKey& key)
{
    // An aggregate query returns a row even when nothing matches, so an invoice that is not posted
    // arrives as a NULL date and not as a missing row. Rows with a NULL pag_codigo drop out as
    // well, since NOT IN is not true for NULL.
    const std::optional<Row> last = ctx.db.row(
        QStringLiteral("SELECT MAX(cxc_fecha_vence) AS cxc_fecha_vence FROM transacciones_cxc WHERE cia_codigo = ? "
                       "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? AND pag_codigo NOT IN (?, ?, ?)"),
        key.params() << QStringLiteral("INI") << QStringLiteral("CIN") << QStringLiteral("INP"));
    return last ? last->date(QStringLiteral("cxc_fecha_vence")) : QDate();
}

// One paragraph per line: the quantity, two blanks, the description and a blank.
QString ReadArticlesText(SessionContext ctx, const InvoiceKey& key)
{
    QString text;
    const QList<Row> lines = ctx.db.rows(
        QStringLiteral("SELECT dfa_cantidad, art_descripcion FROM vwfacturas_detalle") + kInvoiceCondition
            + QStringLiteral(" ORDER BY dfa_item"),
        key.params());
    // The text grows in dfa_item order and stays empty for an invoice without lines.
    for (const Row& line : lines)
        text += line.money(QStringLiteral("dfa_cantidad")).toDecimalText() + QStringLiteral("  ")
                + line.text(QStringLiteral("art_descripcion")) + QStringLiteral(" \r");
    return text;
}

// Full adds three placeholders to those of Screen: @division, @rnclocalidad and @cuotasenletras.
enum class NoteFields { Screen, Full };

// Gathers every value before it fills the template, and writes the file as its last step. The
// customer is known only from the invoice and the guarantor only from the customer, which fixes
// the order of the first reads.
QString FillNote(SessionContext ctx, const PromissoryNoteRequest& r, NoteFields fields)
{
    // The type and number are checked before anything else is read; the document's
    // name does not depend on the guarantor.
    NoteFiles files = PromissoryNoteFiles(ctx, r.documentName, false, r.documentType, r.numberText);
    const InvoiceKey key = KeyOf(ctx, r);
    const Row f = ReadInvoice(ctx, key);
    RefuseInvoiceWaitingForPosting(ctx, key, f);

    // The customer code is the invoice's own, not something the request supplies.
    const Row g = PromissoryNoteGuarantor(ctx, key.company, f.text(QStringLiteral("clt_codigo")));
    // A guarantor changes which files apply, so they are asked for again, now with the flag set.
    // The template must not be read before this point, or a note with a guarantor would be filled
    // from the other one.
    if (!g.isEmpty())
        files = PromissoryNoteFiles(ctx, r.documentName, true, r.documentType, r.numberText);
    const QByteArray rtf = ReadNoteTemplate(files.templatePath);

    const QDate date = DocumentDate(ctx, f);
    const FinancingTexts financing = ReadFinancingTexts(ctx, key);
    const Money balance = ReadBalance(ctx, key);
    const QString articles = ReadArticlesText(ctx, key);

    const auto text = [&f](const char* column) { return f.text(QLatin1String(column)); };
    const auto amount = [&f](const char* column) { return f.money(QLatin1String(column)); };
    // The customer's sex decides both the title and the ending of the marital state. The
    // guarantor's marital state is printed as it is stored.
    const QString sex = text("clt_sexo");
    const QDate firstInstalment = f.date(QStringLiteral("fac_vence_pcuota"));
    const QDate due = f.date(QStringLiteral("fac_fecha_vence"));
    // The first instalment's date comes with the invoice, but the last one is read from the
    // receivables. Until the invoice is posted it is null, and the four placeholders for the last
    // instalment come out blank.
    const QDate lastInstalment = ReadLastInstalmentDue(ctx, key);
    // Without a breakdown row the invoice has no instalments to name.
    const QString instalments = StoredText(f, QStringLiteral("fac_cuotas"));
    // Also the base of @montopagado, which is the net less the outstanding balance: a net of 1000
    // with 400 still owed prints 600 as paid.
    const Money net = amount("fac_neto");

    // In replacement order: a place-holder that begins another ("@monto ",
    // "@montoenletras ") is told apart by its trailing blank.
    QList<RtfPlaceholder> values = {
        {QStringLiteral("@codeudor "), g.text(QStringLiteral("fcl_nombre"))},
        {QStringLiteral("@cedulacodeudor "), g.text(QStringLiteral("fcl_cedula"))},
        {QStringLiteral("@telefonocodeudor "), g.text(QStringLiteral("fcl_telefono"))},
        {QStringLiteral("@direccioncodeudor "), g.text(QStringLiteral("fcl_direccion"))},
        {QStringLiteral("@telefonocliente "), text("clt_telefono")},
        {QStringLiteral("@identificacion "), text("clt_cedula")},
        {QStringLiteral("@estadocivil "), PromissoryNoteMaritalState(sex, text("clt_estado_civil"))},
        {QStringLiteral("@estadocivilcodeudor "), g.text(QStringLiteral("fcl_estado_civil"))},
        {QStringLiteral("@prefijo"), PromissoryNoteTitle(sex)},
    };
    // Added at this point because the list's order is the order of replacement; anything put in
    // later must keep the rule about names that begin another.
    if (fields == NoteFields::Full) {
        values.append({QStringLiteral("@division "), text("div_descripcion")});
        values.append({QStringLiteral("@rnclocalidad "), text("loc_rnc")});
    }
    // The placeholders for the invoice's date, day, month and year all use `date`, which may be
    // the credit application's. @mesfactura and @mesfacturaenletras both receive the month's name.
    values += {
        {QStringLiteral("@numerofactura "), QString::number(f.integer(QStringLiteral("fac_codigo")))},
        {QStringLiteral("@fechafactura "), DateText(date)},
        {QStringLiteral("@diafacturaenletras "), DaysInWords(date.day())},
        {QStringLiteral("@diafactura "), DayText(date)},
        {QStringLiteral("@mesfactura "), MonthText(date)},
        {QStringLiteral("@mesfacturaenletras "), MonthText(date)},
        {QStringLiteral("@añofactura "), YearText(date)},
        {QStringLiteral("@cliente "), text("nombre_completo")},
        {QStringLiteral("@cedulacliente "), PromissoryNoteIdentity(text("clt_cedula"))},
        {QStringLiteral("@direccioncliente "), text("clt_direccion")},
        {QStringLiteral("@nacionalidad "), text("pai_gentilicio")},
        {QStringLiteral("@cuotas "), instalments},
    };
    // The blank case has to be tested on the stored text, since the integer read from a NULL count
    // cannot be told from a real number and would be put into words. The first argument is false
    // for a plain count, where amounts of money pass true.
    if (fields == NoteFields::Full)
        values.append({QStringLiteral("@cuotasenletras "),
                       instalments.isEmpty() ? QString()
                                             : AmountInWords(false, Money::fromWhole(f.integer(QStringLiteral("fac_cuotas"))))});
    // The first instalment's full date is the stored text, while its day, month and year are taken
    // from the parsed date. @fechavence follows the short date format of the machine's locale, so
    // its look can differ between computers; @fechafactura and @venceultimacuota are fixed as
    // dd/MM/yyyy.
    values += {
        {QStringLiteral("@venceprimeracuota "), text("fac_vence_pcuota").trimmed()},
        {QStringLiteral("@diaprimeracuota "), DayText(firstInstalment)},
        {QStringLiteral("@mesletraprimeracuota "), MonthText(firstInstalment)},
        {QStringLiteral("@añoprimeracuota "), YearText(firstInstalment)},
        {QStringLiteral("@venceultimacuota "), lastInstalment.isValid() ? DateText(lastInstalment) : QString()},
        {QStringLiteral("@diaultimacuota "), DayText(lastInstalment)},
        {QStringLiteral("@mesletraultimacuota "), MonthText(lastInstalment)},
        {QStringLiteral("@añoultimacuota "), YearText(lastInstalment)},
        {QStringLiteral("@añovencefactura "), YearText(due)},
        {QStringLiteral("@diavencefactura "), DayText(due)},
        {QStringLiteral("@mesletravencefactura "), MonthText(due)},
        {QStringLiteral("@restanteenletras "), AmountInWords(true, amount("fac_restante"))},
        {QStringLiteral("@restante "), amount("fac_restante").toText(2)},
        {QStringLiteral("@montoenletras "), AmountInWords(true, net)},
        {QStringLiteral("@monto "), net.toText(2)},
        {QStringLiteral("@montocuotasenletras "), AmountInWords(true, amount("fac_monto_cuotas"))},
        {QStringLiteral("@montocuotas "), amount("fac_monto_cuotas").toText(2)},
        {QStringLiteral("@descripcioninicial "), financing.initial},
        {QStringLiteral("@descripcioncompletivoinicial "), financing.completion},
        {QStringLiteral("@fechavence "), QLocale::system().toString(due, QLocale::ShortFormat)},
        {QStringLiteral("@codigoclt "), text("clt_codigo")},
        {QStringLiteral("@articulos "), articles},
        {QStringLiteral("@balance "), balance.toText(2)},
        {QStringLiteral("@montopagado "), (net - balance).toText(2)},
    };

    // Uses the files chosen after the guarantor lookup, and the page size that came with the
    // request.
    WriteNoteFile(files.outputPath, FillRtfTemplate(rtf, values, r.pageTwips));
    return files.outputPath;
}

}  // namespace

// Picks one guarantor among those registered for the customer, leaving out any with a blank or
// NULL cédula. Sorting by cédula and then by name makes repeated notes name the same person. An
// empty row means there is none, which FillNote takes as a note without a guarantor.
Row PromissoryNoteGuarantor(SessionContext ctx, const QString& company, const QString& customer)
{
    const QList<Row> guarantors = ctx.db.rows(
        QStringLiteral("SELECT fcl_nombre, fcl_cedula, fcl_telefono, fcl_direccion, fcl_estado_civil "
                       "FROM fiadores_clientes WHERE cia_codigo = ? AND clt_codigo = ? "
                       "AND TRIM(COALESCE(fcl_cedula, '')) <> '' ORDER BY fcl_cedula, fcl_nombre"),
        {company, customer});
    return guarantors.isEmpty() ? Row() : guarantors.first();
}

// Only "m", in either case and with blanks around it ignored, gives the masculine title; every
// other value, a blank included, gives the feminine one. PromissoryNoteMaritalState compares
// against this exact text, so a change of wording here must be made there too.
QString PromissoryNoteTitle(const QString& sex)
{
    return sex.trimmed().compare(QLatin1String("m"), Qt::CaseInsensitive) == 0 ? QStringLiteral("EL SR.")
                                                                              : QStringLiteral("LA SRA.");
}

// Only the first letter of the state counts: "S" or "soltero" is single, and everything else, a
// blank included, is worded as married. The ending follows the title, so "m" with "S" gives
// "soltero" and "f" with "C" gives "casada".
QString PromissoryNoteMaritalState(const QString& sex, const QString& maritalState)
{
    const bool male = PromissoryNoteTitle(sex) == QLatin1String("EL SR.");
    const bool single = maritalState.trimmed().startsWith(QLatin1Char('s'), Qt::CaseInsensitive);
    if (single)
        return male ? QStringLiteral("soltero") : QStringLiteral("soltera");
    return male ? QStringLiteral("casado") : QStringLiteral("casada");
}

// The first character after trimming decides: a digit from 0 to 9 announces a cédula, anything
// else a passport, so "A123" becomes "Pasaporte No. A123". A blank value also takes the passport
// wording. The text is appended as received, with its own blanks.
QString PromissoryNoteIdentity(const QString& cedula)
{
    const QString trimmed = cedula.trimmed();
    const bool digit = !trimmed.isEmpty() && trimmed.at(0) >= QLatin1Char('0') && trimmed.at(0) <= QLatin1Char('9');
    return (digit ? QStringLiteral("cédula de identidad y electoral No. ") : QStringLiteral("Pasaporte No. ")) + cedula;
}

// Fills and saves the note without the three extra fields and returns its path; sending it to a
// printer is left to the caller.
QString ImprimirPagare(SessionContext ctx, const PromissoryNoteRequest& r)
{
    return FillNote(ctx, r, NoteFields::Screen);
}

// Runs the same steps with the division, the location's RNC and the number of instalments in words
// added.
QString FillPromissoryNote(SessionContext ctx, const PromissoryNoteRequest& r)
{
    return FillNote(ctx, r, NoteFields::Full);
}

// Fills the contract from one query that joins the invoice, its breakdown and the customer's
// guarantors. It prints neither a balance nor a paid amount, and does not test whether the invoice
// is waiting to be posted.
QString FillFinancingContract(SessionContext ctx, const PromissoryNoteRequest& r)
{
    const NoteFiles files = FinancingContractFiles(ctx, r.documentType, r.numberText);
    // Built after the file lookup, for the reason given at KeyOf.
    const InvoiceKey key = KeyOf(ctx, r);
    // The guarantor with a cédula comes first, as on the notes; one without still
    // signs the contract when there is no other.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT fac.cia_descripcion, fac.loc_descripcion, fac.loc_direccion, fac.loc_telefono, "
                       "fac.loc_rnc, fac.fac_codigo, fac.fac_fecha, fac.nombre_completo, fac.clt_codigo, "
                       "fac.clt_cedula, fac.clt_direccion, fac.clt_telefono, fac.fac_cuotas, fac.fac_restante, "
                       "fde.fac_fecha_vence, fde.fac_monto_cuotas, "
                       "COALESCE(fde.fac_inicial, 0) + COALESCE(fde.fac_anticipo, 0) AS fac_monto_inicial, "
                       "fcl.fcl_nombre, fcl.fcl_direccion, fcl.fcl_cedula, fcl.fcl_telefono "
                       "FROM viewfacturas fac "
                       "LEFT JOIN facturas_desglose fde ON fac.cia_codigo = fde.cia_codigo "
                       "AND fac.loc_codigo = fde.loc_codigo AND fac.tdo_codigo = fde.tdo_codigo "
                       "AND fac.fac_codigo = fde.fac_codigo "
                       "LEFT JOIN fiadores_clientes fcl ON fac.cia_codigo = fcl.cia_codigo "
                       "AND fac.clt_codigo = fcl.clt_codigo "
                       "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ? "
                       "ORDER BY CASE WHEN TRIM(COALESCE(fcl.fcl_cedula, '')) <> '' THEN 0 ELSE 1 END, "
                       "fcl.fcl_cedula, fcl.fcl_nombre"),
        key.params());
    // Both joins are LEFT joins, so an invoice without a breakdown or a guarantor still yields a
    // row; no rows means that the invoice was not found. In the initial amount, COALESCE keeps a
    // NULL part from turning the sum NULL: 5000 and NULL give 5000.
    if (rows.isEmpty())
        throw UserError(QStringLiteral("No se encontró la factura %1.").arg(key.name()));
    const QByteArray rtf = ReadNoteTemplate(files.templatePath);

    // The query repeats the invoice once for each guarantor, so with three guarantors there are
    // three rows. The first holds the preferred one, and the rest are not used.
    const Row& f = rows.first();
    const auto text = [&f](const char* column) { return f.text(QLatin1String(column)); };
    // Gives formatted text with two decimals, unlike the function of the same name in FillNote,
    // which gives a Money.
    const auto amount = [&f](const char* column) { return f.money(QLatin1String(column)).toText(2); };
    // These names have no trailing blank, unlike most of those in the notes. That works because
    // none of them begins another; adding "@cuotasenletras", for example, would clash with
    // "@cuotas". The date is the invoice's own, not a credit application's, and the cédula is
    // printed without the wording of PromissoryNoteIdentity.
    const QList<RtfPlaceholder> values = {
        {QStringLiteral("@nombrecompania"), text("cia_descripcion")},
        {QStringLiteral("@nombrelocalidad"), text("loc_descripcion")},
        {QStringLiteral("@direccionlocalidad"), text("loc_direccion")},
        {QStringLiteral("@telefonolocalidad"), text("loc_telefono")},
        {QStringLiteral("@rnclocalidad"), text("loc_rnc")},
        {QStringLiteral("@numerofactura"), QString::number(f.integer(QStringLiteral("fac_codigo")))},
        {QStringLiteral("@fechafactura"), DateText(f.date(QStringLiteral("fac_fecha")))},
        {QStringLiteral("@fechavence"), DateText(f.date(QStringLiteral("fac_fecha_vence")))},
        {QStringLiteral("@nombrecliente"), text("nombre_completo")},
        {QStringLiteral("@codigocliente"), text("clt_codigo")},
        {QStringLiteral("@cedulacliente"), text("clt_cedula")},
        {QStringLiteral("@direccioncliente"), text("clt_direccion")},
        {QStringLiteral("@telefonocliente"), text("clt_telefono")},
        {QStringLiteral("@nombrecodeudor"), text("fcl_nombre")},
        {QStringLiteral("@cedulacodeudor"), text("fcl_cedula")},
        {QStringLiteral("@direccioncodeudor"), text("fcl_direccion")},
        {QStringLiteral("@telefonocodeudor"), text("fcl_telefono")},
        {QStringLiteral("@cuotas"), StoredText(f, QStringLiteral("fac_cuotas"))},
        {QStringLiteral("@montocuota"), amount("fac_monto_cuotas")},
        {QStringLiteral("@montorestante"), amount("fac_restante")},
        {QStringLiteral("@montoinicial"), amount("fac_monto_inicial")},
    };

    // Reached only after the invoice was found and the template read.
    WriteNoteFile(files.outputPath, FillRtfTemplate(rtf, values, r.pageTwips));
    return files.outputPath;
}

}  // namespace quorbit
