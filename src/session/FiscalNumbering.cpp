#include "session/FiscalNumbering.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

const QString kExhausted = QStringLiteral("STOP!!! Secuencia de NCF AGOTADA.");
const QString kNearEnd =
    QStringLiteral("Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.");
// A warning is given while this many numbers, or fewer, remain.
constexpr qint64 kNearEndMargin = 10;

// One of the four places a sequence is kept: its table, key columns and values,
// state column and the refusal when the row is missing.
struct SequencePlace {
    QString table;
    QStringList keyColumns;
    QVariantList key;
    QString stateColumn;
    QString notFound;

    QString where() const
    {
        QStringList parts;
        for (const QString& column : keyColumns)
            parts << column + QStringLiteral(" = ?");
        return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
};

SequencePlace placeOf(bool perLocation, bool perType, const QString& company, const QString& location,
                      const QString& documentType, const QString& documentClass, const QString& receiptType)
{
    if (perLocation && perType)
        return {"secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "ncf_codigo"},
                {company, location, documentType, receiptType}, "sdl_estado",
                "Comprobante no encontrado en la localidad para el documento seleccionado."};
    if (perLocation)
        return {"clases_documentos_localidad", {"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo"},
                {company, location, documentClass, receiptType}, "cdl_estado",
                "Comprobante no encontrado en la clase del documento seleccionado."};
    if (perType)
        return {"tipos_documentos", {"cia_codigo", "tdo_codigo", "ncf_codigo"},
                {company, documentType, receiptType}, "tdo_estado",
                "Comprobante no encontrado para el documento seleccionado."};
    return {"clases_documentos", {"cia_codigo", "cld_codigo", "ncf_codigo"}, {company, documentClass, receiptType},
            "cld_estado", "Comprobante no encontrado en la clase del documento seleccionado."};
}

qint64 wholeNumber(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(value.toString()));
    return number;
}

// A non-null text, so that an empty value is compared as '' rather than NULL.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

QString FiscalReceiptNumber(const QString& receiptType, qint64 sequence)
{
    return receiptType + PadText('0', QString::number(sequence), 1, 10);
}

LookupResult FindFiscalReceiptType(NumberingContext ctx, const QString& receiptType, bool wantDescription)
{
    if (receiptType.trimmed().isEmpty())
        return {};
    std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT cfi.*, cia.cia_ncf_cialoc FROM comprobantes_fiscales cfi "
                                  "INNER JOIN companias cia ON cia.cia_codigo = cfi.cia_codigo "
                                  "WHERE cfi.cia_codigo = ? AND cfi.ncf_codigo = ?"),
                   {ctx.session.CurrentCompany, receiptType});
    if (!row)
        ctx.prompt.refuse(QStringLiteral("Comprobante Fiscal no encontrado."));
    const QString result = wantDescription ? row->value("ncf_descripcion").toString() : receiptType;
    return {result, std::move(row)};
}

LookupResult FindFiscalReceiptType(Tfdatamodulo& dm, const QString& receiptType, bool wantDescription)
{
    return FindFiscalReceiptType(NumberingOf(dm), receiptType, wantDescription);
}

QString AssignNextNcf(NumberingContext ctx, const QString& location, const QString& documentType,
                      const QString& receiptType, const QString&, const QString& referenceType)
{
    // "FAC" and an empty module code select the same rules.
    Database& db = ctx.db;
    const QString company = ctx.session.CurrentCompany;
    Transaction tx(db);

    // Whether the buyer gets a tax credit: the referenced receipt's type decides for
    // returns and credit notes.
    bool creditFiscal = false;
    if (!referenceType.trimmed().isEmpty()) {
        creditFiscal =
            FindFiscalReceiptType(ctx, referenceType, false).value("ncf_ind_credito_fiscal").toString() == "S";
        FindFiscalReceiptType(ctx, receiptType, false);
    } else {
        creditFiscal =
            FindFiscalReceiptType(ctx, receiptType, false).value("ncf_ind_credito_fiscal").toString() == "S";
    }

    const std::optional<Row> settings =
        db.row(QStringLiteral("SELECT cia.cia_ncf_tiposecuencia, cia.cia_ncf_cialoc, loc.loc_ind_ncf, "
                              "loc.loc_tipo_impresion, tdo.tdo_tipo, tdo.tdo_ind_ncf "
                              "FROM companias cia, localidades loc, tipos_documentos tdo "
                              "WHERE cia.cia_codigo = ? AND loc.cia_codigo = cia.cia_codigo AND loc.loc_codigo = ? "
                              "AND tdo.cia_codigo = cia.cia_codigo AND tdo.tdo_codigo = ?"),
               {company, location, documentType});
    const auto setting = [&](const char* column) { return settings ? settings->value(column).toString() : QString(); };
    QString documentClass = setting("tdo_tipo").trimmed();
    if (documentClass == QLatin1String("DV"))
        documentClass = QStringLiteral("NC");  // returns number from the credit-note sequences
    if (documentClass.isEmpty())
        ctx.prompt.refuse(QStringLiteral("Error buscando Compañía/Localidad."));
    if (setting("loc_ind_ncf") == QLatin1String("N") || setting("tdo_ind_ncf") == QLatin1String("N"))
        return QString();

    const QString printType = setting("loc_tipo_impresion").trimmed().toUpper();
    const bool perLocation =
        setting("cia_ncf_cialoc") == QLatin1String("L") || (printType == QLatin1String("ADM") && !creditFiscal);
    const bool perType = setting("cia_ncf_tiposecuencia") == QLatin1String("D");
    const SequencePlace place =
        placeOf(perLocation, perType, company, location, documentType, documentClass, receiptType);

    // Lock the sequence row before reading it: a second workstation waits here until
    // this transaction ends and then reads the number stored by it.
    if (db.execute("UPDATE " + place.table + " SET ncf_secuencia = ncf_secuencia" + place.where(), place.key) == 0)
        ctx.prompt.refuse(place.notFound);
    const std::optional<Row> row = db.row("SELECT * FROM " + place.table + place.where(), place.key);
    if (!row)
        ctx.prompt.refuse(place.notFound);

    const qint64 next = wholeNumber(row->value("ncf_secuencia")) + 1;
    bool nearEnd = false;
    if (row->contains("ncf_secuencia_final")) {
        const QString finalText = row->value("ncf_secuencia_final").toString().trimmed();
        const qint64 last = finalText.isEmpty() ? 0 : wholeNumber(finalText);
        if (last - next < 0)
            ctx.prompt.refuse(kExhausted);
        nearEnd = last - next <= kNearEndMargin;
    }
    if (row->contains("ncf_fecha_vence")) {
        const QDate expiry = row->date("ncf_fecha_vence");
        if (expiry.isValid() && db.serverDate() > expiry)
            ctx.prompt.refuse(kExhausted);
    }

    const QString padded = PadText('0', QString::number(next), 1, 10);
    db.execute("UPDATE " + place.table + " SET ncf_secuencia = ?, " + place.stateColumn + " = ?" + place.where(),
               QVariantList{padded, QStringLiteral("I")} + place.key);
    if (next > 0)
        db.execute(QStringLiteral("UPDATE comprobantes_fiscales SET ncf_estado = ? WHERE cia_codigo = ? AND "
                                  "ncf_codigo = ?"),
                   {QStringLiteral("I"), company, receiptType});
    if (nearEnd)
        ctx.prompt.warning(kNearEnd);
    tx.commit();
    return receiptType + padded;
}

