#include "session/FiscalNumbering.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "session/TextHelpers.h"

#include <map>
#include <tuple>

namespace quorbit {

namespace {

const QString kExhausted = QStringLiteral("STOP!!! Secuencia de NCF AGOTADA.");
const QString kNearEnd =
    QStringLiteral("Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.");
// A warning is given while this many numbers, or fewer, remain.
constexpr qint64 kNearEndMargin = 10;

// One of the four places a sequence is kept: its table, key columns, state column,
// whether it records an end and an expiry date, and the refusal when the row is
// missing.
struct SequencePlace {
    int index;
    QString table;
    QStringList keyColumns;
    QString stateColumn;
    bool hasEnd;
    bool hasExpiry;
    QString notFound;

    QString condition() const
    {
        QStringList parts;
        for (const QString& column : keyColumns)
            parts << column + QStringLiteral(" = ?");
        return parts.join(QStringLiteral(" AND "));
    }
};

const SequencePlace& placeOf(bool perLocation, bool perType)
{
    static const SequencePlace places[] = {
        {0, "secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "ncf_codigo"}, "sdl_estado", false,
         false, "Comprobante no encontrado en la localidad para el documento seleccionado."},
        {1, "clases_documentos_localidad", {"cia_codigo", "loc_codigo", "cld_codigo", "ncf_codigo"}, "cdl_estado", true,
         false, "Comprobante no encontrado en la clase del documento seleccionado."},
        {2, "tipos_documentos", {"cia_codigo", "tdo_codigo", "ncf_codigo"}, "tdo_estado", false, false,
         "Comprobante no encontrado para el documento seleccionado."},
        {3, "clases_documentos", {"cia_codigo", "cld_codigo", "ncf_codigo"}, "cld_estado", true, true,
         "Comprobante no encontrado en la clase del documento seleccionado."},
    };
    return places[perLocation ? (perType ? 0 : 1) : (perType ? 2 : 3)];
}

// The place of the given index (SequencePlace::index).
const SequencePlace& placeAt(int index)
{
    switch (index) {
    case 0: return placeOf(true, true);
    case 1: return placeOf(true, false);
    case 2: return placeOf(false, true);
    default: return placeOf(false, false);
    }
}

// The key values of the place's row, in the order of its key columns.
QVariantList keyOf(const SequencePlace& place, const QString& company, const QString& location,
                   const QString& documentType, const QString& documentClass, const QString& receiptType)
{
    switch (place.index) {
    case 0: return {company, location, documentType, receiptType};
    case 1: return {company, location, documentClass, receiptType};
    case 2: return {company, documentType, receiptType};
    default: return {company, documentClass, receiptType};
    }
}

// What the choice of the sequence depends on, in one statement over the company, its
// receipt and reference types, the location and the document type; no row at all
// when the company is missing. Only what the choice reads comes back, in as few
// columns as it can (each column read costs the driver more than the join):
//  - types_found: 1 when the receipt type exists, plus 2 when the reference type does;
//  - credito: the tax-credit flag of the reference type when one is given (second
//    parameter, blank when none), else of the receipt type;
//  - tdo_tipo: the document type's class, NULL when the location or the type is missing;
//  - ncf_off: 1 when the location or the document type issues no fiscal numbers.
// Whether a row was found comes as a number: a text column costs the driver several
// times as much.
const QString kAssignmentFromReceiptType = QStringLiteral(
    "FROM companias cia "
    "LEFT JOIN comprobantes_fiscales rt ON rt.cia_codigo = cia.cia_codigo AND rt.ncf_codigo = ? ");
const QString kAssignmentReferenceType =
    QStringLiteral("LEFT JOIN comprobantes_fiscales rf ON rf.cia_codigo = cia.cia_codigo AND rf.ncf_codigo = ? ");
const QString kAssignmentFromRest = QStringLiteral(
    "LEFT JOIN localidades loc ON loc.cia_codigo = cia.cia_codigo AND loc.loc_codigo = ? "
    "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = cia.cia_codigo AND tdo.tdo_codigo = ? "
    "WHERE cia.cia_codigo = ?");
const QString kAssignmentFrom = kAssignmentFromReceiptType + kAssignmentReferenceType + kAssignmentFromRest;
// The same without the reference type's row: the settings of a number taken without
// a reference type are checked with one probe fewer.
const QString kAssignmentFromWithoutReference = kAssignmentFromReceiptType + kAssignmentFromRest;

const QString kAssignmentFacts = QStringLiteral(
    "SELECT CASE WHEN rt.ncf_codigo IS NULL THEN 0 ELSE 1 END + CASE WHEN rf.ncf_codigo IS NULL THEN 0 ELSE 2 END "
    "AS types_found, CASE WHEN ? = '' THEN rt.ncf_ind_credito_fiscal ELSE rf.ncf_ind_credito_fiscal END AS credito, "
    "rt.ncf_estado AS rt_estado, cia.cia_ncf_tiposecuencia, cia.cia_ncf_cialoc, loc.loc_tipo_impresion, "
    "CASE WHEN loc.loc_codigo IS NULL THEN NULL ELSE tdo.tdo_tipo END AS tdo_tipo, "
    "CASE WHEN loc.loc_ind_ncf = 'N' OR tdo.tdo_ind_ncf = 'N' THEN 1 ELSE 0 END AS ncf_off, %1 AS facts ") +
    kAssignmentFrom;

// Every stored value the choice of the sequence depends on, as one text: the same
// text means the same choice for the same codes. A number taken with kept settings
// is taken only while this text is still the one they were read with. Without a
// reference type (blank) its row decides nothing, and is left out.
QString factsText(const SqlDialect& d, bool withReference)
{
    QStringList parts;
    for (const char* column :
         {"rt.ncf_codigo", "rt.ncf_ind_credito_fiscal", "rt.ncf_estado", "rf.ncf_codigo", "rf.ncf_ind_credito_fiscal",
          "cia.cia_ncf_tiposecuencia", "cia.cia_ncf_cialoc", "loc.loc_codigo", "loc.loc_tipo_impresion",
          "loc.loc_ind_ncf", "tdo.tdo_tipo", "tdo.tdo_ind_ncf"}) {
        if (!withReference && column[0] == 'r' && column[1] == 'f')
            continue;
        if (!parts.isEmpty())
            parts << QStringLiteral("'|'");
        parts << QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(column));
    }
    return d.concat(parts);
}

// Whether the settings are chosen by a reference type as well.
bool byReference(const QString& referenceType)
{
    return !referenceType.trimmed().isEmpty();
}

// The statement that takes the next number of a place: one statement locks the row,
// stores the next number (zero-padded to `width` digits) and, `markInUse`, the state
// (the one bound value before the key) and reads the row back; a sequence that is no
// number is left alone. `checked`: the row is taken only while the settings still
// give the text they were kept with (factsText; its codes, the reference type only
// `withReference`, and the text are bound after the key). Built once per engine,
// place, width, check, reference and marking.
const QString& takeStatement(const SqlDialect& d, const SequencePlace& place, int width = 10, bool checked = false,
                             bool markInUse = true, bool withReference = true)
{
    static thread_local std::map<std::tuple<int, int, int, bool, bool, bool>, QString> built;
    QString& sql = built[{int(d.engine()), place.index, width, checked, markInUse, checked && withReference}];
    if (!sql.isEmpty())
        return sql;
    const QString next = "CAST(" + d.trim(QStringLiteral("ncf_secuencia")) + " AS BIGINT) + 1";
    QStringList returned{QStringLiteral("ncf_secuencia")};
    if (place.hasEnd)
        returned << QStringLiteral("ncf_secuencia_final");
    if (place.hasExpiry)
        returned << QStringLiteral("ncf_fecha_vence")
                 << "CASE WHEN ncf_fecha_vence IS NULL THEN NULL ELSE " + d.serverDateTimeExpression() +
                        " END AS server_now";
    QString condition = place.condition() + " AND " + d.isDigits(QStringLiteral("ncf_secuencia"));
    if (checked)
        condition += " AND (SELECT " + factsText(d, withReference) + " " +
                     (withReference ? kAssignmentFrom : kAssignmentFromWithoutReference) + ") = ?";
    QString assignments = "ncf_secuencia = " + d.zeroPadded(next, width);
    if (markInUse)
        assignments += ", " + place.stateColumn + " = ?";
    sql = d.updateReturning(place.table, assignments, condition, returned);
    return sql;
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

// Refuses a number past the end the place records; true when 10 or fewer remain.
// `lenientEnd`: an end that is no number counts as 0 (used up) instead of failing.
bool checkEnd(const SequencePlace& place, const Row& taken, bool lenientEnd = false)
{
    if (!place.hasEnd)
        return false;
    const qint64 number = wholeNumber(taken.value("ncf_secuencia"));
    const QString finalText = taken.value("ncf_secuencia_final").toString().trimmed();
    const qint64 last = finalText.isEmpty() ? 0 : lenientEnd ? finalText.toLongLong() : wholeNumber(finalText);
    if (last - number < 0)
        throw Refusal(kExhausted).withKind(RefusalKind::ExhaustedSequence);
    return last - number <= kNearEndMargin;
}


// Tells why a place's row could not be taken: a row that is missing is refused with
// the place's text; a sequence that is no whole number is reported as such.
[[noreturn]] void refuseTake(Database& db, const SequencePlace& place, const QVariantList& key)
{
    const std::optional<Row> current =
        db.row("SELECT ncf_secuencia FROM " + place.table + " WHERE " + place.condition(), key);
    if (!current)
        throw Refusal(place.notFound);
    wholeNumber(current->value("ncf_secuencia"));  // throws for a text that is no number
    throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(current->value("ncf_secuencia").toString()));
}

// Raises the sequence of `place` and reads the number it now holds, in the caller's
// transaction; no row when the row is missing or holds no number.
std::optional<Row> tryTakeSequenceRow(Database& db, const SequencePlace& place, const QVariantList& key, int width,
                                      bool markInUse)
{
    // A second workstation waits at this statement until this transaction ends, and
    // then takes the number after this one.
    return db.row(takeStatement(db.dialect(), place, width, false, markInUse),
                  markInUse ? QVariantList{QStringLiteral("I")} + key : key);
}

// Raises the source's sequence, checking kept settings in the same statement; no row
// when the sequence row cannot be taken or kept settings no longer hold.
std::optional<Row> takeSourceRow(Database& db, const NcfSequenceSource& source)
{
    QVariantList params = QVariantList{QStringLiteral("I")} + source.key;
    const bool withReference = byReference(source.referenceType);
    if (source.kept) {
        params << source.receiptType;
        if (withReference)
            params << source.referenceType;
        params << source.location << source.documentType << source.company << source.facts;
    }
    return db.row(takeStatement(db.dialect(), placeAt(source.place), FiscalSequenceDigits(source.receiptType),
                                source.kept, true, withReference),
                  params);
}

// Settings that chose a sequence, kept per connection (a connection belongs to one
// thread) by the codes they were read for. What is kept is checked against the
// database whenever it is used.
using SourceCodes = std::tuple<quint64, QString, QString, QString, QString, QString>;
thread_local std::map<SourceCodes, NcfSequenceSource> t_keptSources;

SourceCodes codesOf(const Database& db, const NcfSequenceSource& source)
{
    return {db.openSerial(), source.company,      source.location,
            source.documentType, source.receiptType, source.referenceType};
}

// Reads the settings (one statement) and keeps them when the receipt type is in use
// already: a source that still has to mark it is read again each time until it is.
NcfSequenceSource readSource(Database& db, const QString& company, const QString& location,
                             const QString& documentType, const QString& receiptType, const QString& referenceType)
{
    // Settings that another workstation may change at any moment (a location's or a
    // document type's flags), in one statement; outside a transaction on SQLite one
    // implicit read, no BEGIN of its own.
    const bool withReference = byReference(referenceType);
    const Row facts = db.row(kAssignmentFacts.arg(factsText(db.dialect(), withReference)),
                             {withReference ? QStringLiteral("R") : QStringLiteral(""), receiptType, referenceType,
                              location, documentType, company})
                          .value_or(Row());
    const auto fact = [&](const char* column) { return facts.value(column).toString(); };
    const int typesFound = facts.value("types_found").toInt();
    const QString notFoundType = QStringLiteral("Comprobante Fiscal no encontrado.");
    // A blank code is not looked up, and so not refused.
    if (withReference && (typesFound & 2) == 0)
        throw Refusal(notFoundType);
    if (!receiptType.trimmed().isEmpty() && (typesFound & 1) == 0)
        throw Refusal(notFoundType);
    // Whether the buyer gets a tax credit: the referenced receipt's type decides for
    // returns and credit notes.
    const bool creditFiscal = fact("credito") == QLatin1String("S");

    // No class (NULL) when the location or the document type is missing.
    QString documentClass = fact("tdo_tipo").trimmed();
    if (documentClass == QLatin1String("DV"))
        documentClass = QStringLiteral("NC");  // returns number from the credit-note sequences
    if (documentClass.isEmpty())
        throw Refusal(QStringLiteral("Error buscando Compañía/Localidad."));
    NcfSequenceSource source;
    source.receiptType = receiptType;
    source.company = company;
    source.location = location;
    source.documentType = documentType;
    source.referenceType = referenceType;
    source.facts = fact("facts");
    if (facts.value("ncf_off").toInt() == 1)
        return source;

    const QString printType = fact("loc_tipo_impresion").trimmed().toUpper();
    const bool perLocation =
        fact("cia_ncf_cialoc") == QLatin1String("L") || (printType == QLatin1String("ADM") && !creditFiscal);
    const bool perType = fact("cia_ncf_tiposecuencia") == QLatin1String("D");
    const SequencePlace& place = placeOf(perLocation, perType);
    source.issues = true;
    source.place = place.index;
    source.key = keyOf(place, company, location, documentType, documentClass, receiptType);
    // The receipt type is marked in use once; marking it again would lock its row,
    // which every workstation issuing that type shares, for nothing.
    source.markTypeInUse = fact("rt_estado") != QLatin1String("I");
    if (!source.markTypeInUse)
        t_keptSources[codesOf(db, source)] = source;
    return source;
}
}  // namespace

