#include "invoicing/InvoiceReissue.h"

#include "platform/Errors.h"
#include "session/FiscalNumbering.h"

#include <QtGlobal>
#include <utility>

namespace quorbit {

namespace {

bool PrintsFiscalReceipts(const QString& printType)
{
    const QString type = printType.trimmed().toUpper();
    return type == QLatin1String("FISCAL") || type == QLatin1String("NOFISCAL");
}

}  // namespace

LocationValues LocationValues::of(const Session& s)
{
    return {s.CurrentLocation,     s.CurrentDivision,      s.LocationTemplate,  s.DefaultWarehouse,
            s.LocationDescription, s.LocationPrintType,    s.LocationIsSalesPoint, s.LocationIndicator,
            s.LocationIsFinancial, s.LocationIssuesNcf};
}

void LocationValues::applyTo(Session& s) const
{
    s.CurrentLocation = CurrentLocation;
    s.CurrentDivision = CurrentDivision;
    s.LocationTemplate = LocationTemplate;
    s.DefaultWarehouse = DefaultWarehouse;
    s.LocationDescription = LocationDescription;
    s.LocationPrintType = LocationPrintType;
    s.LocationIsSalesPoint = LocationIsSalesPoint;
    s.LocationIndicator = LocationIndicator;
    s.LocationIsFinancial = LocationIsFinancial;
    s.LocationIssuesNcf = LocationIssuesNcf;
}

std::optional<LocationValues> ReadLocationValues(SessionContext ctx, const QString& location)
{
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT loc_codigo, div_codigo, loc_template, alm_default, loc_descripcion, "
                                  "loc_tipo_impresion, loc_indicador, loc_tipo_financiera, loc_ind_ncf "
                                  "FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
                   {ctx.session.CurrentCompany, location});
    if (!row)
        return std::nullopt;
    LocationValues v;
    v.CurrentLocation = row->text("loc_codigo");
    v.CurrentDivision = row->text("div_codigo");
    v.LocationTemplate = row->text("loc_template");
    v.DefaultWarehouse = row->text("alm_default");
    v.LocationDescription = row->text("loc_descripcion");
    v.LocationPrintType = row->text("loc_tipo_impresion");
    v.LocationIsSalesPoint = v.LocationPrintType.toLower() != QLatin1String("adm");
    v.LocationIndicator = row->flag("loc_indicador");
    v.LocationIsFinancial = row->flag("loc_tipo_financiera");
    v.LocationIssuesNcf = row->flag("loc_ind_ncf");
    return v;
}

void HeldPrompt::message(const QString& text, Kind kind)
{
    if (m_drop)
        qWarning("e-CF re-issue (automatic): %s", qUtf8Printable(text));
    else
        m_held.append({text, kind});
}

bool HeldPrompt::confirm(const QString& text)
{
    qWarning("e-CF re-issue: question answered No: %s", qUtf8Printable(text));
    return false;
}

bool HeldPrompt::askText(const QString& text, QString&, bool)
{
    qWarning("e-CF re-issue: entry cancelled: %s", qUtf8Printable(text));
    return false;
}

void HeldPrompt::release()
{
    const auto held = std::exchange(m_held, {});
    for (const auto& [text, kind] : held)
        m_target.message(text, kind);
}

QString NoFiscalNumbersText()
{
    return QStringLiteral("STOP!!! Esta localidad no emite comprobantes fiscales: no se puede cambiar el eNCF de "
                          "esta factura.");
}

ReplacedEcfNumber ReplaceInvoiceEcfNumber(SessionContext ctx, const QString& documentType, qint64 number,
                                          const QString& receiptType, const Row& receiptTypeRow)
{
    const Session& s = ctx.session;
    if (!s.LocationIssuesNcf)
        throw Refusal(NoFiscalNumbersText());
    Database& db = ctx.db;
    Transaction tx(db);

    const bool fiscalPrint = PrintsFiscalReceipts(s.LocationPrintType);
    const bool byCompany = receiptTypeRow.text("cia_ncf_cialoc").trimmed().toUpper() == QLatin1String("C");
    const bool perLocation = !(byCompany && fiscalPrint);
    // Only numbers that give a tax credit, or that a fiscal-printing location hands
    // out, can already stand on another invoice of the same RNC.
    const bool checkInUse = receiptTypeRow.flag("ncf_ind_credito_fiscal") || fiscalPrint;

    ReplacedEcfNumber result;
    ClassSequenceNumber taken;
    do {
        // Each number taken stays used up, also one found in use.
        taken = TakeNextClassNumber(ctx, perLocation, s.CurrentLocation, QStringLiteral("FT"), receiptType);
        result.nearEnd = result.nearEnd || taken.nearEnd;
    } while (checkInUse &&
             NcfUsedInRncLocations(ctx, s.CurrentCompany, taken.ncf, QStringLiteral("facturas"), QStringLiteral("fac_ncf")));
    result.encf = taken.ncf;

    const std::optional<Row> invoice =
        db.row(QStringLiteral("SELECT fac_ncf FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                              "tdo_codigo = ? AND fac_codigo = ?"),
               {s.CurrentCompany, s.CurrentLocation, documentType, number});
    if (!invoice)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));
    result.previous = invoice->text("fac_ncf");
    db.execute(QStringLiteral("UPDATE facturas SET fac_concepto = ?, fac_ncf = ? WHERE cia_codigo = ? AND "
                              "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
               {QStringLiteral("Este eNCF sustituye el ") + result.previous, result.encf, s.CurrentCompany,
                s.CurrentLocation, documentType, number});
    tx.commit();
    return result;
}

}  // namespace quorbit