QString AssignNextNcf(Tfdatamodulo& dm, const QString& location, const QString& documentType,
                      const QString& receiptType, const QString& moduleCode, const QString& referenceType)
{
    return AssignNextNcf(NumberingOf(dm), location, documentType, receiptType, moduleCode, referenceType);
}

bool NcfUsedInRncLocations(NumberingContext ctx, const QString& company, const QString& value, const QString& table,
                           const QString& column)
{
    static const QList<QPair<QString, QString>> allowed = {
        {"facturas", "fac_ncf"}, {"devoluciones_ventas", "dev_ncf"}, {"desembolsos_caja", "dec_ncf"}};
    if (!allowed.contains({table.toLower(), column.toLower()}))
        throw UserError(QStringLiteral("Tabla de comprobantes no válida: %1.%2").arg(table, column));
    const QString t = table.toLower();
    const QString c = column.toLower();

    const QString rnc = ctx.db
                            .scalar(QStringLiteral("SELECT loc_rnc FROM localidades WHERE cia_codigo = ? AND "
                                                   "loc_codigo = ?"),
                                    {ctx.session.CurrentCompany, ctx.session.CurrentLocation})
                            .toString();
    // Print types are compared as SQL Server compares them: without regard to case or
    // trailing blanks.
    const QString sql = QStringLiteral("SELECT t.cia_codigo, t.%2 FROM %1 t WHERE t.cia_codigo = ? AND t.%2 = ? "
                                       "AND t.loc_codigo IN (SELECT loc_codigo FROM localidades WHERE cia_codigo = ? "
                                       "AND loc_rnc = ? AND UPPER(RTRIM(loc_tipo_impresion)) IN (?, ?))")
                            .arg(t, c);
    return ctx.db
        .row(sql, {text(company), text(value), text(company), text(rnc), QStringLiteral("FISCAL"),
                   QStringLiteral("NOFISCAL")})
        .has_value();
}

bool NcfUsedInRncLocations(Tfdatamodulo& dm, const QString& company, const QString& value, const QString& table,
                           const QString& column)
{
    return NcfUsedInRncLocations(NumberingOf(dm), company, value, table, column);
}

std::optional<Row> OpenDocumentClass(Tfdatamodulo& dm, const QString& documentClass, const QString& receiptType)
{
    return dm.db().row(QStringLiteral("SELECT * FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                                      "ncf_codigo = ?"),
                       {dm.session().CurrentCompany, documentClass, receiptType});
}

bool LoadFiscalPrintEquivalence(Tfdatamodulo& dm, const QString& receiptType, int copies,
                                const QString& referenceType)
{
    Session& s = dm.session();
    s.FiscalCopyChar1 = -1;
    s.FiscalCopyChar2 = -1;
    const QList<Row> rows = dm.db().rows(
        QStringLiteral("SELECT * FROM equivalencia_impresion_fiscal WHERE cia_codigo = ? AND ncf_codigo = ? AND "
                       "cantidad_copia = ?"),
        {s.CurrentCompany, receiptType, copies});
    for (const Row& row : rows) {
        if (referenceType.trimmed().isEmpty() ||
            row.value("ncf_codigo_referencia").toString().trimmed() == referenceType.trimmed()) {
            s.FiscalCopyChar1 = row.value("chr1").toInt();
            s.FiscalCopyChar2 = row.value("chr2").toInt();
            return true;
        }
    }
    return false;
}

}  // namespace quorbit
