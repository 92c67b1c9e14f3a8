#include "output/FiscalFilings.h"

#include "ecf/EcfPaymentForms.h"
#include "output/AnsiText.h"
#include "output/ForeignDocumentLines.h"
#include "output/LayoutComponents.h"
#include "output/ReportLayout.h"
#include "platform/AtomicFile.h"
#include "platform/BoundConditions.h"
#include "platform/ChunkedRead.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "platform/Paths.h"
#include "session/CurrencyConversion.h"
#include "session/FiscalNumbering.h"

#include <QDir>
#include <QHash>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <tuple>
#include <array>
#include <unordered_map>
#include <vector>
#include <map>
#include <optional>
#include <string>

namespace quorbit {

using layout::field;
using layout::label;
using layout::rule;

namespace {

const QString kNothingToProcess = QStringLiteral("No se encontraron registros por procesar!!!");
const QString kNothingFound = QStringLiteral("No se encontraron registros.");

// Consumer receipts below this total (in pesos) go to the 607 as one summary that
// the uploader types in, not line by line, as the authority's own tool does.
const Money kConsumerDetailThreshold = Money::fromWhole(250000);

void RequireDates(const FiscalFilingRequest& r)
{
    if (!r.from.isValid())
        throw Refusal(QStringLiteral("La fecha de \"Desde Fecha\" no es válida.")).withFocus(QStringLiteral("editfac_fechad"));
    if (!r.to.isValid())
        throw Refusal(QStringLiteral("La fecha de \"Hasta Fecha\" no es válida.")).withFocus(QStringLiteral("editfac_fechah"));
    if (r.from > r.to)
        throw Refusal(QStringLiteral("La fecha de \"Desde Fecha\" es posterior a la de \"Hasta Fecha\"."))
            .withFocus(QStringLiteral("editfac_fechad"));
}

// The company a file is filed for: the one chosen, else the session's.
QString FilingCompany(SessionContext ctx, const FiscalFilingRequest& r)
{
    return r.companies.size() == 1 ? r.companies.first().trimmed() : ctx.session.CurrentCompany;
}

QStringList Trimmed(const QStringList& values)
{
    QStringList out;
    for (const QString& v : values)
        if (!v.trimmed().isEmpty())
            out << v.trimmed();
    return out;
}

// A tax identification as the authority takes it: its digits only.
QString Digits(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

// A stored text without the blanks a fixed-width column pads it with; any other
// character (a line break) stays, to be refused.
QString WithoutBlanks(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// A number as a message shows it: its control characters written out.
QString Shown(const QString& number)
{
    QString out;
    for (const QChar c : number) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QLatin1Char('?');
        else
            out += c;
    }
    return out;
}

// A stored fiscal number as a file carries it. A number of an older series stored
// with 10 digits behind its type, the first two of them zeros (as notes on account
// were once numbered), is its 11-character form. A number that is not then of its
// series' form (HasFiscalNumberForm) would break the file's fields or lines: the run
// is refused naming the document (DocumentName), and nothing is written. An empty
// number stays empty (a document that modifies none).
template <class DocumentNamer>
QString FiledFiscalNumber(const QString& stored, const DocumentNamer& document, bool modified)
{
    QString number = WithoutBlanks(stored);
    if (number.isEmpty() && modified)
        return number;
    if (number.size() == 13 && FiscalSequenceDigits(number.left(3)) == 8 && number.mid(3, 2) == QLatin1String("00"))
        number.remove(3, 2);
    if (!HasFiscalNumberForm(number))
        throw Refusal(QStringLiteral("El %1 \"%2\" %3 no es válido: un NCF de la serie B lleva 11 caracteres y un "
                                     "e-NCF (serie E) 13, solo letras y dígitos. No se generó el archivo.")
                          .arg(modified ? QStringLiteral("comprobante modificado") : QStringLiteral("comprobante fiscal"),
                               Shown(number), document()));
    return number;
}

// The document a line of a file stands for, as a message names it.
QString DocumentName(const QString& type, qint64 number, const QString& location)
{
    return QStringLiteral("del documento %1 %2 de la localidad %3").arg(type.trimmed()).arg(number).arg(location.trimmed());
}

// An amount of a file: pesos with two decimals, '.', no separators, never negative.
QString FileAmount(Money amount) { return amount.abs().toPlainText(2); }

struct CompanyFacts {
    QString rnc;       // digits only
    QString currency;  // the company's own currency
};

CompanyFacts ReadCompany(Database& db, const QString& company)
{
    const std::optional<Row> row =
        db.row(QStringLiteral("SELECT cia_rnc, mon_codigo FROM companias WHERE cia_codigo = ?"), {company});
    if (!row)
        throw Refusal(QStringLiteral("Compañía no encontrada: %1").arg(company));
    return {Digits(row->text(QStringLiteral("cia_rnc"))), row->text(QStringLiteral("mon_codigo")).trimmed()};
}

// The path of a file under "documentos" of the fixed folder, created when missing.
QString FilingPath(const QString& name)
{
    const QString folder = FixedFolderPath(QStringLiteral("documentos"));
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        throw UserError(QStringLiteral("No se pudo crear la carpeta de documentos \"%1\".")
                            .arg(QDir::toNativeSeparators(QDir::cleanPath(folder))));
    return QDir(folder).filePath(name);
}

[[noreturn]] void ThrowNotWritten(const QString& path, const QString& failure)
{
    throw UserError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2").arg(QDir::toNativeSeparators(path), failure));
}

// Writes the whole file under "documentos" of the fixed folder (created when
// missing) or nothing.
QString WriteFilingFile(const QString& name, const QString& text)
{
    const QString path = FilingPath(name);
    if (const std::optional<QString> failure = WriteFileAtomically(path, ToWindows1252(text)))
        ThrowNotWritten(path, *failure);
    return path;
}

// The lines of a file as they are made, kept in a temporary file (Windows-1252) so
// that a month of lines is never held at once; finish() writes the file whole, its
// header first, or nothing. A run refused before finish() leaves no file.
class FilingBody {
public:
    FilingBody()
    {
        if (!m_lines.open())
            throw UserError(QStringLiteral("No se pudo crear un archivo temporal: %1").arg(m_lines.errorString()));
    }

    void append(const QString& line)
    {
        m_pending += line;
        if (m_pending.size() >= kFlushAt)
            flush();
    }

    QString finish(const QString& name, const QString& header)
    {
        flush();
        const QString path = FilingPath(name);
        AtomicFileWriter file(path);
        if (std::optional<QString> failure = file.open())
            ThrowNotWritten(path, *failure);
        if (std::optional<QString> failure = file.write(ToWindows1252(header)))
            ThrowNotWritten(path, *failure);
        if (!m_lines.seek(0))
            ThrowNotWritten(path, m_lines.errorString());
        while (!m_lines.atEnd()) {
            const QByteArray chunk = m_lines.read(kChunk);
            if (chunk.isEmpty())
                ThrowNotWritten(path, m_lines.errorString());
            if (std::optional<QString> failure = file.write(chunk))
                ThrowNotWritten(path, *failure);
        }
        if (std::optional<QString> failure = file.commit())
            ThrowNotWritten(path, *failure);
        return path;
    }

private:
    static constexpr qsizetype kFlushAt = 256 * 1024;
    static constexpr qint64 kChunk = 1024 * 1024;

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        const QByteArray bytes = ToWindows1252(m_pending);
        if (m_lines.write(bytes) != bytes.size())
            throw UserError(QStringLiteral("No se pudo escribir el archivo temporal: %1").arg(m_lines.errorString()));
        m_pending.clear();
    }

    QTemporaryFile m_lines;
    QString m_pending;
};

// Converts amounts of documents into the company's currency, finding each
// currency's direction once per currency, rate and date.
class Converter {
public:
    Converter(Database& db, QString companyCurrency) : m_db(db), m_companyCurrency(std::move(companyCurrency)) {}
    const QString& companyCurrency() const { return m_companyCurrency; }
    DocumentRate rate(const QString& currency, double rate, QDate date)
    {
        if (!IsForeignCurrency(currency, m_companyCurrency))
            return {};
        const QString key = currency.trimmed() + QLatin1Char('|') + QString::number(rate, 'g', 17)
                            + QLatin1Char('|') + date.toString(Qt::ISODate);
        auto found = m_rates.constFind(key);
        if (found == m_rates.constEnd())
            found = m_rates.insert(key, SavedDocumentRate(m_db, currency, m_companyCurrency, rate, date));
        return found.value();
    }
    Money convert(Money amount, const QString& currency, double rate, QDate date)
    {
        if (!IsForeignCurrency(currency, m_companyCurrency))
            return amount.roundTo2Decimals();
        return InCompanyCurrency(amount, this->rate(currency, rate, date));
    }

private:
    Database& m_db;
    QString m_companyCurrency;
    QHash<QString, DocumentRate> m_rates;
};

// Fields 17 to 23 of a 607 line: cash, cheque/transfer/deposit, card, credit, bonds,
// exchange, other; the e-CF's codes 1 to 6 in that order, credit notes and others last.
using PaymentColumns = std::array<Money, 7>;

int PaymentColumn(int code) { return code >= 1 && code <= 6 ? code - 1 : 6; }

bool IsConsumerClass(const QString& cls)
{
    return cls.compare(QLatin1String("B02"), Qt::CaseInsensitive) == 0
           || cls.compare(QLatin1String("E32"), Qt::CaseInsensitive) == 0;
}

// A date as the files write it: yyyymmdd.
QString FileDate(QDate date)
{
    return QString::number(date.year() * 10000 + date.month() * 100 + date.day());
}

// Texts most rows repeat (location, type, class, currency), kept once and named by
// number.
class NameTable {
public:
    int of(const QString& text)
    {
        const auto found = m_index.constFind(text);
        if (found != m_index.constEnd())
            return found.value();
        m_names << text;
        return m_index.insert(text, int(m_names.size() - 1)).value();
    }
    const QString& at(int index) const { return m_names.at(index); }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
};

// One row of the 607, held small.
struct SaleRow {
    QByteArray numbers;  // the identification, the number and the number it modifies, joined by '|'
    qint64 number = 0;
    Money amount, tax;
    double rate = 1;
    QDate date;
    int location = 0, type = 0, cls = 0, currency = 0;
    char kind = 'F';  // clase_documento: F invoice, D return or credit note, N note on account
    bool invoice = false, credit = false;
};

// The period's rows of the 607, in the file's order. They are read whole before
// anything else runs on the connection (a server connection serves one open result
// at a time), but held small: repeated texts by number, a row's own numbers as one
// Latin-1 text (they are letters and digits).
std::vector<SaleRow> Read607Rows(Database& db, const QString& company, const FiscalFilingRequest& request,
                                 NameTable& names)
{
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {company});
    where.add(QStringLiteral("COALESCE(comprobante_fiscal, '') <> ''"));
    where.add(QStringLiteral("fecha_trs >= ?"), {request.from});
    where.add(QStringLiteral("fecha_trs <= ?"), {request.to});
    if (!request.documentClass.trimmed().isEmpty())
        where.add(QStringLiteral("ncf_codigo = ?"), {request.documentClass.trimmed()});
    where.addIn(QStringLiteral("loc_codigo"), Trimmed(request.locations));