QString ExhaustedSequenceText() { return kExhausted; }
QString NearEndOfSequenceText() { return kNearEnd; }

int FiscalSequenceDigits(const QString& receiptType)
{
    return receiptType.trimmed().startsWith(QLatin1Char('E'), Qt::CaseInsensitive) ? 10 : 8;
}

QString FiscalReceiptNumber(const QString& receiptType, qint64 sequence)
{
    return receiptType + PadText('0', QString::number(sequence), 1, FiscalSequenceDigits(receiptType));
}

bool HasFiscalNumberForm(const QString& number)
{
    if (number.isEmpty())
        return false;
    for (const QChar c : number)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return number.size() == 3 + FiscalSequenceDigits(number.left(3));
}

LookupResult FindFiscalReceiptType(SessionContext ctx, const QString& receiptType, bool wantDescription)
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

NcfSequenceSource ReadNcfSequenceSource(SessionContext ctx, const QString& location, const QString& documentType,
                                        const QString& receiptType, const QString&, const QString& referenceType)
{
    // "FAC" and an empty module code select the same rules.
    const QString company = ctx.session.CurrentCompany;
    const auto kept =
        t_keptSources.find({ctx.db.openSerial(), company, location, documentType, receiptType, referenceType});
    if (kept != t_keptSources.end()) {
        NcfSequenceSource source = kept->second;
        source.kept = true;
        return source;
    }
    return readSource(ctx.db, company, location, documentType, receiptType, referenceType);
}

