/*
 * Takes a credit application from its first blank row through storing, goods lines and approval. A
 * form starts from the row of NewCreditApplication, fills in the customer's columns, and
 * StoreCreditApplication then gives it its number and may pull in a pre-invoice. Goods lines are
 * stored and removed one at a time, and each change rewrites the application's amounts. Every
 * method that writes opens a transaction, checks in the database that the application is still
 * pending, and commits last, so a refusal thrown on the way ends it before the commit. Approval
 * finally carries the limit and remarks over to the customer.
 */
#include "receivables/CreditApplications.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/TableDef.h"
#include "receivables/CustomerStoreRules.h"
#include "sales/InvoiceLines.h"
#include "schema/BaseSchema.h"
#include "session/DocumentNumbering.h"

#include <QRegularExpression>

namespace quorbit {

namespace {

// The counter in `secuencias` that numbers the applications. NewCreditApplication only looks at
// it, StoreCreditApplication draws from it; both must use the same code or the number shown would
// have nothing to do with the number given.
const QString kSequence = QStringLiteral("scr");
// One text for a reference that is not a number, a pre-invoice that is not there and one that is
// no longer pending.
const QString kNoPreInvoice = QStringLiteral("STOP!!! Esta prefactura no existe.");
// Also the answer when it is the application, not the customer, that is missing.
const QString kNotFound = QStringLiteral("Cliente no encontrado.");
// The customer's remarks column is this long: longer remarks would be cut or refused
// by the server.
constexpr int kCustomerRemarksLength = 100;

// The definition decides which columns of a row get written: ownColumns drops whatever it does not
// list.
const TableDef& applicationTable()
{
    return BaseTable(QStringLiteral("solicitud_credito"));
}

// Filters the lines in StoreCreditApplicationLine in the same way. The goods hold `clt_codigo` as
// an integer, while the application's own number is handled as text.
const TableDef& goodsTable()
{
    return BaseTable(QStringLiteral("solicitud_credito_articulo"));
}

// The number as the goods keep it (an integer); a number that is not a whole number
// names no application.
std::optional<qint64> goodsNumber(const QString& number)
{
    // At most 15 digits, so the conversion below cannot overflow a qint64. An empty text, a sign
    // or a decimal point does not match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    const QString text = number.trimmed();
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// Only 'N' is told apart; every other state gets the text for approved ones. The refusal is
// returned, not thrown, so the caller writes the throw itself.
Refusal notPending(const QString& state)
{
    return Refusal(state == QLatin1String("N") ? QStringLiteral("No puede modificar una Solicitud Nula.")
                                                : QStringLiteral("No puede modificar una Solicitud Aprobada."));
}

// Reads the state afresh after an update on 'P' found no row, so that the refusal can name what
// the application has become.
QString applicationState(SessionContext ctx, const QString& number)
{
    return ctx.db
        .scalar(QStringLiteral("SELECT clt_estado FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"),
                {ctx.session.CurrentCompany, number.trimmed()})
        .toString();
}

// The application must exist and be pending, read inside the caller's transaction.
void requirePending(SessionContext ctx, const QString& number)
{
    const auto state = ctx.db.row(
        QStringLiteral("SELECT clt_estado FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"),
        {ctx.session.CurrentCompany, number.trimmed()});
    if (!state)
        throw Refusal(kNotFound);
    // Stricter than CheckCreditApplicationEditable: anything but 'P' refuses here, an empty state
    // included.
    if (state->text(QStringLiteral("clt_estado")) != QLatin1String("P"))
        throw notPending(state->text(QStringLiteral("clt_estado")));
}

// The sum of the goods and their count.
std::pair<Money, int> goodsSum(SessionContext ctx, const QString& number)
{
    // The goods are looked up by integer, so a number that cannot be one counts as having no goods
    // and needs no query.
    const auto value = goodsNumber(number);
    if (!value)
        return {Money(), 0};
    // An aggregate without GROUP BY gives one row even when nothing matches, which is why the row
    // is used without a test. The count, not the sum, tells an application without goods from one
    // with goods.
    const auto sum = ctx.db.row(QStringLiteral("SELECT COUNT(*) AS lines, SUM(art_total) AS total "
                                               "FROM solicitud_credito_articulo WHERE cia_codigo = ? AND clt_codigo = ?"),
                                {ctx.session.CurrentCompany, *value});
    return {Money::fromVariant(sum->value(QStringLiteral("total"))), int(sum->integer(QStringLiteral("lines")))};
}

// Sets the amounts of an application with goods from them; one without keeps its own.
void applyGoodsTotals(SessionContext ctx, Row& application)
{
    // Works on the row in memory and writes nothing; the caller stores it. With goods of 1,200.00,
    // a down payment of 200.00 and 10 instalments the row gets 1,200.00 requested, 1,000.00
    // pending and 100.00 per instalment.
    const auto [sum, lines] = goodsSum(ctx, application.text(QStringLiteral("clt_codigo")));
    if (lines == 0)
        return;
    const CreditApplicationTotals totals = ComputeCreditApplicationTotals(
        sum, application.money(QStringLiteral("monto_inicial")), int(application.integer(QStringLiteral("cuotas"))));
    application.insert(QStringLiteral("clt_limite_credito"), totals.requested.toVariant());
    application.insert(QStringLiteral("monto_pendiente"), totals.pending.toVariant());
    application.insert(QStringLiteral("monto_cuota"), totals.instalment.toVariant());
}

// Another pending application of the same customer than `number`.
void checkOnePendingPerCustomer(SessionContext ctx, const Row& application)
{
    // The application's own number must already be in the row: on an edit it keeps the application
    // from being found as its own rival.
    const QVariant other = ctx.db.scalar(
        QStringLiteral("SELECT clt_codigo FROM solicitud_credito WHERE cia_codigo = ? AND codigo_cliente = ? "
                       "AND clt_estado = ? AND clt_codigo <> ?"),
        {ctx.session.CurrentCompany, application.text(QStringLiteral("codigo_cliente")).trimmed(), QStringLiteral("P"),
         application.text(QStringLiteral("clt_codigo")).trimmed()});
    if (other.isValid() && !other.isNull())
        throw Refusal(QStringLiteral("Este cliente ya tiene una solicitud de crédito abierta."))
            .withFocus(QStringLiteral("DBEdit19"));
}

// Takes the pending pre-invoice of the current location and the pre-invoice document
// type over into the application: its down payment and instalments, its lines, and its
// state from 'P' to 'A' (by a condition on 'P', so that of two applications taking one
// pre-invoice at once only one gets it).
void takeOverPreInvoice(SessionContext ctx, Row& application, qint64 number)
{
    const Session& s = ctx.session;
    // The reference is typed text, so it goes through the same whole-number test as the
    // application numbers before it is used as a key.
    const auto preInvoice = goodsNumber(application.text(QStringLiteral("ref_codigo")));
    if (!preInvoice)
        throw Refusal(kNoPreInvoice).withFocus(QStringLiteral("ref_codigo"));
    // The document type that marks a pre-invoice is set per company, so it is read from the
    // company's parameters and becomes part of the key.
    const QString type =
        ctx.db.scalar(QStringLiteral("SELECT tdo_prefactura FROM parametros_fac WHERE cia_codigo = ?"), {s.CurrentCompany})
            .toString()
            .trimmed();
    // These four values fill the four key placeholders of all three statements below, in this
    // order. What a statement needs besides them is joined on before or after, so a change to the
    // order of the conditions must be made in all three.
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, type, *preInvoice};
    // Must come before the update: once the state is 'A' the condition on 'P' would no longer find
    // the header.
    const auto header = ctx.db.row(
        QStringLiteral("SELECT prf_inicial, prf_cantidad_cuotas, prf_monto_cuota FROM prefacturas "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ? AND prf_estado = ?"),
        key + QVariantList{QStringLiteral("P")});
    if (!header)
        throw Refusal(kNoPreInvoice).withFocus(QStringLiteral("ref_codigo"));
    const int marked = ctx.db.execute(
        QStringLiteral("UPDATE prefacturas SET prf_estado = ? WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                       "AND prf_codigo = ? AND prf_estado = ?"),
        QVariantList{QStringLiteral("A")} + key + QVariantList{QStringLiteral("P")});
    // Zero rows means that another station took the pre-invoice after the header was read. Going
    // on would copy the same lines into two applications.
    if (marked != 1)
        throw Refusal(kNoPreInvoice).withFocus(QStringLiteral("ref_codigo"));
    // The pre-invoice's terms replace whatever was typed. The instalment amount lasts only if no
    // lines come along, because applyGoodsTotals computes it again from the goods.
    application.insert(QStringLiteral("monto_inicial"), Money::fromVariant(header->value(QStringLiteral("prf_inicial"))).toVariant());
    application.insert(QStringLiteral("cuotas"), int(header->integer(QStringLiteral("prf_cantidad_cuotas"))));
    application.insert(QStringLiteral("monto_cuota"),
                       Money::fromVariant(header->value(QStringLiteral("prf_monto_cuota"))).toVariant());
    // The database copies the lines itself. Price, quantity and total are taken as the pre-invoice
    // has them, without the checks of StoreCreditApplicationLine, and the margin is set to 0. The
    // application number is cast because it stands in the select list as a bare parameter and the
    // goods keep it as an integer. For a new application these lines are written before its own
    // row, both within the caller's transaction.
    ctx.db.execute(
        QStringLiteral("INSERT INTO solicitud_credito_articulo (cia_codigo, clt_codigo, alm_codigo, tpi_codigo, art_codigo, "
                       "art_precio, art_cantidad, art_total, descripcion_articulo, referencia_articulo, "
                       "art_costo_unitario, art_margen_beneficio) "
                       "SELECT cia_codigo, CAST(? AS INTEGER), alm_codigo, tpi_codigo, art_codigo, dpf_precio_itbis, "
                       "dpf_cantidad, dpf_neto, art_descripcion, art_referencia, dpf_costo_unitario, 0 "
                       "FROM prefacturas_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                       "AND prf_codigo = ? ORDER BY dpf_item"),
        QVariantList{number} + key);
}

// The application's own columns of a row (a query may join others).
Row ownColumns(const Row& row)
{
    // Values are filed under the name the table definition gives, not under the key they came
    // with.
    Row values;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (const ColumnDef* column = FindColumn(applicationTable(), it.key()))
            values.insert(column->name, it.value());
    return values;
}

// Writes the amounts of the application of `number` from its goods.
void updateApplicationTotals(SessionContext ctx, const QString& number)
{
    // Needed for the down payment and the number of instalments, which the goods do not hold.
    // Callers run this after changing a line and before their commit, so that the sum includes the
    // change and both are stored together.
    auto application = ctx.db.row(QStringLiteral("SELECT * FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"),
                                  {ctx.session.CurrentCompany, number.trimmed()});
    if (!application)
        throw Refusal(kNotFound);
    const auto [sum, lines] = goodsSum(ctx, number);
    const CreditApplicationTotals totals = ComputeCreditApplicationTotals(
        sum, application->money(QStringLiteral("monto_inicial")), int(application->integer(QStringLiteral("cuotas"))));
    ctx.db.execute(QStringLiteral("UPDATE solicitud_credito SET clt_limite_credito = ?, monto_pendiente = ?, "
                                  "monto_cuota = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {totals.requested.toVariant(), totals.pending.toVariant(), totals.instalment.toVariant(),
                    ctx.session.CurrentCompany, number.trimmed()});
}

// Builds the condition that finds a stored line again. Warehouse and article are enough within an
// application because StoreCreditApplicationLine refuses a second line with the same pair.
Row lineKey(const Row& line)
{
    return Row{{QStringLiteral("cia_codigo"), line.value(QStringLiteral("cia_codigo"))},
               {QStringLiteral("clt_codigo"), line.value(QStringLiteral("clt_codigo"))},
               {QStringLiteral("alm_codigo"), line.value(QStringLiteral("alm_codigo"))},
               {QStringLiteral("art_codigo"), line.value(QStringLiteral("art_codigo"))}};
}

}  // namespace

// Pure arithmetic without the database, shared by the storing of applications and of lines. For
// goods of 1,000.00, a down payment of 100.00 and 7 instalments, 900.00 is pending and each
// instalment is 128.57. Seven of those make 899.99, so the instalments need not add up to the
// pending amount exactly.
CreditApplicationTotals ComputeCreditApplicationTotals(Money goods, Money downPayment, int instalments)
{
    CreditApplicationTotals totals;
    totals.requested = goods;
    totals.pending = goods - downPayment;
    // Also keeps a zero count from being divided by; with zero or fewer instalments the amount
    // stays at its default.
    if (instalments > 0)
        totals.instalment = Money::fromUnits(totals.pending.units() / instalments).roundTo2Decimals();
    return totals;
}

// Nothing is written and the counter is not advanced, so a form that is given up uses no number.
// With a last number of 41 the row shows 42, and a second station opening a form now shows 42 too;
// StoreCreditApplication settles who gets it.
Row NewCreditApplication(SessionContext ctx)
{
    const Session& s = ctx.session;
    const auto counter =
        ctx.db.row(QStringLiteral("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = ? AND sec_codigo = ?"),
                   {s.CurrentCompany, kSequence});
    if (!counter)
        throw Refusal(QStringLiteral("Debe definir la secuencia para las Solicitudes de Credito ==> \"SCR\""));
    return Row{{QStringLiteral("cia_codigo"), s.CurrentCompany},
               {QStringLiteral("clt_codigo"), QString::number(counter->integer(QStringLiteral("sec_ultimo")) + 1)},
               {QStringLiteral("clt_paga_itbis"), QStringLiteral("S")},
               {QStringLiteral("clt_estado"), QStringLiteral("P")},
               {QStringLiteral("clt_casa_propia_alquilada"), QStringLiteral("A")},
               {QStringLiteral("clt_fecha_ingreso"), ctx.db.serverDate()},
               {QStringLiteral("clt_ind_facturada"), QStringLiteral("N")},
               {QStringLiteral("loc_codigo"), s.CurrentLocation},
               {QStringLiteral("clt_limite_credito"), Money().toVariant()},
               {QStringLiteral("monto_inicial"), Money().toVariant()},
               {QStringLiteral("monto_pendiente"), Money().toVariant()}};
}

// A blank customer has no pending application and is answered without a query.
std::optional<QString> PendingCreditApplication(SessionContext ctx, const QString& customer)
{
    if (customer.trimmed().isEmpty())
        return std::nullopt;
    // MIN gives a single row even when nothing matches, with NULL in it, so the test below for a
    // null value is what recognises "none".
    const QVariant number = ctx.db.scalar(
        QStringLiteral("SELECT MIN(clt_codigo) FROM solicitud_credito WHERE cia_codigo = ? AND codigo_cliente = ? "
                       "AND clt_estado = ?"),
        {ctx.session.CurrentCompany, customer.trimmed(), QStringLiteral("P")});
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    return number.toString().trimmed();
}

// The customer code must be in the row before the call. The pre-invoice reference is kept out
// because StoreCreditApplication reacts to a changed one: a value copied from the customer would
// make it look for a pre-invoice.
void CopyCustomerIntoApplication(SessionContext ctx, Row& application)
{
    CopyCustomerColumns(ctx, applicationTable(), application.text(QStringLiteral("codigo_cliente")), application,
                        {QStringLiteral("ref_codigo")});
}

// Looks only at the row in hand, which may be out of date, and lets any state but 'A' and 'N'
// through. The methods that write therefore test the state again in the database.
void CheckCreditApplicationEditable(const Row& application)
{
    const QString state = application.text(QStringLiteral("clt_estado"));
    if (state == QLatin1String("A") || state == QLatin1String("N"))
        throw notPending(state);
}

// Needs no database, so it can run before a transaction is opened. Approval runs it again on the
// stored row.
void CheckCreditApplicationBeforeStore(const Row& application)
{
    struct Required {
        const char* column;
        const char* text;
    };
    // The order decides what the user is told first: the loop stops at the first blank column, and
    // a value of spaces counts as blank.
    static const Required required[] = {{"codigo_cliente", "Debe digitar un cliente."},
                                        {"tcl_codigo", "Debe especificar un tipo de cliente."},
                                        {"cob_codigo", "Debe especificar un cobrador."},
                                        {"ven_codigo", "Debe especificar un vendedor."}};
    for (const Required& r : required)
        if (application.text(QLatin1String(r.column)).trimmed().isEmpty())
            throw Refusal(QString::fromUtf8(r.text)).withFocus(QLatin1String(r.column));
}

// The order of the steps matters: number and state first, then the check for a rival application,
// then the pre-invoice, then the amounts, and the row itself last. Results go into the caller's
// row as well, which afterwards shows the number, terms and amounts that were stored.
void StoreCreditApplication(SessionContext ctx, Row& application, bool isNew)
{
    CheckCreditApplicationBeforeStore(application);
    Transaction tx(ctx.db);
    const QString company = ctx.session.CurrentCompany;
    QString storedReference;
    if (isNew) {
        application.insert(QStringLiteral("cia_codigo"), company);
        // Replaces the number the form was showing, which another station may have taken in the
        // meantime.
        application.insert(QStringLiteral("clt_codigo"), QString::number(NextSequenceValue(ctx, kSequence, false)));
        // A new application starts as pending whatever state the caller's row carries.
        application.insert(QStringLiteral("clt_estado"), QStringLiteral("P"));
    } else {
        const auto stored = ctx.db.row(
            QStringLiteral("SELECT clt_estado, ref_codigo FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"),
            {company, application.text(QStringLiteral("clt_codigo")).trimmed()});
        if (!stored)
            throw Refusal(kNotFound);
        if (stored->text(QStringLiteral("clt_estado")) != QLatin1String("P"))
            throw notPending(stored->text(QStringLiteral("clt_estado")));
        // Kept to notice a changed reference below. For a new application it stays empty, so any
        // reference given counts as changed.
        storedReference = stored->text(QStringLiteral("ref_codigo")).trimmed();
    }
    // Runs after the number is set, since the check leaves out the application by its number.
    checkOnePendingPerCustomer(ctx, application);
    const QString number = application.text(QStringLiteral("clt_codigo")).trimmed();
    const QString reference = application.text(QStringLiteral("ref_codigo")).trimmed();
    // Stored trimmed, in the form it is compared in the next time.
    application.insert(QStringLiteral("ref_codigo"), reference);
    // An unchanged reference must not be taken over again: its pre-invoice is already 'A', so
    // every later edit would be refused. Clearing the reference takes nothing over and leaves the
    // goods as they are.
    if (!reference.isEmpty() && reference != storedReference)
        takeOverPreInvoice(ctx, application, number.toLongLong());
    // Must follow the takeover, which may just have added lines and replaced the down payment and
    // the number of instalments.
    applyGoodsTotals(ctx, application);
    // Matters for an application without goods, whose typed amounts applyGoodsTotals leaves alone:
    // without instalments it must not keep an instalment amount.
    if (application.integer(QStringLiteral("cuotas")) <= 0)
        application.insert(QStringLiteral("monto_cuota"), Money().toVariant());
    application.insert(QStringLiteral("clt_observaciones"),
                       application.text(QStringLiteral("clt_observaciones")).toUpper());

    // Taken only now so that every change made above is included.
    Row values = ownColumns(application);
    if (isNew) {
        ctx.db.insert(applicationTable(), values);
    } else {
        // The condition on 'P' refuses an application approved meanwhile at another station.
        const Row key{{QStringLiteral("cia_codigo"), company},
                      {QStringLiteral("clt_codigo"), number},
                      {QStringLiteral("clt_estado"), QStringLiteral("P")}};
        // These columns find the row and must not be set by it. Leaving out the state also means
        // that an edit cannot approve or annul, whatever the caller's row says.
        for (const QString& column : {QStringLiteral("cia_codigo"), QStringLiteral("clt_codigo"),
                                      QStringLiteral("clt_estado")})
            values.remove(column);
        if (ctx.db.update(applicationTable(), key, values) != 1)
            throw notPending(applicationState(ctx, number));
    }
    tx.commit();
}

// Gives the application in whatever state it is; a caller that needs a pending one goes through
// ApprovableCreditApplication.
std::optional<Row> ReadCreditApplication(SessionContext ctx, const QString& number)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {ctx.session.CurrentCompany, number.trimmed()});
}

QList<Row> ReadCreditApplicationGoods(SessionContext ctx, const QString& number)
{
    // A number that cannot be an integer has no goods, so the list is empty and no refusal is
    // raised.
    const auto value = goodsNumber(number);
    if (!value)
        return {};
    return ctx.db.rows(QStringLiteral("SELECT * FROM solicitud_credito_articulo WHERE cia_codigo = ? AND clt_codigo = ?"),
                       {ctx.session.CurrentCompany, *value});
}

// Touches no database. A number that is not a whole one becomes 0 here and raises no refusal; the
// application is looked up when the line is stored. Cost, margin and description are missing
// because storing fills them in.
Row NewCreditApplicationLine(const Session& session, const QString& number)
{
    return Row{{QStringLiteral("cia_codigo"), session.CurrentCompany},
               {QStringLiteral("clt_codigo"), goodsNumber(number).value_or(0)},
               {QStringLiteral("alm_codigo"), session.DefaultWarehouse},
               {QStringLiteral("tpi_codigo"), session.CurrentInventoryType},
               {QStringLiteral("art_precio"), Money().toVariant()},
               {QStringLiteral("art_cantidad"), 0},
               {QStringLiteral("art_total"), Money().toVariant()}};
}

// Checks run from the outside in: application, warehouse, article, duplicate, price. Only then is
// the line completed and written, and the application's amounts follow in the same transaction.
// Cost, margin, total and description are worked out here, so values the caller put there are
// replaced.
void StoreCreditApplicationLine(SessionContext ctx, Row& line, bool isNew, const Row& key)
{
    const Session& s = ctx.session;
    Transaction tx(ctx.db);
    const QString number = line.text(QStringLiteral("clt_codigo")).trimmed();
    requirePending(ctx, number);

    const QString warehouse = line.text(QStringLiteral("alm_codigo")).trimmed();
    if (warehouse.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un almacen.")).withFocus(QStringLiteral("alm_codigo"));
    const auto store = ctx.db.row(QStringLiteral("SELECT alm_ind_facturable FROM almacenes WHERE cia_codigo = ? "
                                                 "AND alm_codigo = ?"),
                                  {s.CurrentCompany, warehouse});
    if (!store)
        throw Refusal(QStringLiteral("Almacén no encontrado: ") + warehouse).withFocus(QStringLiteral("alm_codigo"));
    // Only 'S' passes; a blank flag refuses like any other value.
    if (store->text(QStringLiteral("alm_ind_facturable")).trimmed() != QLatin1String("S"))
        throw Refusal(QStringLiteral("Almace no valido. Por favor, verifique y trate nuevamente."))
            .withFocus(QStringLiteral("alm_codigo"));

    // A line becomes an invoice line later: an article that does not exist is refused.
    const QString code = line.text(QStringLiteral("art_codigo")).trimmed();
    // The lookup runs even for a blank code, but a blank one is refused below whatever it finds.
    const auto article = ArticleRow(ctx, code);
    if (code.isEmpty() || !article)
        throw Refusal(QStringLiteral("Artículo no encontrado.")).withFocus(QStringLiteral("art_codigo"));
    // An edit that keeps warehouse and article would find itself in the count below and be refused
    // as its own duplicate. Changing only the quantity skips the count; moving the line to another
    // warehouse runs it.
    const bool sameLine = !isNew && key.text(QStringLiteral("alm_codigo")).trimmed() == warehouse
                          && key.text(QStringLiteral("art_codigo")).trimmed() == code;
    // The lines have no number of their own: one article per warehouse keeps each line
    // one row to change or delete.
    if (!sameLine
        && ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM solicitud_credito_articulo WHERE cia_codigo = ? "
                                        "AND clt_codigo = ? AND alm_codigo = ? AND art_codigo = ?"),
                         {s.CurrentCompany, number.toLongLong(), warehouse, code})
                   .toInt()
               > 0)
        throw Refusal(QStringLiteral("Este código ya fue digitado en esta transacción."))
            .withFocus(QStringLiteral("art_codigo"));

