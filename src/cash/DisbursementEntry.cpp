/*
 * Holds the lookups, checks and sums behind a cash drawer disbursement, and rebuilds a saved one
 * for display. Amounts travel as text, as the fields hold them, and are read to cents by
 * DisbursementAmount whenever they are compared or added. The account lines are first proposed
 * from the drawer and concept accounts, then checked and totalled one by one. A saved disbursement
 * is loaded as a header row with its lines and turned back into the same text form. The SQL here
 * only reads.
 */
#include "cash/DisbursementEntry.h"

#include "platform/Errors.h"
#include "session/CodeLookups.h"
#include "session/TaxpayerRegistry.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

const QString kTypeFocus = QStringLiteral("edittdo_codigo");

}  // namespace

bool IsDisbursementClass(const QString& tipo)
{
    static const QStringList classes = {"RI", "OI", "NC", "DC", "DV"};
    // The comparison is exact apart from surrounding spaces, so a class in lower case is not
    // accepted.
    return classes.contains(tipo.trimmed());
}

bool IsMoneyIn(const QString& tipo)
{
    const QString t = tipo.trimmed();
    // Anything other than these two counts as money going out, even an unknown class, so the class
    // should be checked with IsDisbursementClass first.
    return t == QLatin1String("RI") || t == QLatin1String("OI");
}

DisbursementType ReadDisbursementType(SessionContext ctx, const QString& code)
{
    DisbursementType type;
    // A blank or unknown code is no error at this point: the type comes back with found not set,
    // and refusing it is left to CheckDisbursementType.
    if (code.trimmed().isEmpty())
        return type;
    const LookupResult found = FindDocumentType(ctx, code);
    if (!found.found())
        return type;
    // Refers into the lookup result, so it may be used only after found() holds and while that
    // result lives.
    const Row& row = *found.row;
    type.found = true;
    type.description = found.text;
    type.tipo = row.text(QStringLiteral("tdo_tipo")).trimmed();
    type.ncfType = row.text(QStringLiteral("ncf_codigo")).trimmed();
    type.countsInDrawer = row.flag(QStringLiteral("tdo_ind_cuadre_caja"));
    return type;
}

