/*
 * Moves a database to partial indexes over pending rows, driven by the one list in
 * PendingStateIndexes. EnsurePendingStateIndexes compares each entry with the base schema's
 * definitions and the database's catalogue, gathers the DROP and CREATE statements still needed,
 * and then runs them together in one transaction.
 */
#include "schema/PendingStateIndexes.h"

#include "platform/Database.h"
#include "schema/BaseSchema.h"

namespace quorbit {

namespace {

bool Exists(Database& db, const QString& name)
{
    // PostgreSQL stores unquoted names in lower case, so the lookup asks in lower case.
    return db.row(db.dialect().indexQuery(), {name.toLower()}).has_value();
}

// The base schema declares an index of this name on the table.
bool Declared(const QString& table, const QString& name)
{
    // BaseTable throws on an unknown name, so every entry's table must belong to the base schema.
    const TableDef& base = BaseTable(table);
    for (size_t i = 0; i < base.indexes.size(); ++i)
        if (IndexName(base, i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

const std::vector<PendingStateIndex>& PendingStateIndexes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Values follow the field order of PendingStateIndex: name, table, columns,
    // where, replaces.
    static const std::vector<PendingStateIndex> indexes{
        {QStringLiteral("ix_transacciones_cxc_pending"),
         QStringLiteral("transacciones_cxc"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("cxc_estado")},
         QStringLiteral("cxc_estado = 'P'"),
         QStringLiteral("ix_transacciones_cxc_3")},
        {QStringLiteral("ix_cobrador_recibo_pending"),
         QStringLiteral("cobrador_recibo"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("cre_estado")},
         QStringLiteral("cre_estado = 'P'"),
         QStringLiteral("ix_cobrador_recibo_1")},
        // What an invoice's instalments owe now reads the pending credit returns on it.
        {QStringLiteral("ix_devoluciones_ventas_pending"),
         QStringLiteral("devoluciones_ventas"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("tdo_codigo_referencia"),
          QStringLiteral("fac_codigo_referencia")},
         QStringLiteral("dev_estado = 'P'"),
         QStringLiteral("ix_devoluciones_ventas_2")},
        // What an advance holds now keeps the sales that take it not yet posted.
        {QStringLiteral("ix_facturas_pending"),
         QStringLiteral("facturas"),
         {QStringLiteral("cia_codigo"), QStringLiteral("tdo_codigo"), QStringLiteral("fac_codigo")},
         QStringLiteral("fac_estado = 'P'"),
         QStringLiteral("ix_facturas_6")},
    };
    return indexes;
}

QString CreatePendingStateIndexStatement(const PendingStateIndex& index)
{
    // The last entry gives CREATE INDEX ix_facturas_pending ON facturas (cia_codigo, tdo_codigo,
    // fac_codigo) WHERE fac_estado = 'P'.
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3) WHERE %4")
        .arg(index.name, index.table, index.columns.join(QStringLiteral(", ")), index.where);
}

bool EnsurePendingStateIndexes(Database& db)
{
    QStringList statements;
    for (const PendingStateIndex& index : PendingStateIndexes()) {
        // A name the base schema declares may now belong to another index, which must not be
        // dropped. SQL Server's DROP INDEX also needs the table.
        if (!Declared(index.table, index.replaces) && Exists(db, index.replaces))
            statements << (db.dialect().engine() == Engine::SqlServer
                               ? QStringLiteral("DROP INDEX %1 ON %2").arg(index.replaces, index.table)
                               : QStringLiteral("DROP INDEX %1").arg(index.replaces));
        // Independent of the drop: the new index is made even where the old one never existed.
        if (!Exists(db, index.name))
            statements << CreatePendingStateIndexStatement(index);
    }
    if (statements.isEmpty())
        return false;
    // One commit for the whole list: a statement that throws leaves before it, so an old index is
    // not given up without its replacement.
    Transaction tx(db);
    for (const QString& sql : statements)
        db.exec(sql);
    tx.commit();
    return true;
}

}  // namespace quorbit