namespace {

// TakeNcf, telling whether the near-end warning applies instead of adding it.
QString takeNcf(SessionContext ctx, const NcfSequenceSource& given, bool& nearEnd)
{
    nearEnd = false;
    if (!given.issues)
        return QString();
    Database& db = ctx.db;
    Transaction tx(db);
    NcfSequenceSource source = given;
    std::optional<Row> taken = takeSourceRow(db, source);
    if (!taken && source.kept) {
        // The settings changed since they were kept, or the row cannot be taken:
        // they are read again and decide.
        t_keptSources.erase(codesOf(db, source));
        source = readSource(db, source.company, source.location, source.documentType, source.receiptType,
                            source.referenceType);
        if (!source.issues) {
            tx.commit();
            return QString();
        }
        taken = takeSourceRow(db, source);
    }
    const SequencePlace& place = placeAt(source.place);
    if (!taken)
        refuseTake(db, place, source.key);
    const Row& row = *taken;

    // The number just stored; a refusal from here on is undone by the rollback.
    const QString padded = row.value("ncf_secuencia").toString();
    nearEnd = checkEnd(place, row);
    if (place.hasExpiry) {
        const QDate expiry = row.date("ncf_fecha_vence");
        const QDate today = QDate::fromString(row.value("server_now").toString().left(10), Qt::ISODate);
        if (expiry.isValid() && today > expiry)
            throw Refusal(kExhausted).withKind(RefusalKind::ExhaustedSequence);
    }
    if (source.markTypeInUse)
        db.execute(QStringLiteral("UPDATE comprobantes_fiscales SET ncf_estado = ? WHERE cia_codigo = ? AND "
                                  "ncf_codigo = ?"),
                   {QStringLiteral("I"), source.company, source.receiptType});
    tx.commit();
    return source.receiptType + padded;
}

// One number of the request's class sequence.
QString takeClassNumber(SessionContext ctx, const FiscalNumberRequest& request, bool& nearEnd)
{
    const SequencePlace& place = placeOf(request.perLocation, false);
    const QVariantList key = keyOf(place, ctx.session.CurrentCompany, request.location, QString(),
                                   request.documentClass, request.receiptType);
    std::optional<Row> row = tryTakeSequenceRow(ctx.db, place, key, request.width, request.markSequenceInUse);
    if (!row) {
        if (request.missingSequenceIsExhausted)
            throw Refusal(kExhausted).withKind(RefusalKind::ExhaustedSequence);
        refuseTake(ctx.db, place, key);
    }
    nearEnd = checkEnd(place, *row, request.missingSequenceIsExhausted);
    return request.receiptType + row->value("ncf_secuencia").toString();
}

}  // namespace