void CheckDisbursementType(const QString& code, const DisbursementType& type)
{
    // The first check that fails decides the message, and all three send the focus to the document
    // type field. The blank test comes first so that an empty field is not reported as a type that
    // does not affect the drawer.
    if (code.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un tipo de documento. Por favor verifíque."))
            .withFocus(kTypeFocus);
    if (!type.countsInDrawer)
        throw Refusal(QStringLiteral("Documento debe afectar caja. Por favor verifíque.")).withFocus(kTypeFocus);
    if (!IsDisbursementClass(type.tipo))
        throw Refusal(QStringLiteral("Tipo  no Valido. Por favor verifíque.")).withFocus(kTypeFocus);
}

DisbursementDrawer ReadDisbursementDrawer(SessionContext ctx, const QString& code)
{
    const LookupResult found = FindCashRegister(ctx, code);
    if (!found.found())
        throw Refusal(QStringLiteral("Caja no encontrada.")).withFocus(QStringLiteral("editcaj_codigo"));
    // cat_codigo is the drawer's account in the catalogue. It is trimmed here, as is the shift
    // code, so callers can compare and store them directly.
    return {found.text, found.row->text(QStringLiteral("caj_turno")).trimmed(),
            found.row->text(QStringLiteral("cat_codigo")).trimmed()};
}

DisbursementConcept ReadDisbursementConcept(SessionContext ctx, const QString& code)
{
    const LookupResult found = FindDisbursementConcept(ctx, code);
    // Unlike an unknown drawer, an unknown concept is not refused; the caller gets an empty
    // description and account.
    if (!found.found())
        return {};
    return {found.text, found.row->text(QStringLiteral("cat_codigo")).trimmed()};
}

std::optional<QString> CheckDisbursementRnc(SessionContext ctx, Database* registry, const QString& rnc)
{
    // The length is taken on the text as it stands, so separators count: a nine-digit number typed
    // with three dashes has twelve characters and is refused.
    if (rnc.size() != 9 && rnc.size() != 11)
        throw Refusal(QStringLiteral("STOP!!! Este RNC no es válido")).withFocus(QStringLiteral("editrnc"));
    // The session flag is tested first, so the registry is not consulted when it is unavailable. A
    // number that is registered but has no name goes on to the search below.
    if (ctx.session.TaxpayerRegistryAvailable && TaxpayerIdExists(registry, rnc)) {
        if (std::optional<QString> name = RegisteredTaxpayerName(registry, rnc))
            return name;
    }
    // Searches by number alone, across all companies and locations, so a beneficiary paid anywhere
    // before can supply the name.
    const std::optional<Row> earlier =
        ctx.db.row(QStringLiteral("SELECT dec_beneficiario FROM desembolsos_caja WHERE dec_rnc = ?"), {rnc});
    if (earlier)
        return earlier->text(QStringLiteral("dec_beneficiario"));
    // No value means that the length was accepted but no name is known; it is not a refusal.
    return std::nullopt;
}

Money DisbursementAmount(const QString& text)
{
    return TypedAmount(text).roundTo2Decimals();
}

Money DisbursementTotal(const QString& subtotal, const QString& itbis, const QString& otherTaxes)
{
    // Each part is rounded before the addition, so the total matches the figures shown: 10.004 and
    // 10.004 give 20.00, not 20.01.
    return DisbursementAmount(subtotal) + DisbursementAmount(itbis) + DisbursementAmount(otherTaxes);
}

QString DisbursementAmountText(const Money& amount) { return amount.toText(2); }

QList<DisbursementLine> ProposedDisbursementLines(const QString& tipo, const QString& drawerAccount,
                                                  const QString& conceptAccount, const Money& amount)
{
    // For class RI and 500.00, the drawer account is debited and the concept account credited; for
    // DC the two change places.
    const bool in = IsMoneyIn(tipo);
    const QString debitAccount = in ? drawerAccount : conceptAccount;
    const QString creditAccount = in ? conceptAccount : drawerAccount;
    const QString text = DisbursementAmountText(amount);
    const QString zero = DisbursementAmountText(Money());
    // There are always two lines, debit first. A blank account leaves its line empty in place, so
    // the credit stays second even when the debit account is missing.
    QList<DisbursementLine> lines(2);
    if (!debitAccount.trimmed().isEmpty())
        lines[0] = {debitAccount, {}, {}, text, zero};
    if (!creditAccount.trimmed().isEmpty())
        lines[1] = {creditAccount, {}, {}, zero, text};
    return lines;
}

QString CheckDisbursementAccount(SessionContext ctx, const QString& account)
{
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT cat_descripcion, cat_tipo FROM catalogo_cuentas WHERE cia_codigo = ? AND cat_codigo = ?"),
        {ctx.session.CurrentCompany, account});
    if (!row)
        throw Refusal(QStringLiteral("Cuenta no encontrada en el catalogo."));
    // Only detail accounts, type D, may take an entry; the account must also belong to the current
    // company's catalogue.
    if (row->text(QStringLiteral("cat_tipo")).trimmed() != QLatin1String("D"))
        throw Refusal(QStringLiteral("Esta Cuenta no es tipo detalle."));
    return row->text(QStringLiteral("cat_descripcion"));
}

void CheckDisbursementCostCentre(SessionContext ctx, const QString& costCentre)
{
    // The selected column is not used; the query only shows whether the cost centre exists in this
    // company.
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT cco_codigo FROM centros_costos WHERE cia_codigo = ? AND cco_codigo = ?"),
                   {ctx.session.CurrentCompany, costCentre});
    if (!row)
        throw Refusal(QStringLiteral("Centro de costo no encontrado."));
}

void CheckDisbursementLine(const DisbursementLine& line)
{
    // The amounts are tested after rounding, so 0.004 counts as zero.
    const bool debit = !DisbursementAmount(line.debit).isZero();
    const bool credit = !DisbursementAmount(line.credit).isZero();
    // Equal flags mean that both sides are filled or neither is. Exactly one must be: 100.00 and
    // 0.00 pass, while 100.00 and 100.00 are refused, as are two blanks.
    if (debit == credit)
        throw Refusal(QStringLiteral("Error al especificar debito o credito"));
}

DisbursementTotals DisbursementLineTotals(const QList<DisbursementLine>& lines)
{
    DisbursementTotals totals;
    // Only adds up the two sides; whether debit and credit agree is for the caller to compare.
    for (const DisbursementLine& line : lines) {
        totals.debit += DisbursementAmount(line.debit);
        totals.credit += DisbursementAmount(line.credit);
    }
    return totals;
}