    const Money price = line.money(QStringLiteral("art_precio"));
    const double quantity = line.number(QStringLiteral("art_cantidad"));
    // Stays at zero for an article whose stock is not controlled and for one without a record in
    // this warehouse. The price check below then only asks for a price above zero.
    Money cost;
    // The margin is a percentage of the cost, not of the price: a price of 150.00 on a cost of
    // 120.00 gives (1.25 - 1) * 100 = 25.
    double margin = 100;
    if (article->text(QStringLiteral("art_controla_existencia")).trimmed() == QLatin1String("S")) {
        // 'P' takes the average cost; any other method, a blank one included, takes the last cost.
        if (const auto stock = WarehouseArticleRow(ctx, warehouse, code))
            cost = s.CostMethod.trimmed().toUpper() == QLatin1String("P") ? stock->money(QStringLiteral("ara_costo_promedio"))
                                                                          : stock->money(QStringLiteral("ara_ultimo_costo"));
        // Without a cost there is nothing to divide by: the whole price is margin.
        if (cost > Money())
            margin = (price.toDouble() / cost.toDouble() - 1) * 100;
    }
    // A price equal to the cost is refused too.
    if (price <= cost)
        throw Refusal(QStringLiteral("STOP!!! El precio debe ser mayor que el costo."))
            .withFocus(QStringLiteral("art_precio"));