QString TakeNcf(SessionContext ctx, const NcfSequenceSource& source, Notices& notices)
{
    bool nearEnd = false;
    const QString ncf = takeNcf(ctx, source, nearEnd);
    if (nearEnd)
        notices.add(kNearEnd);
    return ncf;
}

TakenFiscalNumber TakeFiscalNumber(SessionContext ctx, const FiscalNumberRequest& request, Notices* notices)
{
    Transaction tx(ctx.db);
    TakenFiscalNumber taken;
    for (;;) {
        bool nearEnd = false;
        QString ncf;
        if (const auto& codes = request.documentTypeSequence)
            ncf = takeNcf(ctx,
                          ReadNcfSequenceSource(ctx, codes->location, codes->documentType, codes->receiptType,
                                                codes->moduleCode, codes->referenceType),
                          nearEnd);
        else
            ncf = takeClassNumber(ctx, request, nearEnd);
        // Warned once, also when the number that is near the end is passed over.
        if (nearEnd && !taken.nearEnd) {
            taken.nearEnd = true;
            if (notices)
                notices->add(kNearEnd);
        }
        // Each number taken stays used up, also one found in use.
        if (ncf.isEmpty() || request.usedTable.isEmpty() ||
            !NcfUsedInRncLocations(ctx, ctx.session.CurrentCompany, ncf, request.usedTable, request.usedColumn,
                                   request.locationRnc)) {
            taken.ncf = ncf;
            tx.commit();
            return taken;
        }
    }
}