    std::vector<SaleRow> sales;
    ReadInChunks(
        db,
        QStringLiteral("SELECT loc_codigo, tdo_codigo, documento, clase_documento, ncf_codigo, comprobante_fiscal, "
                       "fecha_trs, rnc_cedula, ncf_modificado, monto, monto_itbis, mon_codigo, mon_tasa, credito "
                       "FROM view607")
            + where.sql + QStringLiteral(" ORDER BY cia_codigo, fecha_trs, orden, comprobante_fiscal"),
        where.params, [&](const ChunkRow& row) {
            SaleRow r;
            const QString location = row.text(0);  // as stored, as the payments' keys
            const QString type = row.text(1);
            r.location = names.of(location);
            r.type = names.of(type);
            r.number = row.integer(2);
            const QString kind = row.text(3);
            r.kind = kind.isEmpty() ? 'F' : kind.at(0).toLatin1();
            r.invoice = r.kind == 'F';
            r.cls = names.of(row.text(4).trimmed());
            // The document's name is made only for a refusal's message.
            const auto document = [&] { return DocumentName(type, r.number, location); };
            const QString ncf = FiledFiscalNumber(row.text(5), document, false);
            r.date = row.date(6);
            const QString taxId = Digits(row.text(7));
            const QString modified = FiledFiscalNumber(row.text(8), document, true);
            r.numbers = (taxId + QLatin1Char('|') + ncf + QLatin1Char('|') + modified).toLatin1();
            r.amount = row.money(9);
            r.tax = row.money(10);
            r.currency = names.of(row.text(11));
            r.rate = row.isNull(12) ? 1 : row.number(12);
            r.credit = row.text(13).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
            sales.push_back(std::move(r));
        });
    return sales;
}

// The lines of the period's invoices and returns in another currency than the
// company's, read in one statement and kept by document. Such a document's 607 row
// declares its lines in the company's currency (ForeignDocumentLines), as its e-CF and
// its journal do: its amount their amounts, its ITBIS their taxes. A note on account
// is one line without ITBIS, its amount converted whole.
ForeignDocumentLines PeriodForeignLines(Database& db, const QString& company, const QString& companyCurrency,
                                        const FiscalFilingRequest& request)
{
    const QVariantList period{company, request.from, request.to, companyCurrency.trimmed()};
    ForeignDocumentLines lines;
    lines.read(db,
               QStringLiteral(
                   "SELECT 'F', f.cia_codigo, f.loc_codigo, f.tdo_codigo, f.fac_codigo, d.dfa_subtotal, "
                   "d.dfa_descuento, d.dfa_impuesto, d.dfa_porciento_itbis FROM facturas f "
                   "INNER JOIN facturas_detalle d ON d.cia_codigo = f.cia_codigo AND d.loc_codigo = f.loc_codigo "
                   "AND d.tdo_codigo = f.tdo_codigo AND d.fac_codigo = f.fac_codigo "
                   "WHERE f.cia_codigo = ? AND f.fac_fecha >= ? AND f.fac_fecha <= ? "
                   "AND COALESCE(TRIM(f.mon_codigo), '') NOT IN ('', ?) "
                   "UNION ALL "
                   "SELECT 'D', h.cia_codigo, h.loc_codigo, h.tdo_codigo, h.dev_codigo, d.dde_subtotal, "
                   "d.dde_descuento, d.dde_impuesto, d.dde_porciento_itbis FROM devoluciones_ventas h "
                   "INNER JOIN devoluciones_ventas_detalle d ON d.cia_codigo = h.cia_codigo "
                   "AND d.loc_codigo = h.loc_codigo AND d.tdo_codigo = h.tdo_codigo AND d.dev_codigo = h.dev_codigo "
                   "WHERE h.cia_codigo = ? AND h.dev_fecha >= ? AND h.dev_fecha <= ? "
                   "AND COALESCE(TRIM(h.mon_codigo), '') NOT IN ('', ?)"),
               period + period);
    return lines;
}

// The period's saved payments, read in one statement, held small and sorted by
// invoice number and item; each invoice's are found by its number, location and type.
class PeriodPayments {
public:
    PeriodPayments(Database& db, const QString& company, const FiscalFilingRequest& request, NameTable& names)
        : m_names(names)
    {
        ReadPeriodPayments(db, company, request.from, request.to, [&](SavedPaymentRow&& p) {
            m_payments.push_back({p.number, p.form.amount, p.form.rate, p.item, p.form.code, names.of(p.location),
                                  names.of(p.documentType), names.of(p.form.currency), p.downPayment});
        });
        std::sort(m_payments.begin(), m_payments.end(), [](const Stored& a, const Stored& b) {
            return std::tie(a.number, a.item) < std::tie(b.number, b.item);
        });
    }