    // The key columns are written back trimmed and with the session's company, in the form the
    // duplicate count compares them.
    line.insert(QStringLiteral("cia_codigo"), s.CurrentCompany);
    line.insert(QStringLiteral("clt_codigo"), number.toLongLong());
    line.insert(QStringLiteral("alm_codigo"), warehouse);
    line.insert(QStringLiteral("art_codigo"), code);
    if (line.text(QStringLiteral("tpi_codigo")).trimmed().isEmpty())
        line.insert(QStringLiteral("tpi_codigo"), s.CurrentInventoryType);
    line.insert(QStringLiteral("art_precio"), price.roundTo2Decimals().toVariant());
    line.insert(QStringLiteral("art_cantidad"), quantity);
    // Price times quantity, rounded once at the end: 9.99 times 1.333 is 13.31667 and is stored as
    // 13.32. goodsSum adds up these stored totals, so the application's amount agrees with its
    // lines.
    line.insert(QStringLiteral("art_total"), price.times(quantity, Rounding::RoundTo2Decimals()).toVariant());
    line.insert(QStringLiteral("descripcion_articulo"), article->text(QStringLiteral("art_descripcion")));
    line.insert(QStringLiteral("referencia_articulo"), article->text(QStringLiteral("art_codigo")));
    line.insert(QStringLiteral("art_costo_unitario"), cost.roundTo2Decimals().toVariant());
    line.insert(QStringLiteral("art_margen_beneficio"), margin);