QString AssignNextNcf(SessionContext ctx, Notices& notices, const QString& location, const QString& documentType,
                      const QString& receiptType, const QString& moduleCode, const QString& referenceType)
{
    return TakeNcf(ctx, ReadNcfSequenceSource(ctx, location, documentType, receiptType, moduleCode, referenceType),
                   notices);
}

TakenFiscalNumber TakeNextClassNumber(SessionContext ctx, bool perLocation, const QString& location,
                                        const QString& documentClass, const QString& receiptType, int width)
{
    Transaction tx(ctx.db);
    FiscalNumberRequest request;
    request.documentClass = documentClass;
    request.receiptType = receiptType;
    request.width = width;
    request.perLocation = perLocation;
    request.location = location;
    TakenFiscalNumber taken;
    taken.ncf = takeClassNumber(ctx, request, taken.nearEnd);
    tx.commit();
    return taken;
}

bool NcfUsedInRncLocations(SessionContext ctx, const QString& company, const QString& value, const QString& table,
                           const QString& column, const std::optional<QString>& locationRnc)
{
    static const QList<QPair<QString, QString>> allowed = {
        {"facturas", "fac_ncf"}, {"devoluciones_ventas", "dev_ncf"}, {"desembolsos_caja", "dec_ncf"}};
    if (!allowed.contains({table.toLower(), column.toLower()}))
        throw UserError(QStringLiteral("Tabla de comprobantes no válida: %1.%2").arg(table, column));
    const QString t = table.toLower();
    const QString c = column.toLower();

    const QString rnc = locationRnc ? *locationRnc
                                    : ctx.db
                                          .scalar(QStringLiteral("SELECT loc_rnc FROM localidades WHERE cia_codigo = ? "
                                                                 "AND loc_codigo = ?"),
                                                  {ctx.session.CurrentCompany, ctx.session.CurrentLocation})
                                          .toString();
    // Print types are compared as SQL Server compares them: without regard to case or
    // trailing blanks. The documents are found by their number alone, and their
    // company and location checked through the location: a condition on the
    // document's company would let SQLite walk every document of the company through
    // an index that starts with it instead of the few of the number.
    const QString sql = QStringLiteral("SELECT t.cia_codigo, t.%2 FROM %1 t WHERE t.%2 = ? "
                                       "AND EXISTS (SELECT 1 FROM localidades l WHERE l.cia_codigo = ? "
                                       "AND l.cia_codigo = t.cia_codigo AND l.loc_codigo = t.loc_codigo "
                                       "AND l.loc_rnc = ? AND UPPER(RTRIM(l.loc_tipo_impresion)) IN (?, ?))")
                            .arg(t, c);
    return ctx.db
        .row(sql, {text(value), text(company), text(rnc), QStringLiteral("FISCAL"), QStringLiteral("NOFISCAL")})
        .has_value();
}

std::optional<Row> OpenDocumentClass(SessionContext ctx, const QString& documentClass, const QString& receiptType)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM clases_documentos WHERE cia_codigo = ? AND cld_codigo = ? AND "
                                     "ncf_codigo = ?"),
                      {ctx.session.CurrentCompany, documentClass, receiptType});
}

std::optional<FiscalCopyChars> LoadFiscalPrintEquivalence(SessionContext ctx, const QString& receiptType, int copies,
                                                          const QString& referenceType)
{
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT * FROM equivalencia_impresion_fiscal WHERE cia_codigo = ? AND ncf_codigo = ? AND "
                       "cantidad_copia = ?"),
        {ctx.session.CurrentCompany, receiptType, copies});
    for (const Row& row : rows) {
        if (referenceType.trimmed().isEmpty() ||
            row.value("ncf_codigo_referencia").toString().trimmed() == referenceType.trimmed())
            return FiscalCopyChars{row.value("chr1").toInt(), row.value("chr2").toInt()};
    }
    return std::nullopt;
}

}  // namespace quorbit