std::optional<SavedDisbursement> LoadSavedDisbursement(SessionContext ctx, const DisbursementKey& key)
{
    const QString company = ctx.session.CurrentCompany;
    const QString location = ctx.session.CurrentLocation;
    // The inner joins make the company, location and document type compulsory: if one of them is
    // missing, the disbursement is reported as not found. The number alone does not identify it,
    // so type and drawer are matched too.
    std::optional<Row> header = ctx.db.row(
        QStringLiteral(
            "SELECT cia.cia_descripcion, cia.cia_rnc, loc.loc_descripcion, loc.loc_direccion, loc.loc_telefono, "
            "loc.loc_fax, des.*, tdo.tdo_formato_impresion, tdo.tdo_descripcion, tdo.tdo_tipo, "
            "tdo.tdo_debito_credito, tdo.tdo_autorizar "
            "FROM companias cia "
            "INNER JOIN localidades loc ON loc.cia_codigo = cia.cia_codigo "
            "INNER JOIN desembolsos_caja des ON des.cia_codigo = loc.cia_codigo AND des.loc_codigo = loc.loc_codigo "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = des.cia_codigo AND tdo.tdo_codigo = des.tdo_codigo "
            "WHERE cia.cia_codigo = ? AND loc.loc_codigo = ? AND des.tdo_codigo = ? AND des.dec_codigo = ? "
            "AND des.caj_codigo = ?"),
        {company, location, key.tdo_codigo, key.number, key.caj_codigo});
    if (!header)
        return std::nullopt;
    SavedDisbursement saved;
    // The row is moved out of the optional, so header must not be read after this.
    saved.header = std::move(*header);
    // The line's own description column stays unwritten; the catalogue's is printed.
    saved.lines = ctx.db.rows(
        QStringLiteral("SELECT d.*, cat.cat_descripcion AS cat_descripcion_1 "
                       "FROM desembolsos_caja_dcontable d "
                       "INNER JOIN catalogo_cuentas cat ON cat.cia_codigo = d.cia_codigo "
                       "AND cat.cat_codigo = d.cat_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.caj_codigo = ? "
                       "AND d.dec_codigo = ? ORDER BY d.dcd_item"),
        {company, location, key.tdo_codigo, key.caj_codigo, key.number});
    return saved;
}

DisbursementDocument DisbursementFromSaved(const SavedDisbursement& saved)
{
    const Row& h = saved.header;
    DisbursementDocument doc;
    doc.tdo_codigo = h.text(QStringLiteral("tdo_codigo"));
    doc.caj_codigo = h.text(QStringLiteral("caj_codigo"));
    doc.number = QString::number(h.integer(QStringLiteral("dec_codigo")));
    doc.dec_fecha = h.date(QStringLiteral("dec_fecha"));
    doc.beneficiary = h.text(QStringLiteral("dec_beneficiario"));
    doc.cdc_codigo = h.text(QStringLiteral("cdc_codigo"));
    doc.conceptText = h.text(QStringLiteral("dec_concepto"));
    // The stored amounts go back to two-decimal text, the form DisbursementAmount reads, so a
    // loaded document can pass through the same checks and sums as a typed one.
    doc.amount = DisbursementAmountText(h.money(QStringLiteral("dec_monto")));
    doc.subtotal = DisbursementAmountText(h.money(QStringLiteral("dec_subtotal")));
    doc.itbis = DisbursementAmountText(h.money(QStringLiteral("dec_itbis")));
    doc.otherTaxes = DisbursementAmountText(h.money(QStringLiteral("dec_otros_impuestos")));
    doc.ncf = h.text(QStringLiteral("dec_ncf"));
    doc.fpa_codigo = h.text(QStringLiteral("fpa_codigo"));
    doc.ccg_codigo = h.text(QStringLiteral("ccg_codigo"));
    doc.rnc = h.text(QStringLiteral("dec_rnc"));
    doc.state = h.text(QStringLiteral("dec_estado")).trimmed();
    doc.tipo = h.text(QStringLiteral("tdo_tipo")).trimmed();
    // The lines keep the order of dcd_item from the query. Their description is read under the
    // alias cat_descripcion_1, which keeps the catalogue's text apart from the columns of the line
    // itself.
    for (const Row& line : saved.lines)
        doc.lines << DisbursementLine{line.text(QStringLiteral("cat_codigo")),
                                      line.text(QStringLiteral("cat_descripcion_1")),
                                      line.text(QStringLiteral("cco_codigo")),
                                      DisbursementAmountText(line.money(QStringLiteral("dec_debito"))),
                                      DisbursementAmountText(line.money(QStringLiteral("dec_credito")))};
    return doc;
}

}  // namespace quorbit