    // Columns that only the screen or a joined query brought along are dropped, since the table
    // has no place for them.
    Row values;
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        if (const ColumnDef* column = FindColumn(goodsTable(), it.key()))
            values.insert(column->name, it.value());
    if (isNew) {
        ctx.db.insert(goodsTable(), values);
    } else {
        // The row is found by the warehouse and article it had when read, while `values` carries
        // the new ones. That is how an edit can change either; a condition built from the new
        // values would miss the row.
        Row where = lineKey(key);
        where.insert(QStringLiteral("clt_codigo"), number.toLongLong());
        // No row found means that the line was removed or moved since it was read.
        if (ctx.db.update(goodsTable(), where, values) == 0)
            throw Refusal(QStringLiteral("La fila ya no existe en la tabla solicitud_credito_articulo."));
    }
    updateApplicationTotals(ctx, number);
    tx.commit();
}

// The number of deleted rows is not looked at: removing a line that is already gone raises no
// refusal, and the amounts are recomputed either way.
void RemoveCreditApplicationLine(SessionContext ctx, const Row& line)
{
    Transaction tx(ctx.db);
    const QString number = line.text(QStringLiteral("clt_codigo")).trimmed();
    requirePending(ctx, number);
    ctx.db.execute(QStringLiteral("DELETE FROM solicitud_credito_articulo WHERE cia_codigo = ? AND clt_codigo = ? "
                                  "AND alm_codigo = ? AND art_codigo = ?"),
                   {ctx.session.CurrentCompany, number.toLongLong(), line.text(QStringLiteral("alm_codigo")).trimmed(),
                    line.text(QStringLiteral("art_codigo")).trimmed()});
    updateApplicationTotals(ctx, number);
    tx.commit();
}

// Opens no transaction of its own: ApproveCreditApplication calls it inside its own transaction.
Row ApprovableCreditApplication(SessionContext ctx, const QString& number)
{
    auto application = number.trimmed().isEmpty() ? std::nullopt : ReadCreditApplication(ctx, number);
    if (!application)
        throw Refusal(kNotFound);
    CheckCreditApplicationEditable(*application);
    return *application;
}

// Customer and application change together or not at all: both updates must hit exactly one row
// before the commit is reached.
QString ApproveCreditApplication(SessionContext ctx, const QString& number, const std::optional<QString>& remarks)
{
    const QString company = ctx.session.CurrentCompany;
    Transaction tx(ctx.db);
    Row application = ApprovableCreditApplication(ctx, number);
    // Put in before the checks, so that the new remarks are the ones measured and written. An
    // empty text that is given also replaces the stored remarks; only an absent one keeps them.
    if (remarks)
        application.insert(QStringLiteral("clt_observaciones"), *remarks);
    CheckCreditApplicationBeforeStore(application);
    // Measured after upper-casing, on the very text that both updates write.
    const QString text = application.text(QStringLiteral("clt_observaciones")).toUpper();
    if (text.size() > kCustomerRemarksLength)
        throw Refusal(QStringLiteral("Las observaciones no pueden pasar de %1 caracteres.").arg(kCustomerRemarksLength))
            .withFocus(QStringLiteral("clt_observaciones"));

    const QString customer = application.text(QStringLiteral("codigo_cliente")).trimmed();
    // The limit is replaced, not added to: a customer with a limit of 50,000.00 and an approved
    // application for 20,000.00 ends up with 20,000.00.
    const int customers = ctx.db.execute(
        QStringLiteral("UPDATE clientes SET clt_limite_credito = ?, clt_observaciones = ? WHERE cia_codigo = ? "
                       "AND clt_codigo = ?"),
        {application.money(QStringLiteral("clt_limite_credito")).toVariant(), text, company, customer});
    if (customers != 1)
        throw Refusal(QStringLiteral("El codigo del cliente no pudo ser encontrado o no existe. Por favor, revise y "
                                     "trate nuevamente."));
    // The condition on 'P' decides between two stations approving at once. The one that finds no
    // row throws, and its change to the customer is not committed.
    const int approved = ctx.db.execute(
        QStringLiteral("UPDATE solicitud_credito SET clt_estado = ?, clt_observaciones = ? WHERE cia_codigo = ? "
                       "AND clt_codigo = ? AND clt_estado = ?"),
        {QStringLiteral("A"), text, company, number.trimmed(), QStringLiteral("P")});
    if (approved != 1)
        throw notPending(applicationState(ctx, number));
    tx.commit();
    return QStringLiteral("Solicitud de crédito fue aprobada satisfactoriamente. Los datos del cliente han sido "
                          "actualizados!!!");
}

}  // namespace quorbit
