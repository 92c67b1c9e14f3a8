/*
 * Turns customer data into the form that stored rows carry: identity numbers lose their dashes, a
 * status code becomes a state letter, and a customer's columns are copied onto a row of another
 * table. The copy walks one fixed column list and converts each value by the type the target
 * table's definition gives that column. Both queries read under the session's current company and
 * refuse, naming a field to focus, when no row is found. Nothing here writes to the database.
 */
#include "receivables/CustomerStoreRules.h"

#include "platform/Errors.h"
#include "platform/Money.h"
#include "platform/TableDef.h"

#include <QDate>

namespace quorbit {

QString IdentityWithoutDashes(const QString& typed)
{
    // Only the ends are trimmed, so a blank between digits stays: " 101-00001-2 " becomes
    // "101000012".
    QString text = typed.trimmed();
    text.remove(QLatin1Char('-'));
    return text;
}

QString CustomerStateForStatus(SessionContext ctx, const QString& statusCode)
{
    const std::optional<Row> status =
        ctx.db.row(QStringLiteral("SELECT stc_condicion FROM status_clientes WHERE cia_codigo = ? AND stc_codigo = ?"),
                   {ctx.session.CurrentCompany, statusCode.trimmed()});
    if (!status)
        throw Refusal(QStringLiteral("Status de Cliente no encontrado. favor verifique."))
            .withFocus(QStringLiteral("DBEdit35"));
    return status->text(QStringLiteral("stc_condicion"));
}

const QStringList& CustomerCopyColumns()
{
    static const QStringList columns = [] {
        QStringList names{
            "CLT_NOMBRES", "CLT_APELLIDOS", "CLT_APODO", "CLT_CEDULA", "CLT_DIRECCION", "CLT_DESCRIPCION",
            "CLT_TELEFONO", "CLT_CELULAR", "CLT_CONTACTO", "CLT_ESTADO_CIVIL", "CLT_SEXO", "LOC_CODIGO",
            "PRO_CODIGO", "SEC_CODIGO", "TCL_CODIGO", "VEN_CODIGO", "COB_CODIGO", "VER_CODIGO",
            "CLT_FECHA_NACIMIENTO", "CLT_PAGA_ITBIS", "CLT_LIMITE_CREDITO", "CLT_BALANCE", "CPA_CODIGO",
            "CLT_DESCUENTO", "CLT_DIAS_DESCUENTO", "CLT_CS_CHEQUE_DEVUELTO", "CLT_RNC", "CLT_RAZON_SOCIAL",
            "CLT_PROPIETARIO", "STC_CODIGO", "CLT_FAX", "CLT_DIAS_FACTURAR", "CLT_CANTIDAD_FACTURAS",
            "NCF_CODIGO", "CGR_CODIGO", "CLT_COMISION", "CLT_AGRUPADO_POR", "CLT_REFERENCIA", "REF_CODIGO",
            "REF_MONTO_PAGAR", "CLT_TIPO", "CLT_EMAIL", "PERFIL", "CLT_ENVIAR_A", "CAT_CODIGO",
            "CLT_CASA_PROPIA_ALQUILADA", "PAL_CODIGO", "CLT_OBSERVACIONES"};
        // Lowered once, on the first call. The case matters because CopyCustomerColumns compares
        // these names with `keep` case-sensitively.
        for (QString& name : names)
            name = name.toLower();
        return names;
    }();
    return columns;
}

QVariant CustomerCopyValue(const ColumnDef& column, const QVariant& value)
{
    switch (column.type) {
    case ColumnType::Money: {
        // Null and blank both give empty text here, which becomes a zero amount without reaching
        // Money::parse.
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? Money().toVariant() : Money::parse(text).toVariant();
    }
    case ColumnType::Integer: return value.isNull() ? 0 : value.toInt();
    case ColumnType::Decimal: {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? 0.0 : value.toDouble();
    }
    case ColumnType::Date: {
        const QDate date = value.toDate();
        // A missing or unreadable date becomes a null that still has the QDate type, so the column
        // keeps its type.
        return date.isValid() ? QVariant(date) : QVariant(QMetaType(QMetaType::QDate));
    }
    default: return value.isNull() ? QString() : value.toString();
    }
}

void CopyCustomerColumns(SessionContext ctx, const TableDef& table, const QString& customerCode, Row& target,
                         const QStringList& keep)
{
    const auto customer = ctx.db.row(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                                     {ctx.session.CurrentCompany, customerCode.trimmed()});
    if (!customer)
        throw Refusal(QStringLiteral("Cliente NO encontrado o no existe. Por favor, verifique el codigo y trate nuevamente."))
            .withFocus(QStringLiteral("DBEdit19"));
    for (const QString& column : CustomerCopyColumns()) {
        // A kept column is left untouched in `target`; names in `keep` must be lower case to
        // match.
        if (keep.contains(column))
            continue;
        const ColumnDef* def = FindColumn(table, column);
        // Precondition: `table` defines every copied column that is not in `keep`, since the next
        // line dereferences the definition.
        Q_ASSERT(def);
        target.insert(column, CustomerCopyValue(*def, customer->value(column)));
    }
}

}  // namespace quorbit