    InvoicePayments of(const SaleRow& row) const
    {
        InvoicePayments saved;
        saved.creditDocument = row.credit;
        auto p = std::lower_bound(m_payments.begin(), m_payments.end(), row.number,
                                  [](const Stored& s, qint64 n) { return s.number < n; });
        for (; p != m_payments.end() && p->number == row.number; ++p) {
            if (p->location != row.location || p->type != row.type)
                continue;
            if (p->downPayment) {
                saved.downPayment = p->amount;
                saved.downPaymentCode = p->code;
            } else {
                saved.payments.append({p->code, p->amount, m_names.at(p->currency), p->rate});
            }
        }
        return saved;
    }

private:
    struct Stored {
        qint64 number = 0;
        Money amount;
        double rate = 1;
        int item = 0, code = 0, location = 0, type = 0, currency = 0;
        bool downPayment = false;
    };
    const NameTable& m_names;
    std::vector<Stored> m_payments;
};

// A detailed line of the 607, 23 fields: identification and its kind, the number and
// the one it modifies, income type, date, withholding date, amount and ITBIS, seven
// withheld or other taxes not recorded, then the seven payment forms.
QString Line607(const SaleRow& row, const Money& amount, const Money& tax, const PaymentColumns& columns)
{
    const qsizetype bar = row.numbers.indexOf('|');
    const QLatin1StringView taxId(row.numbers.constData(), bar);
    const QLatin1StringView numbers(row.numbers.constData() + bar + 1, row.numbers.size() - bar - 1);
    QString line = taxId;
    line += QLatin1Char('|');
    if (!taxId.isEmpty())
        line += taxId.size() == 9 ? QLatin1Char('1') : taxId.size() == 11 ? QLatin1Char('2') : QLatin1Char('3');
    line += QLatin1Char('|') + numbers + QStringLiteral("|01|") + FileDate(row.date) + QStringLiteral("||")
            + FileAmount(amount) + QLatin1Char('|') + FileAmount(tax) + QStringLiteral("|||||||");
    for (const Money& m : columns) {
        line += QLatin1Char('|');
        if (!m.isZero())
            line += FileAmount(m);
    }
    line += QStringLiteral("\r\n");
    return line;
}

// The consumer invoices under the detail threshold, added up rather than listed.
struct ConsumerTotals {
    int count = 0;
    Money amount, tax;
    PaymentColumns payments{};

    void add(const Money& a, const Money& t, const PaymentColumns& columns)
    {
        ++count;
        amount += a;
        tax += t;
        for (size_t i = 0; i < columns.size(); ++i)
            payments[i] += columns[i];
    }

    // What the closing message says of them; empty when there were none.
    QString message() const
    {
        if (count == 0)
            return {};
        static const char* const names[] = {"Efectivo", "Cheque/Transferencia/Depósito", "Tarjeta", "Crédito",
                                            "Bonos", "Permuta", "Otras"};
        QStringList forms;
        for (size_t i = 0; i < payments.size(); ++i)
            if (!payments[i].isZero())
                forms << QStringLiteral("%1: %2").arg(QString::fromUtf8(names[i]), payments[i].toText());
        QString text = QStringLiteral("\n\nFacturas de consumo menores de 250,000.00 (no detalladas): %1; "
                                      "monto %2; ITBIS %3.")
                           .arg(count)
                           .arg(amount.toText(), tax.toText());
        if (!forms.isEmpty())
            text += QStringLiteral("\nFormas de pago: ") + forms.join(QStringLiteral("; ")) + QLatin1Char('.');
        return text;
    }
};

}  // namespace

