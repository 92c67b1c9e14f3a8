/*
 * Covers a customer's life in the clientes table: rights, starting values, field checks, storing
 * and deleting. A new row comes from NewCustomerDefaults, the RNC and cédula exits check those
 * fields while the data set is being edited, and CheckCustomerBeforeStore then runs on the row
 * that StoreCustomer writes. That order matters, because the check sets clt_estado in the row and
 * StoreCustomer only writes it. The session's CustomerCodeSequence decides where a new code comes
 * from: a sequence, the cédula or the user. Storing and deleting each run in one transaction, and
 * refusals are thrown as exceptions.
 */
#include "receivables/CustomerRecord.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/TypedNumber.h"
#include "posting/ReceivablePosting.h"
#include "receivables/CustomerStoreRules.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"
#include "session/ModuleParameters.h"
#include "session/SettingsFileReader.h"
#include "session/TaxpayerRegistry.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorbit {

namespace {

const QString kCustomers = QStringLiteral("clientes");
const QString kCedulaField = QStringLiteral("editclt_cedula");
const QString kRncField = QStringLiteral("DBEdit39");

bool hasColumn(const TableDef& table, const QString& column)
{
    return FindColumn(table, column) != nullptr;
}

// The code of another customer of the company whose column holds `value`, its type
// not corporate. The column is one of two fixed names, never outside input.
QString otherCustomerWith(SessionContext ctx, const char* column, const QString& value, const QString& code)
{
    // Without this, an empty number would match other customers whose column is empty too.
    if (value.isEmpty())
        return {};
    // The LEFT JOIN with COALESCE counts a customer without a type row, or with a null indicator,
    // as not corporate. Corporate customers are left out, so a number they hold does not block its
    // use elsewhere.
    const QString sql = QStringLiteral(
                            // No order: the row is found through the number's index,
                            // never by walking the codes in their order.
                            "SELECT c.clt_codigo FROM clientes c LEFT JOIN tipos_clientes t "
                            "ON t.cia_codigo = c.cia_codigo AND t.tcl_codigo = c.tcl_codigo "
                            "WHERE c.cia_codigo = ? AND c.%1 = ? AND c.clt_codigo <> ? "
                            "AND COALESCE(t.tcl_ind_corporativo, 'N') <> 'S'")
                            .arg(QLatin1String(column));
    const std::optional<Row> found = ctx.db.row(sql, {ctx.session.CurrentCompany, value, code});
    return found ? found->text(QStringLiteral("clt_codigo")) : QString();
}

// Looks within the current company only, so two companies may use the same customer code.
bool sameCustomerCodeExists(SessionContext ctx, const QString& code)
{
    return ctx.db.row(QStringLiteral("SELECT clt_codigo FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {ctx.session.CurrentCompany, code})
        .has_value();
}

// Doubles as the list of tables whose names NextCustomerItem may put into its SQL; a name outside
// it throws. Case does not matter: "CLIENTES_TRABAJOS" gives tra_codigo.
QString itemColumnOf(const QString& table)
{
    if (table.compare(QStringLiteral("clientes_trabajos"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tra_codigo");
    if (table.compare(QStringLiteral("referencias_clientes"), Qt::CaseInsensitive) == 0
        || table.compare(QStringLiteral("referencia_comercial_cliente"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("rcl_codigo");
    throw UserError(QStringLiteral("La tabla %1 no lleva número de item.").arg(table));
}

}  // namespace

// DeleteCustomer empties these tables for the customer, so a table added here is cleared too and
// must have the columns cia_codigo and clt_codigo. The list is built once, on the first call.
const QStringList& CustomerCompanionTables()
{
    static const QStringList tables{QStringLiteral("referencias_clientes"), QStringLiteral("referencia_comercial_cliente"),
                                    QStringLiteral("fiadores_clientes"), QStringLiteral("clientes_conyuge"),
                                    QStringLiteral("clientes_trabajos")};
    return tables;
}

// A blank user, an unknown one and one whose usr_estado is not 'A' get the rights of a freshly
// constructed CustomerRights; the three flags are read only from an active user's row.
CustomerRights ReadCustomerRights(SessionContext ctx)
{
    CustomerRights rights;
    const QString user = ctx.session.CurrentUser.trimmed();
    if (user.isEmpty())
        return rights;
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT usr_crea_cliente, usr_modifica_cliente, usr_borra_cliente FROM usuarios "
                       "WHERE usr_codigo = ? AND usr_estado = 'A'"),
        {user});
    if (!row)
        return rights;
    rights.create = row->flag(QStringLiteral("usr_crea_cliente"));
    rights.modify = row->flag(QStringLiteral("usr_modifica_cliente"));
    rights.remove = row->flag(QStringLiteral("usr_borra_cliente"));
    return rights;
}

// If several classes are marked as default, the lowest code wins. With none marked the result is
// an empty string.
QString DefaultCustomerClass(SessionContext ctx)
{
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT ccl_codigo FROM clasificacion_cliente WHERE cia_codigo = ? AND ccl_ind_default = 'S' "
                       "ORDER BY ccl_codigo"),
        {ctx.session.CurrentCompany});
    return row ? row->text(QStringLiteral("ccl_codigo")) : QString();
}

// Acts only when paises has no rows at all; a table with other countries but no "DO" is left as it
// is. "DO" is the country code NewCustomerDefaults gives a new customer. The currency is taken
// from the current company.
void EnsureDefaultCountry(SessionContext ctx)
{
    Transaction tx(ctx.db);
    if (ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM paises")).toInt() == 0) {
        const QVariant currency = ctx.db.scalar(QStringLiteral("SELECT mon_codigo FROM companias WHERE cia_codigo = ?"),
                                                {ctx.session.CurrentCompany});
        ctx.db.insert(BaseTable(QStringLiteral("paises")), Row{{QStringLiteral("pai_codigo"), QStringLiteral("DO")},
                                                               {QStringLiteral("pai_descripcion"), QStringLiteral("República Dominicana")},
                                                               {QStringLiteral("pai_gentilicio"), QStringLiteral("Dominicano")},
                                                               {QStringLiteral("mon_codigo"), currency},
                                                               {QStringLiteral("pai_estado"), QStringLiteral("A")}});
    }
    tx.commit();
}

void RequireCustomerCodeMode(const Session& session)
{
    if (session.CustomerCodeSequence.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe definir el tipo de secuencia para los clientes."));
}

// Together with CedulaCustomerCodes this splits the setting three ways: "A" numbers automatically,
// "C" uses the cédula, and any other text means the user types the code. Case and surrounding
// spaces are ignored.
bool AutomaticCustomerCodes(const Session& session)
{
    return session.CustomerCodeSequence.trimmed().compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0;
}

bool CedulaCustomerCodes(const Session& session)
{
    return session.CustomerCodeSequence.trimmed().compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0;
}

// Only reads the sequence, giving 42 when the last number is 41. StoreCustomer obtains the real
// number itself, so the stored code can differ if another customer is stored in between. The other
// modes return an empty string.
QString CustomerCodePreview(SessionContext ctx)
{
    if (!AutomaticCustomerCodes(ctx.session))
        return {};
    const QVariant last = ctx.db.scalar(
        QStringLiteral("SELECT COALESCE(sec_ultimo, 0) FROM secuencias WHERE cia_codigo = ? AND sec_codigo = 'clt'"),
        {ctx.session.CurrentCompany});
    return QString::number(last.toLongLong() + 1);
}

// Starts from built-in values and lets the settings file override or add columns line by line as
// name=value. An empty path, or no file content to read, leaves the built-in values.
Row NewCustomerDefaults(SessionContext ctx, const QString& defaultClass, const QString& iniPath)
{
    Row row{{QStringLiteral("cia_codigo"), ctx.session.CurrentCompany},
            {QStringLiteral("pai_codigo"), QStringLiteral("DO")},
            {QStringLiteral("pro_codigo"), QString()},
            {QStringLiteral("sec_codigo"), QString()},
            {QStringLiteral("cgr_codigo"), QString()},
            {QStringLiteral("clt_rnc"), QString()},
            {QStringLiteral("clt_paga_itbis"), QStringLiteral("S")},
            {QStringLiteral("clt_precio_pormayor"), QStringLiteral("N")},
            {QStringLiteral("clt_estado"), QStringLiteral("A")},
            {QStringLiteral("clt_casa_propia_alquilada"), QStringLiteral("A")},
            {QStringLiteral("clt_aplica_descuento"), QStringLiteral("S")},
            {QStringLiteral("clt_aplica_oferta"), QStringLiteral("S")},
            {QStringLiteral("clt_indicador_datacredito"), QStringLiteral("S")},
            {QStringLiteral("clt_recibe_notificacion"), QStringLiteral("N")},
            {QStringLiteral("clt_fecha_ingreso"), ctx.db.serverDate()},
            {QStringLiteral("ccl_codigo"), defaultClass}};
    if (iniPath.isEmpty())
        return row;
    const std::optional<QByteArray> file = ReadSettingsFile(iniPath);
    if (!file)
        return row;
    const TableDef& customers = BaseTable(kCustomers);
    const QStringList lines = QString::fromUtf8(*file).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i);
        const int equals = line.indexOf(QLatin1Char('='));
        // Lines without an equals sign, such as section headings and empty lines, are passed over.
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        // The split is at the first equals sign, so "a=b=c" gives the value "b=c". The name is
        // trimmed, but spaces in the value are kept.
        QString value = line.mid(equals + 1);
        // Splitting on the line feed leaves the carriage return of Windows line ends on the value;
        // it must go or it would be stored with it.
        if (value.endsWith(QLatin1Char('\r')))
            value.chop(1);
        // A blank value is skipped, so the file cannot empty a built-in default.
        if (name.isEmpty() || value.trimmed().isEmpty())
            continue;
        // A misspelt column stops the whole read instead of being ignored, and the message counts
        // lines from 1.
        if (!hasColumn(customers, name))
            throw Refusal(QStringLiteral("El archivo default_cliente.ini nombra en su línea %1 la columna «%2», "
                                         "que no existe en la tabla de clientes.")
                              .arg(i + 1)
                              .arg(name));
        // Row keys are lower case, so "CLT_ESTADO=I" replaces the built-in "A" instead of adding a
        // second key.
        row.insert(name.toLower(), value);
    }
    return row;
}

// The dashes come off first because StoreCustomer keeps clt_rnc without them. code is the
// customer's own code, left out so that a record does not clash with itself.
QString CustomerWithRnc(SessionContext ctx, const QString& typed, const QString& code)
{
    return otherCustomerWith(ctx, "clt_rnc", IdentityWithoutDashes(typed), code);
}

// Same search on clt_cedula, which StoreCustomer also keeps without dashes.
QString CustomerWithCedula(SessionContext ctx, const QString& typed, const QString& code)
{
    return otherCustomerWith(ctx, "clt_cedula", IdentityWithoutDashes(typed), code);
}

// Returns true when the entry may stand and false when it is refused. The checks run from cheap to
// costly: length, then the registry, then other customers. A data set that is not being edited, or
// a blank RNC, passes without a check.
bool CustomerRncExit(SessionContext ctx, Database* registry, DataSet& customer, bool locked)
{
    if (!customer.isEditing())
        return true;
    const QString typed = customer.current().text(QStringLiteral("clt_rnc"));
    if (typed.trimmed().isEmpty())
        return true;
    const QString rnc = IdentityWithoutDashes(typed);
    // The length counts after the dashes are removed: "1-23-45678-9" becomes "123456789", 9
    // characters, and passes this test.
    if (rnc.size() != 9 && rnc.size() != 11) {
        ctx.prompt.warning(QStringLiteral("STOP!!! Este RNC no es válido"));
        return false;
    }
    // registry may be null; the lookup and its question are then skipped and the duplicate check
    // still runs.
    if (registry) {
        if (const std::optional<QString> name = RegisteredTaxpayerName(registry, rnc)) {
            // A locked customer's name and cédula change only through a change request.
            if (customer.state() == DataSetState::Insert || !locked) {
                customer.setField(QStringLiteral("clt_nombres"), *name);
                // The cédula takes the number as typed, dashes included; StoreCustomer removes
                // them when the row is stored.
                customer.setField(QStringLiteral("clt_cedula"), typed);
            }
        } else if (!ctx.prompt.confirm(QStringLiteral("RNC no encontrado en DGII. Desea continuar de todos modos?"))) {
            return false;
        }
    }
    const QString other = CustomerWithRnc(ctx, typed, customer.current().text(QStringLiteral("clt_codigo")));
    if (!other.isEmpty()) {
        ctx.prompt.warning(QStringLiteral("Este RNC esta asignado al cliente No.: ") + other);
        // The duplicate is cleared from the field, so the user has to type another number or leave
        // it blank.
        customer.setField(QStringLiteral("clt_rnc"), QString());
        return false;
    }
    return true;
}

// A cédula held by another customer is refused and cleared, while one held by a customer's spouse
// only raises a question. Answering no returns false but leaves the typed number in place.
bool CustomerCedulaExit(SessionContext ctx, DataSet& customer)
{
    if (!customer.isEditing())
        return true;
    const QString typed = customer.current().text(QStringLiteral("clt_cedula"));
    if (typed.trimmed().isEmpty())
        return true;
    const QString code = customer.current().text(QStringLiteral("clt_codigo"));
    const QString other = CustomerWithCedula(ctx, typed, code);
    if (!other.isEmpty()) {
        ctx.prompt.warning(QStringLiteral("Esta CEDULA esta asignado al cliente No.: ") + other);
        customer.setField(QStringLiteral("clt_cedula"), QString());
        return false;
    }
    // Spouses' cédulas are kept as typed: compared without their dashes.
    const QString spouse = ctx.db
                               .scalar(QStringLiteral("SELECT MIN(clt_codigo) FROM clientes_conyuge WHERE cia_codigo = ? "
                                                      "AND REPLACE(clc_cedula, '-', '') = ? AND clt_codigo <> ?"),
                                       {ctx.session.CurrentCompany, IdentityWithoutDashes(typed), code})
                               .toString();
    if (!spouse.isEmpty()
        && !ctx.prompt.confirm(QStringLiteral("Esta cedula esta asignada al esposo(a) del cliente No.: ") + spouse
                               + QStringLiteral(". Desea continuar de todos modos ?")))
        return false;
    return true;
}

// Throws at the first rule broken, so the order of the checks decides which message the user sees.
// It also changes the row by setting clt_estado.
void CheckCustomerBeforeStore(SessionContext ctx, Row& row, bool inserting)
{
    // The general list of required fields is consulted only for customers without an RNC; the four
    // codes further down are required either way.
    if (row.text(QStringLiteral("clt_rnc")).isEmpty()) {
        // Every column of the table, those never typed as empty.
        Row full;
        for (const ColumnDef& c : BaseTable(kCustomers).columns)
            full.insert(c.name.toLower(), row.value(c.name.toLower()));
        const QString missing = ListMissingRequiredFields(ctx, QStringLiteral("cliente"), full);
        if (!missing.trimmed().isEmpty())
            throw Refusal(QStringLiteral("STOP!!! ") + missing);
    }
    struct Required {
        const char* column;
        const char* message;
        const char* focus;
    };
    static const Required required[] = {
        {"tcl_codigo", "Debe especificar un tipo de cliente.", "DBEdit16"},
        {"cob_codigo", "Debe especificar un cobrador.", "DBEdit18"},
        {"ven_codigo", "Debe especificar un vendedor.", "DBEdit17"},
        {"stc_codigo", "Debe especificar un Status.", "DBEdit35"},
    };
    for (const Required& r : required)
        if (row.text(QLatin1String(r.column)).isEmpty())
            throw Refusal(QString::fromUtf8(r.message)).withFocus(QLatin1String(r.focus));
    // The sales propose the customer's discount into each line: one below 0 would
    // raise the price. A text that is no number is the box's own reader's to refuse.
    const std::optional<QString> discount =
        PlainTypedNumber(row.value(QStringLiteral("clt_descuento")).toString().trimmed());
    // A discount of -5 is refused, while 0 and a blank one pass.
    if (discount && discount->toDouble() < 0)
        throw Refusal(QString::fromUtf8("Porcentaje de descuento no válido.")).withFocus(QStringLiteral("DBEdit36"));
    // The state follows from the status and replaces whatever the row held, so this must come
    // after the check that stc_codigo is filled.
    row.insert(QStringLiteral("clt_estado"), CustomerStateForStatus(ctx, row.text(QStringLiteral("stc_codigo"))));
    // The remaining rules concern the code, which is given once at creation; StoreCustomer does
    // not write it on an edit.
    if (!inserting)
        return;
    if (CedulaCustomerCodes(ctx.session)) {
        if (row.text(QStringLiteral("clt_cedula")).isEmpty())
            throw Refusal(QStringLiteral("Debe especificar una cédula.")).withFocus(kCedulaField);
    } else if (!AutomaticCustomerCodes(ctx.session)) {
        // A blank setting is neither "A" nor "C" and so lands in this branch, where it is refused
        // before the code itself is looked at.
        RequireCustomerCodeMode(ctx.session);
        if (row.text(QStringLiteral("clt_codigo")).isEmpty())
            throw Refusal(QStringLiteral("Debe especificar el código del cliente.")).withFocus(QStringLiteral("DBEdit1"));
    }
}

// Number, row and log entry belong to one transaction, committed at the very end, so a refusal on
// the way leaves without the commit. The row is updated in place, and after an insert it holds the
// new code and id_cliente.
void StoreCustomer(SessionContext ctx, Row& row, bool inserting, const QStringList& changed, const QString& auditBefore)
{
    Transaction tx(ctx.db);
    const TableDef& customers = BaseTable(kCustomers);
    if (inserting) {
        // The cédula is taken as the code before its dashes are removed further down, so moving
        // that step up would change the codes of new customers.
        QString code;
        if (AutomaticCustomerCodes(ctx.session))
            code = QString::number(NextSequenceValue(ctx, QStringLiteral("clt"), false));
        else if (CedulaCustomerCodes(ctx.session))
            code = row.text(QStringLiteral("clt_cedula"));
        else
            code = row.text(QStringLiteral("clt_codigo"));
        // Checked in all three modes, since a sequence number can also meet a code that already
        // exists.
        if (sameCustomerCodeExists(ctx, code))
            throw Refusal(QStringLiteral("STOP!!! Ya existe un cliente con el código %1.").arg(code))
                .withFocus(QStringLiteral("DBEdit1"));
        row.insert(QStringLiteral("cia_codigo"), ctx.session.CurrentCompany);
        row.insert(QStringLiteral("clt_codigo"), code);
        row.insert(QStringLiteral("id_cliente"), NextIdValue(ctx, QStringLiteral("clienteid")));
    }
    const QString rnc = row.text(QStringLiteral("clt_rnc"));
    // A customer with an RNC and no cédula gets the RNC in both columns. Copying before the dashes
    // are removed leaves the two equal.
    if (!rnc.isEmpty() && row.text(QStringLiteral("clt_cedula")).isEmpty())
        row.insert(QStringLiteral("clt_cedula"), rnc);
    row.insert(QStringLiteral("clt_observaciones"), row.text(QStringLiteral("clt_observaciones")).toUpper());
    row.insert(QStringLiteral("clt_cedula"), IdentityWithoutDashes(row.text(QStringLiteral("clt_cedula"))));
    row.insert(QStringLiteral("clt_rnc"), IdentityWithoutDashes(row.text(QStringLiteral("clt_rnc"))));

    // The columns the store itself sets are written with those the user changed.
    static const QStringList normalised{QStringLiteral("clt_estado"), QStringLiteral("clt_cedula"),
                                        QStringLiteral("clt_rnc"), QStringLiteral("clt_observaciones")};
    Row values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // The row may carry keys that are no columns of clientes; they are dropped here so that
        // they do not reach the statement.
        if (!hasColumn(customers, it.key()))
            continue;
        // An edit writes just the changed columns and the four above, leaving the rest as they are
        // in the table. The names in changed are compared case-sensitively with the row's keys, so
        // both need the same spelling.
        if (!inserting && !changed.contains(it.key()) && !normalised.contains(it.key()))
            continue;
        values.insert(it.key(), it.value());
    }
    const QString code = row.text(QStringLiteral("clt_codigo"));
    if (inserting) {
        ctx.db.insert(customers, values);
    } else {
        // The identifying columns are removed even when listed in changed, so an edit cannot move
        // a record to another company, code or id.
        values.remove(QStringLiteral("cia_codigo"));
        values.remove(QStringLiteral("clt_codigo"));
        values.remove(QStringLiteral("id_cliente"));
        const Row key{{QStringLiteral("cia_codigo"), ctx.session.CurrentCompany}, {QStringLiteral("clt_codigo"), code}};
        // No row updated means that the customer is not there under this company and code; the
        // throw comes before anything is logged.
        if (ctx.db.update(customers, key, values) == 0)
            throw Refusal(QStringLiteral("El codigo del cliente no pudo ser encontrado."));
    }
    // The texts are set before LogProcess is called. CustomerAsText reads the row back after the
    // write, so AuditAfter shows what the table now holds, not what was meant to be written.
    ctx.session.AuditBefore = auditBefore;
    ctx.session.AuditAfter = CustomerAsText(ctx, code);
    LogProcess(ctx, inserting ? QStringLiteral("creando") : QStringLiteral("editando"), QStringLiteral("cliente"), code,
               QStringLiteral("USUARIO: ") + ctx.session.CurrentUser, false);
    tx.commit();
}

// An empty code belongs to a customer not yet stored, who cannot have transactions, so the lookup
// is skipped.
bool CustomerIdentityLocked(SessionContext ctx, const QString& code)
{
    return !code.isEmpty() && CustomerHasTransactions(ctx, code);
}

void DeleteCustomer(SessionContext ctx, const QString& code)
{
    Transaction tx(ctx.db);
    const QString company = ctx.session.CurrentCompany;
    // One query looks for a receivable transaction or an invoice; the parameters repeat because
    // each EXISTS has its own company and code. It runs in the same transaction as the deletes.
    const bool used = ctx.db
                          .scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM transacciones_cxc WHERE cia_codigo = ? "
                                                 "AND clt_codigo = ?) OR EXISTS (SELECT 1 FROM facturas WHERE cia_codigo = ? "
                                                 "AND clt_codigo = ?) THEN 1 ELSE 0 END"),
                                  {company, code, company, code})
                          .toInt() == 1;
    if (used)
        throw Refusal(QStringLiteral("Este cliente no puede ser borrado."));
    // The companion rows go before the customer they belong to. The table name is put into the
    // text, which works because the list is fixed in this code.
    for (const QString& table : CustomerCompanionTables())
        ctx.db.execute(QStringLiteral("DELETE FROM %1 WHERE cia_codigo = ? AND clt_codigo = ?").arg(table), {company, code});
    ctx.db.execute(QStringLiteral("DELETE FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"), {company, code});
    tx.commit();
}

int NextCustomerItem(SessionContext ctx, const QString& table, const QString& code)
{
    // itemColumnOf accepts only the three fixed table names.
    const QString item = itemColumnOf(table);
    // Numbers run per company and customer: items 1, 2 and 5 give 6, and a customer without items
    // gets 1, as COALESCE turns the null maximum into 0. Nothing is reserved, so two calls without
    // an insert in between return the same number.
    return ctx.db
               .scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2 WHERE cia_codigo = ? AND clt_codigo = ?")
                           .arg(item, table.toLower()),
                       {ctx.session.CurrentCompany, code})
               .toInt();
}

QString CustomerAsText(SessionContext ctx, const QString& code)
{
    // Uses a raw query because RecordAsText takes a QSqlRecord, which keeps the columns in table
    // order. An unknown code gives an empty text.
    QSqlQuery query = ctx.db.exec(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                                  {ctx.session.CurrentCompany, code});
    if (!query.next())
        return {};
    return RecordAsText(query.record());
}

}  // namespace quorbit