FiscalFilingResult Get607(SessionContext ctx, const FiscalFilingRequest& request)
{
    RequireDates(request);
    const QString company = FilingCompany(ctx, request);
    const CompanyFacts facts = ReadCompany(ctx.db, company);

    NameTable names;
    const std::vector<SaleRow> sales = Read607Rows(ctx.db, company, request, names);
    if (sales.empty())
        throw Refusal(kNothingToProcess);
    const PeriodPayments payments(ctx.db, company, request, names);
    const ForeignDocumentLines foreignLines = PeriodForeignLines(ctx.db, company, facts.currency, request);

    // The lines are written to the file's body as they are made.
    Converter converter(ctx.db, facts.currency);
    FilingBody body;
    int lines = 0;
    ConsumerTotals consumers;
    for (const SaleRow& row : sales) {
        const QString& currency = names.at(row.currency);
        const DocumentRate documentRate = converter.rate(currency, row.rate, row.date);
        Money amount, tax;
        const auto foreign = row.kind == ForeignDocumentLines::kInvoice || row.kind == ForeignDocumentLines::kReturn
                                 ? foreignLines.of(row.kind, company, names.at(row.location), names.at(row.type),
                                                   row.number, documentRate)
                                 : std::nullopt;
        if (foreign) {
            amount = foreign->amount.abs();
            tax = foreign->tax.abs();
        } else {
            amount = converter.convert(row.amount, currency, row.rate, row.date).abs();
            tax = converter.convert(row.tax, currency, row.rate, row.date).abs();
        }
        const Money total = amount + tax;

        PaymentColumns columns{};
        if (row.invoice) {
            for (const EcfPaymentForm& form : DeclaredPaymentForms(ctx.db, payments.of(row), currency,
                                                                   facts.currency, documentRate, row.date, total))
                columns[PaymentColumn(form.code)] += form.amount;
        }
        if (row.invoice && IsConsumerClass(names.at(row.cls)) && total < kConsumerDetailThreshold) {
            consumers.add(amount, tax, columns);
            continue;
        }
        body.append(Line607(row, amount, tax, columns));
        ++lines;
    }
    const QString period = request.to.toString(QStringLiteral("yyyyMM"));
    const QString header = QStringLiteral("607|%1|%2|%3\r\n").arg(facts.rnc, period).arg(lines);
    FiscalFilingResult result;
    result.path = body.finish(QStringLiteral("607-") + period, header);
    result.lines = lines;
    result.message = QStringLiteral("Reporte generado correctamente: ") + QDir::toNativeSeparators(result.path)
                     + consumers.message();
    return result;
}

FiscalFilingResult Get608(SessionContext ctx, const FiscalFilingRequest& request)
{
    RequireDates(request);
    const QString cancellation = request.cancellationType.trimmed();
    if (cancellation.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar el tipo de anulación."));
    bool numeric = false;
    const int code = cancellation.toInt(&numeric);
    if (!numeric || cancellation.size() != 2 || code < 1 || code > 10)
        throw Refusal(QStringLiteral("El tipo de anulación \"%1\" no es válido.").arg(cancellation));
    const QString company = FilingCompany(ctx, request);
    const CompanyFacts facts = ReadCompany(ctx.db, company);

    BoundConditions where;
    where.add(QStringLiteral("f.cia_codigo = ?"), {company});
    where.add(QStringLiteral("f.fac_estado = 'R'"));
    where.add(QStringLiteral("COALESCE(f.fac_ncf, '') <> ''"));
    where.add(QStringLiteral("f.fac_fecha >= ?"), {request.from});
    where.add(QStringLiteral("f.fac_fecha <= ?"), {request.to});
    where.add(QStringLiteral("tdo.tdo_ind_ncf = 'S'"));
    if (!request.documentClass.trimmed().isEmpty())
        where.add(QStringLiteral("f.ncf_codigo = ?"), {request.documentClass.trimmed()});
    where.addIn(QStringLiteral("f.loc_codigo"), Trimmed(request.locations));
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT f.loc_codigo, f.tdo_codigo, f.fac_codigo, f.fac_ncf, f.fac_fecha FROM facturas f "
                       "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo AND tdo.tdo_codigo = f.tdo_codigo")
            + where.sql + QStringLiteral(" ORDER BY f.cia_codigo, f.ncf_codigo, f.fac_ncf, f.loc_codigo, f.tdo_codigo"),
        where.params);
    if (rows.isEmpty())
        throw Refusal(kNothingFound);

    QString text = QStringLiteral("608|%1|%2|%3\r\n")
                       .arg(facts.rnc, request.to.toString(QStringLiteral("yyyyMM")))
                       .arg(rows.size());
    for (const Row& row : rows)
        text += FiledFiscalNumber(row.text(QStringLiteral("fac_ncf")),
                                  [&] {
                                      return DocumentName(row.text(QStringLiteral("tdo_codigo")),
                                                          row.integer(QStringLiteral("fac_codigo")),
                                                          row.text(QStringLiteral("loc_codigo")));
                                  },
                                  false)
                + QLatin1Char('|')
                + row.date(QStringLiteral("fac_fecha")).toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('|')
                + cancellation + QStringLiteral("\r\n");
    FiscalFilingResult result;
    result.path = WriteFilingFile(QStringLiteral("608") + request.to.toString(QStringLiteral("yyyyMMdd")), text);
    result.lines = int(rows.size());
    result.message = QStringLiteral("Archivo generado satisfactoriamente: ") + QDir::toNativeSeparators(result.path);
    return result;
}

namespace {

// One line of the annex, summed over its currencies and locations.
struct AnnexLine {
    QString company, companyName, section, code, description;
    int order = 0;
    qint64 count = 0;
    Money amount, tax, net;
};

// A group of the view's section by payment form: company, location, line (the
// method's kind), currency and rate.
using PaymentGroupKey = std::tuple<QString, QString, QString, QString, double>;

// One row of a document in section 1 as the view takes it: its line, amount, currency
// and rate, and whether it is a credit document's down payment (1), what is left on
// credit (2) or a payment row (0).
struct AnnexPaymentRow {
    QString code;
    Money amount;
    QString currency;
    double rate = 1;
    int kind = 0;
};

ReportLayout AnnexLayout(const QString& period, qint64 returnsCount, Money returnsAmount)
{
    ReportLayout report(QStringLiteral("AnexoIT1"), ReportPageSetup::letter());
    const double width = report.page.printableWidthMm();
    // The right edges (mm) of the annex's four figure columns.
    const double countRight = 90, amountRight = 120, taxRight = 150, totalRight = 180;
    ReportBand& header = report.addBand(BandKind::PageHeader, QStringLiteral("pghdrbnd1"), 20);
    header.add(label(QStringLiteral("lblTitulo"), QStringLiteral("ANEXO PARA EL IT-1"), 0, 2, width,
                     ReportAlign::Center, true, 12));
    header.add(rule(QStringLiteral("linTitulo"), 0, 10, width, 0.3));
    header.add(label(QStringLiteral("lblPeriodo"), QStringLiteral("PERIODO: ") + period, 0, 13, width,
                     ReportAlign::Center, true, 10));

    ReportBand& companyHeader = report.addBand(BandKind::GroupHeader, QStringLiteral("pgrphdrbnd1"), 8);
    companyHeader.breakField = QStringLiteral("cia_codigo");
    companyHeader.add(field(QStringLiteral("dbCompania"), QStringLiteral("compania"), 0, 2, width, {},
                            ReportAlign::Left, true, 10));

    ReportBand& sectionHeader = report.addBand(BandKind::GroupHeader, QStringLiteral("pgrphdrbnd2"), 10);
    sectionHeader.breakField = QStringLiteral("orden");
    sectionHeader.add(field(QStringLiteral("dbTipo"), QStringLiteral("tipo"), 0, 1, 85, {}, ReportAlign::Left, true));
    sectionHeader.add(label(QStringLiteral("lblCantidad"), QStringLiteral("CANTIDAD"), countRight - 25, 5, 25,
                            ReportAlign::Right, true));
    sectionHeader.add(label(QStringLiteral("lblMonto"), QStringLiteral("MONTO"), amountRight - 28, 5, 28,
                            ReportAlign::Right, true));
    sectionHeader.add(label(QStringLiteral("lblItbis"), QStringLiteral("ITBIS"), taxRight - 28, 5, 28,
                            ReportAlign::Right, true));
    sectionHeader.add(label(QStringLiteral("lblTotal"), QStringLiteral("TOTAL"), totalRight - 28, 5, 28,
                            ReportAlign::Right, true));
    // ITBIS and TOTAL belong to the section of sales by receipt type only.
    const auto taxColumns = [](const QStringList& names) {
        return [names](ReportBand& band, const BandContext& c) {
            const bool first = c.record->value(QStringLiteral("orden")).toInt() == 0;
            for (const QString& name : names)
                band.component(name).visible = first;
        };
    };
    sectionHeader.beforePrint = taxColumns({QStringLiteral("lblItbis"), QStringLiteral("lblTotal")});

    // The detail prints nothing: each line prints once, as its record.
    ReportBand& line = report.addBand(BandKind::Detail, QStringLiteral("pgrpftrbnd3"), 5);
    line.add(field(QStringLiteral("dbDescripcion"), QStringLiteral("descripcion"), 2, 0.5, countRight - 30));
    line.add(field(QStringLiteral("dbCantidad"), QStringLiteral("cantidad"), countRight - 25, 0.5, 25, QStringLiteral("#,0"),
                   ReportAlign::Right));
    line.add(field(QStringLiteral("dbMonto"), QStringLiteral("monto"), amountRight - 28, 0.5, 28, QStringLiteral("#,0.00"),
                   ReportAlign::Right));
    line.add(field(QStringLiteral("dbItbis"), QStringLiteral("monto_itbis"), taxRight - 28, 0.5, 28,
                   QStringLiteral("#,0.00"), ReportAlign::Right));
    line.add(field(QStringLiteral("dbTotal"), QStringLiteral("monto_neto"), totalRight - 28, 0.5, 28,
                   QStringLiteral("#,0.00"), ReportAlign::Right));
    line.beforePrint = taxColumns({QStringLiteral("dbItbis"), QStringLiteral("dbTotal")});

    ReportBand& sectionFooter = report.addBand(BandKind::GroupFooter, QStringLiteral("pgrpftrbnd2"), 8);
    sectionFooter.breakField = QStringLiteral("orden");
    sectionFooter.add(rule(QStringLiteral("linSeccion"), countRight - 25, 0.5, totalRight - countRight + 25, 0.2));
    sectionFooter.add(field(QStringLiteral("dbSumCantidad"), QStringLiteral("seccion_cantidad"), countRight - 25, 1.5, 25,
                            QStringLiteral("#,0"), ReportAlign::Right, true));
    sectionFooter.add(field(QStringLiteral("dbSumMonto"), QStringLiteral("seccion_monto"), amountRight - 28, 1.5, 28,
                            QStringLiteral("#,0.00"), ReportAlign::Right, true));
    sectionFooter.add(field(QStringLiteral("dbSumItbis"), QStringLiteral("seccion_itbis"), taxRight - 28, 1.5, 28,
                            QStringLiteral("#,0.00"), ReportAlign::Right, true));
    sectionFooter.add(field(QStringLiteral("dbSumTotal"), QStringLiteral("seccion_neto"), totalRight - 28, 1.5, 28,
                            QStringLiteral("#,0.00"), ReportAlign::Right, true));
    sectionFooter.beforePrint = taxColumns({QStringLiteral("dbSumItbis"), QStringLiteral("dbSumTotal")});

    ReportBand& summary = report.addBand(BandKind::Summary, QStringLiteral("psmrybnd1"), 10);
    summary.add(label(QStringLiteral("lblDevoluciones"), QStringLiteral("Devoluciones Facturas Meses Anteriores"), 0, 3,
                      countRight - 27, ReportAlign::Left, true));
    summary.add(label(QStringLiteral("lblDevCantidad"), FormatReportValue(returnsCount, QStringLiteral("#,0")),
                      countRight - 25, 3, 25, ReportAlign::Right, true));
    summary.add(label(QStringLiteral("lblDevMonto"), FormatReportValue(returnsAmount.toDouble(), QStringLiteral("#,0.00")),
                      amountRight - 28, 3, 28, ReportAlign::Right, true));
    return report;
}

}  // namespace

ReportDocument GetAnexoIT1(SessionContext ctx, const FiscalFilingRequest& request)
{
    RequireDates(request);
    QStringList companies = Trimmed(request.companies);
    if (companies.isEmpty())
        companies << ctx.session.CurrentCompany;
    const QStringList locations = Trimmed(request.locations);
    const QDate monthEnd(request.to.year(), request.to.month(), request.to.daysInMonth());

    BoundConditions where;
    where.add(QStringLiteral("v.ano = ?"), {request.to.year()});
    where.add(QStringLiteral("v.mes = ?"), {request.to.month()});
    where.addIn(QStringLiteral("v.cia_codigo"), companies);
    where.addIn(QStringLiteral("v.loc_codigo"), locations);
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT v.*, cia.mon_codigo AS moneda_compania FROM viewanexoit1 v "
                       "INNER JOIN companias cia ON cia.cia_codigo = v.cia_codigo")
            + where.sql + QStringLiteral(" ORDER BY v.cia_codigo, v.orden, v.codigo"),
        where.params);
    if (rows.isEmpty())
        throw Refusal(kNothingToProcess);

    // Lines summed over locations and currencies, each sum converted as the documents
    // convert (the direction of a currency's pair as of the month's end). The sales of
    // section 0 in another currency are counted here and their amounts taken from
    // their lines below.
    std::map<std::tuple<QString, int, QString>, AnnexLine> lines;
    // Section 1 as the view groups it, each group still in its own currency: the rows
    // of the documents in another currency come out of it below, and their forms go in
    // as their e-CF and their 607 row declare them.
    std::map<PaymentGroupKey, Money> paymentGroups;
    std::map<QString, Converter> converters;
    const auto converterOf = [&](const QString& company, const QString& companyCurrency) -> Converter& {
        return converters.try_emplace(company, ctx.db, companyCurrency.trimmed()).first->second;
    };
    for (const Row& row : rows) {
        const QString company = row.text(QStringLiteral("cia_codigo")).trimmed();
        Converter& conv = converterOf(company, row.text(QStringLiteral("moneda_compania")));
        const int order = int(row.integer(QStringLiteral("orden")));
        const QString code = row.text(QStringLiteral("codigo")).trimmed();
        AnnexLine& line = lines[{company, order, code}];
        line.company = company;
        line.companyName = row.text(QStringLiteral("compania")).trimmed();
        line.section = row.text(QStringLiteral("tipo")).trimmed();
        line.code = code;
        line.description = row.text(QStringLiteral("descripcion")).trimmed();
        line.order = order;
        line.count += row.integer(QStringLiteral("cantidad"));
        const QString currency = row.text(QStringLiteral("mon_codigo"));
        if (order == 0 && IsForeignCurrency(currency, conv.companyCurrency()))
            continue;
        const double rate = row.valueOf(QStringLiteral("mon_tasa")).isNull() ? 1 : row.number(QStringLiteral("mon_tasa"));
        if (order == 1) {
            paymentGroups[{company, row.text(QStringLiteral("loc_codigo")).trimmed(), code, currency.trimmed(), rate}] +=
                row.money(QStringLiteral("monto"));
            continue;
        }
        line.amount += conv.convert(row.money(QStringLiteral("monto")), currency, rate, monthEnd);
        line.tax += conv.convert(row.money(QStringLiteral("monto_itbis")), currency, rate, monthEnd);
        line.net += conv.convert(row.money(QStringLiteral("monto_neto")), currency, rate, monthEnd);
    }

    // The sales of the month in another currency than their company's, as the view's
    // section 0 selects them: each document's lines in the company's currency, as its
    // e-CF and its 607 row declare them (converted at the document's own date).
    {
        const QDate monthStart(request.to.year(), request.to.month(), 1);
        BoundConditions foreignWhere;
        foreignWhere.add(QStringLiteral("f.fac_fecha >= ?"), {monthStart});
        foreignWhere.add(QStringLiteral("f.fac_fecha < ?"), {monthEnd.addDays(1)});
        foreignWhere.add(QStringLiteral("COALESCE(f.fac_estado, '') NOT IN (?, ?)"),
                         {QStringLiteral("R"), QStringLiteral("H")});
        foreignWhere.add(QStringLiteral("COALESCE(f.fac_ncf, '') <> ''"));
        foreignWhere.add(QStringLiteral("tdo.tdo_ind_ncf = ?"), {QStringLiteral("S")});
        foreignWhere.add(QStringLiteral("COALESCE(TRIM(f.mon_codigo), '') <> ''"));
        foreignWhere.add(QStringLiteral("TRIM(f.mon_codigo) <> COALESCE(TRIM(cia.mon_codigo), '')"));
        foreignWhere.addIn(QStringLiteral("f.cia_codigo"), companies);
        foreignWhere.addIn(QStringLiteral("f.loc_codigo"), locations);
        const QString joins = QStringLiteral(
            " FROM facturas f "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo AND tdo.tdo_codigo = f.tdo_codigo "
            "INNER JOIN companias cia ON cia.cia_codigo = f.cia_codigo");
        ForeignDocumentLines foreign;
        foreign.read(ctx.db,
                     QStringLiteral("SELECT 'F', f.cia_codigo, f.loc_codigo, f.tdo_codigo, f.fac_codigo, "
                                    "d.dfa_subtotal, d.dfa_descuento, d.dfa_impuesto, d.dfa_porciento_itbis")
                         + joins
                         + QStringLiteral(" INNER JOIN facturas_detalle d ON d.cia_codigo = f.cia_codigo "
                                          "AND d.loc_codigo = f.loc_codigo AND d.tdo_codigo = f.tdo_codigo "
                                          "AND d.fac_codigo = f.fac_codigo")
                         + foreignWhere.sql,
                     foreignWhere.params);
        const QList<Row> documents = ctx.db.rows(
            QStringLiteral("SELECT f.cia_codigo, f.loc_codigo, f.tdo_codigo, f.fac_codigo, f.ncf_codigo, "
                           "f.mon_codigo, f.mon_tasa, f.fac_fecha, f.fac_subtotal, f.fac_impuesto, f.fac_neto, "
                           "cia.mon_codigo AS moneda_compania")
                + joins + foreignWhere.sql,
            foreignWhere.params);
        // Their rows of section 1, as the view takes them: a cash document's payment
        // rows in item order; a credit document's down payment and what is left on
        // credit, in its own currency.
        std::map<std::tuple<QString, QString, QString, qint64>, std::vector<AnnexPaymentRow>> paymentRows;
        const auto readPaymentRows = [&](const QString& select, const QString& condition) {
            const QList<Row> rows = ctx.db.rows(
                select + foreignWhere.sql + condition + QStringLiteral(" ORDER BY f.cia_codigo, item"),
                foreignWhere.params);
            for (const Row& r : rows)
                paymentRows[{r.text(QStringLiteral("cia_codigo")).trimmed(), r.text(QStringLiteral("loc_codigo")).trimmed(),
                             r.text(QStringLiteral("tdo_codigo")).trimmed(), r.integer(QStringLiteral("fac_codigo"))}]
                    .push_back({r.text(QStringLiteral("forma")).trimmed(), r.money(QStringLiteral("monto")),
                                r.text(QStringLiteral("mon_codigo")).trimmed(),
                                r.valueOf(QStringLiteral("mon_tasa")).isNull() ? 1 : r.number(QStringLiteral("mon_tasa")),
                                int(r.integer(QStringLiteral("clase")))});
        };
        const QString documentColumns = QStringLiteral("SELECT f.cia_codigo, f.loc_codigo, f.tdo_codigo, f.fac_codigo, ");
        readPaymentRows(documentColumns
                            + QStringLiteral("COALESCE(fp.fpa_tipo, 'OTRA') AS forma, p.fpa_monto AS monto, "
                                             "p.mon_codigo, p.mon_tasa, 0 AS clase, p.fpa_item AS item")
                            + joins
                            + QStringLiteral(" INNER JOIN facturas_formas_pago p ON p.cia_codigo = f.cia_codigo "
                                             "AND p.loc_codigo = f.loc_codigo AND p.tdo_codigo = f.tdo_codigo "
                                             "AND p.fac_codigo = f.fac_codigo "
                                             "LEFT JOIN formas_pago fp ON fp.cia_codigo = p.cia_codigo "
                                             "AND fp.fpa_codigo = p.fpa_codigo"),
                        QStringLiteral(" AND COALESCE(tdo.tdo_afecta_cxc, 'N') <> 'S'"));
        readPaymentRows(documentColumns
                            + QStringLiteral("COALESCE(fp.fpa_tipo, 'OTRA') AS forma, des.fac_inicial AS monto, "
                                             "f.mon_codigo, f.mon_tasa, 1 AS clase, 0 AS item")
                            + joins
                            + QStringLiteral(" INNER JOIN facturas_desglose des ON des.cia_codigo = f.cia_codigo "
                                             "AND des.loc_codigo = f.loc_codigo AND des.tdo_codigo = f.tdo_codigo "
                                             "AND des.fac_codigo = f.fac_codigo "
                                             "LEFT JOIN formas_pago fp ON fp.cia_codigo = des.cia_codigo "
                                             "AND fp.fpa_codigo = des.fpa_codigo"),
                        QStringLiteral(" AND tdo.tdo_afecta_cxc = 'S' AND des.fac_inicial > 0"));
        readPaymentRows(documentColumns
                            + QStringLiteral("'CREDITO' AS forma, f.fac_neto - COALESCE(des.fac_inicial, 0) AS monto, "
                                             "f.mon_codigo, f.mon_tasa, 2 AS clase, 1 AS item")
                            + joins
                            + QStringLiteral(" LEFT JOIN facturas_desglose des ON des.cia_codigo = f.cia_codigo "
                                             "AND des.loc_codigo = f.loc_codigo AND des.tdo_codigo = f.tdo_codigo "
                                             "AND des.fac_codigo = f.fac_codigo"),
                        QStringLiteral(" AND tdo.tdo_afecta_cxc = 'S' AND f.fac_neto - COALESCE(des.fac_inicial, 0) > 0"));

        for (const Row& document : documents) {
            const QString company = document.text(QStringLiteral("cia_codigo")).trimmed();
            const QString location = document.text(QStringLiteral("loc_codigo")).trimmed();
            const QString type = document.text(QStringLiteral("tdo_codigo")).trimmed();
            const qint64 number = document.integer(QStringLiteral("fac_codigo"));
            const auto found = lines.find({company, 0, document.text(QStringLiteral("ncf_codigo")).trimmed()});
            if (found == lines.end())
                continue;
            Converter& conv = converterOf(company, document.text(QStringLiteral("moneda_compania")));
            const double rate = document.valueOf(QStringLiteral("mon_tasa")).isNull()
                                    ? 1
                                    : document.number(QStringLiteral("mon_tasa"));
            const QString currency = document.text(QStringLiteral("mon_codigo"));
            const QDate date = document.date(QStringLiteral("fac_fecha"));
            const DocumentRate documentRate = conv.rate(currency, rate, date);
            AnnexLine& line = found->second;
            Money total;
            if (const auto sums =
                    foreign.of(ForeignDocumentLines::kInvoice, company, location, type, number, documentRate)) {
                line.amount += sums->amount;
                line.tax += sums->tax;
                line.net += sums->net();
                total = sums->net();
            } else {
                // A document without lines: its header converted.
                line.amount += conv.convert(document.money(QStringLiteral("fac_subtotal")), currency, rate, monthEnd);
                line.tax += conv.convert(document.money(QStringLiteral("fac_impuesto")), currency, rate, monthEnd);
                line.net += conv.convert(document.money(QStringLiteral("fac_neto")), currency, rate, monthEnd);
                total = conv.convert(document.money(QStringLiteral("fac_neto")), currency, rate, monthEnd);
            }

            // Its forms of payment: its rows come out of the view's groups, and its
            // forms as its e-CF and its 607 row declare them (DeclaredPaymentForms)
            // go in, each on the line of the row it declares.
            const auto rows = paymentRows.find({company, location, type, number});
            if (rows == paymentRows.end())
                continue;
            InvoicePayments saved;
            QStringList codes;
            for (const AnnexPaymentRow& row : rows->second) {
                auto group = paymentGroups.find({company, location, row.code, row.currency, row.rate});
                if (group != paymentGroups.end())
                    group->second -= row.amount;
                if (row.kind == 0) {
                    saved.payments.append({PaymentFormCode(row.code), row.amount, row.currency, row.rate});
                    codes << row.code;
                } else if (row.kind == 1) {
                    saved.creditDocument = true;
                    saved.downPayment = row.amount;
                    saved.downPaymentCode = PaymentFormCode(row.code);
                    codes.prepend(row.code);
                } else {
                    saved.creditDocument = true;
                }
            }
            const QList<EcfPaymentForm> forms =
                DeclaredPaymentForms(ctx.db, saved, currency, conv.companyCurrency(), documentRate, date, total);
            for (qsizetype i = 0; i < forms.size(); ++i) {
                // A credit document declares its down payment first, then its credit.
                QString code = QStringLiteral("CREDITO");
                if (!saved.creditDocument || (i == 0 && saved.downPayment > Money()))
                    code = codes.value(i, QStringLiteral("OTRA"));
                AnnexLine& form = lines[{company, 1, code}];
                if (form.code.isEmpty()) {
                    form.company = company;
                    form.companyName = line.companyName;
                    form.section = QStringLiteral("VENTAS POR FORMA DE PAGO");
                    form.code = code;
                    form.description = code;
                    form.order = 1;
                }
                form.amount += forms[i].amount;
                form.net += forms[i].amount;
            }
        }
    }

    // What is left of section 1's groups, each converted as its rows are stored.
    for (const auto& [key, amount] : paymentGroups) {
        const auto& [company, location, code, currency, rate] = key;
        Converter& conv = converters.at(company);
        AnnexLine& line = lines[{company, 1, code}];
        const Money converted = conv.convert(amount, currency, rate, monthEnd);
        line.amount += converted;
        line.net += converted;
    }

    // The returns of the period whose invoice is dated before it: the session's company.
    BoundConditions returnsWhere;
    returnsWhere.add(QStringLiteral("dve.cia_codigo = ?"), {ctx.session.CurrentCompany});
    if (!request.documentClass.trimmed().isEmpty())
        returnsWhere.add(QStringLiteral("fac.ncf_codigo = ?"), {request.documentClass.trimmed()});
    returnsWhere.addIn(QStringLiteral("dve.loc_codigo"), locations);
    returnsWhere.add(QStringLiteral("dve.dev_fecha >= ?"), {request.from});
    returnsWhere.add(QStringLiteral("dve.dev_fecha <= ?"), {request.to});
    returnsWhere.add(QStringLiteral("dve.dev_estado IN ('P', 'A')"));
    QVariantList returnsParams{request.from};
    returnsParams += returnsWhere.params;
    const QString returnsSource =
        QStringLiteral(" FROM devoluciones_ventas dve "
                       "INNER JOIN facturas fac ON dve.cia_codigo = fac.cia_codigo AND dve.loc_codigo = fac.loc_codigo "
                       "AND dve.tdo_codigo_referencia = fac.tdo_codigo AND dve.fac_codigo_referencia = fac.fac_codigo "
                       "AND fac.fac_fecha < ? "
                       "INNER JOIN comprobantes_fiscales con ON dve.cia_codigo = con.cia_codigo "
                       "AND dve.ncf_codigo = con.ncf_codigo");
    const QList<Row> returns = ctx.db.rows(
        QStringLiteral("SELECT SUM(dve.dev_subtotal) AS subtotal, COUNT(dve.dev_codigo) AS cantidad, dve.mon_codigo, "
                       "dve.mon_tasa")
            + returnsSource + returnsWhere.sql + QStringLiteral(" GROUP BY dve.mon_codigo, dve.mon_tasa"),
        returnsParams);
    qint64 returnsCount = 0;
    Money returnsAmount;
    {
        const std::optional<Row> company = ctx.db.row(
            QStringLiteral("SELECT mon_codigo FROM companias WHERE cia_codigo = ?"), {ctx.session.CurrentCompany});
        Converter conv(ctx.db, company ? company->text(QStringLiteral("mon_codigo")).trimmed() : QString());
        bool anyForeign = false;
        for (const Row& r : returns) {
            returnsCount += r.integer(QStringLiteral("cantidad"));
            const QString currency = r.text(QStringLiteral("mon_codigo"));
            // A return in another currency is its lines in the company's currency (below).
            if (IsForeignCurrency(currency, conv.companyCurrency())) {
                anyForeign = true;
                continue;
            }
            const double rate = r.valueOf(QStringLiteral("mon_tasa")).isNull() ? 1 : r.number(QStringLiteral("mon_tasa"));
            returnsAmount += conv.convert(r.money(QStringLiteral("subtotal")), currency, rate, request.to);
        }
        // Each return in another currency as its E34 and its 607 row declare it: its
        // lines' amounts in the company's currency, converted at its own date.
        if (anyForeign) {
            QVariantList foreignParams = returnsParams;
            foreignParams << conv.companyCurrency();
            const QString foreignWhere =
                returnsWhere.sql + QStringLiteral(" AND COALESCE(TRIM(dve.mon_codigo), '') NOT IN ('', ?)");
            ForeignDocumentLines foreign;
            foreign.read(ctx.db,
                         QStringLiteral("SELECT 'D', dve.cia_codigo, dve.loc_codigo, dve.tdo_codigo, dve.dev_codigo, "
                                        "d.dde_subtotal, d.dde_descuento, d.dde_impuesto, d.dde_porciento_itbis")
                             + returnsSource
                             + QStringLiteral(" INNER JOIN devoluciones_ventas_detalle d ON d.cia_codigo = dve.cia_codigo "
                                              "AND d.loc_codigo = dve.loc_codigo AND d.tdo_codigo = dve.tdo_codigo "
                                              "AND d.dev_codigo = dve.dev_codigo")
                             + foreignWhere,
                         foreignParams);
            const QList<Row> documents = ctx.db.rows(
                QStringLiteral("SELECT dve.cia_codigo, dve.loc_codigo, dve.tdo_codigo, dve.dev_codigo, dve.mon_codigo, "
                               "dve.mon_tasa, dve.dev_fecha, dve.dev_subtotal")
                    + returnsSource + foreignWhere,
                foreignParams);
            for (const Row& document : documents) {
                const double rate = document.valueOf(QStringLiteral("mon_tasa")).isNull()
                                        ? 1
                                        : document.number(QStringLiteral("mon_tasa"));
                const QString currency = document.text(QStringLiteral("mon_codigo"));
                const DocumentRate documentRate = conv.rate(currency, rate, document.date(QStringLiteral("dev_fecha")));
                if (const auto sums = foreign.of(ForeignDocumentLines::kReturn,
                                                 document.text(QStringLiteral("cia_codigo")),
                                                 document.text(QStringLiteral("loc_codigo")),
                                                 document.text(QStringLiteral("tdo_codigo")),
                                                 document.integer(QStringLiteral("dev_codigo")), documentRate))
                    returnsAmount += sums->amount;
                else
                    returnsAmount +=
                        conv.convert(document.money(QStringLiteral("dev_subtotal")), currency, rate, request.to);
            }
        }
    }

    // The records the layout prints, each carrying its section's sums for the footer.
    std::map<std::pair<QString, int>, std::array<Money, 3>> sectionSums;
    std::map<std::pair<QString, int>, qint64> sectionCounts;
    for (const auto& [key, line] : lines) {
        auto& sums = sectionSums[{line.company, line.order}];
        sums[0] += line.amount;
        sums[1] += line.tax;
        sums[2] += line.net;
        sectionCounts[{line.company, line.order}] += line.count;
    }
    QList<QVariantMap> records;
    for (const auto& [key, line] : lines) {
        const auto& sums = sectionSums[{line.company, line.order}];
        records.append({{QStringLiteral("cia_codigo"), line.company},
                        {QStringLiteral("compania"), line.companyName},
                        {QStringLiteral("orden"), line.order},
                        {QStringLiteral("tipo"), line.section},
                        {QStringLiteral("codigo"), line.code},
                        {QStringLiteral("descripcion"), line.description},
                        {QStringLiteral("cantidad"), line.count},
                        {QStringLiteral("monto"), line.amount.toDouble()},
                        {QStringLiteral("monto_itbis"), line.tax.toDouble()},
                        {QStringLiteral("monto_neto"), line.net.toDouble()},
                        {QStringLiteral("seccion_cantidad"), sectionCounts[{line.company, line.order}]},
                        {QStringLiteral("seccion_monto"), sums[0].toDouble()},
                        {QStringLiteral("seccion_itbis"), sums[1].toDouble()},
                        {QStringLiteral("seccion_neto"), sums[2].toDouble()}});
    }
    ReportLayout layout = AnnexLayout(request.to.toString(QStringLiteral("yyyy-MM")), returnsCount, returnsAmount);
    return layout.render(records);
}

}  // namespace quorbit
