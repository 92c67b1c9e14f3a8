/*
 * Creates, where the engine can use them, the expression index and the expression statistics
 * behind the searches of ecf_estados. The functions that spell the expressions and names serve
 * both the check and the creation, so the two agree on what should exist.
 * EnsureEcfStateSearchIndexes first asks HasEcfStateSearchIndexes and opens a transaction only
 * when something is lacking. Index failures reach the caller, while failures of the statistics are
 * only logged.
 */
#include "schema/EcfStateSearchIndexes.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/SqlDialect.h"

namespace quorbit {

namespace {

// The name of the statistics object of the filter expression at that position.
QString statisticsName(int position)
{
    // Position 0 gives st_ecf_estados_filter_1. The name carries the position and not the
    // expression: after a reordering, an existing database would keep the old expression under a
    // name that counts as present.
    return QStringLiteral("st_ecf_estados_filter_%1").arg(position + 1);
}

// The names of the statistics objects the database has (PostgreSQL).
QStringList statisticsFound(Database& db, int count)
{
    QStringList marks;
    QVariantList params;
    // The count must be at least 1, since PostgreSQL rejects an empty IN ().
    for (int i = 0; i < count; ++i) {
        marks << QStringLiteral("?");
        params << statisticsName(i);
    }
    QStringList found;
    for (const Row& r : db.rows(
             QStringLiteral("SELECT stxname FROM pg_statistic_ext WHERE stxname IN (%1)").arg(marks.join(", ")), params))
        found << r.text("stxname");
    return found;
}

}  // namespace

QString EcfComprobanteKey(const SqlDialect& dialect)
{
    return QStringLiteral("UPPER(%1)").arg(dialect.trim(QStringLiteral("comprobante")));
}

QString EcfComprobanteIndexName() { return QStringLiteral("ix_ecf_estados_comprobante_key"); }

QStringList EcfStateFilterExpressions(const SqlDialect& d)
{
    QStringList expressions;
    for (const char* code : {"enviar_sn", "tdo_codigo", "ncf_codigo"})
        expressions << QStringLiteral("UPPER(%1)").arg(d.trim(QString::fromLatin1(code)));
    // Trimmed but not put in upper case, unlike the three codes above.
    expressions << d.trim(QStringLiteral("fac_estado"));
    for (const char* text : {"estatus_proceso", "mensaje", "clt_nombres"})
        expressions << d.upperForLike(QString::fromLatin1(text));
    return expressions;
}

bool HasEcfStateSearchIndexes(Database& db)
{
    const SqlDialect& d = db.dialect();
    switch (d.engine()) {
    case Engine::SQLite: return db.row(d.indexQuery(), {EcfComprobanteIndexName()}).has_value();
    case Engine::PostgreSQL: {
        const int expressions = int(EcfStateFilterExpressions(d).size());
        QVariantList params{EcfComprobanteIndexName()};
        QStringList marks;
        for (int i = 0; i < expressions; ++i) {
            marks << QStringLiteral("?");
            params << statisticsName(i);
        }
        // The index name is bound first because its placeholder comes first. With seven
        // expressions the sum must be 1 + 7 = 8. Where the statistics cannot be created it stays
        // at 1, so each call of EnsureEcfStateSearchIndexes tries them again.
        return db
                   .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() "
                                          "AND indexname = ?) + (SELECT COUNT(*) FROM pg_statistic_ext WHERE stxname "
                                          "IN (%1))")
                               .arg(marks.join(", ")),
                           params)
                   .toInt() == 1 + expressions;
    }
    case Engine::SqlServer: break;
    }
    return false;
}

bool EnsureEcfStateSearchIndexes(Database& db)
{
    const SqlDialect& d = db.dialect();
    if (d.engine() == Engine::SqlServer)
        return false;
    if (HasEcfStateSearchIndexes(db))
        return true;
    Transaction tx(db);
    // Asked again because the check above is also false when only statistics are lacking, and a
    // plain CREATE INDEX fails on an existing name.
    if (!db.row(d.indexQuery(), {EcfComprobanteIndexName()}))
        db.exec(QStringLiteral("CREATE INDEX %1 ON ecf_estados (cia_codigo, %2)")
                    .arg(EcfComprobanteIndexName(), EcfComprobanteKey(d)));
    if (d.engine() == Engine::PostgreSQL) {
        const QStringList expressions = EcfStateFilterExpressions(d);
        const QStringList found = statisticsFound(db, int(expressions.size()));
        if (found.size() < expressions.size()) {
            // A failed statement spoils PostgreSQL's transaction: the savepoint keeps
            // the index and the caller's work.
            Savepoint savepoint(db);
            try {
                for (int i = 0; i < expressions.size(); ++i) {
                    const QString name = statisticsName(i);
                    if (!found.contains(name))
                        db.exec(
                            QStringLiteral("CREATE STATISTICS %1 ON (%2) FROM ecf_estados").arg(name, expressions[i]));
                }
                // CREATE STATISTICS stores only the definition; the planner gains nothing until
                // ANALYZE collects the data. A failure here also undoes the statistics just
                // created.
                db.exec(QStringLiteral("ANALYZE ecf_estados"));
                savepoint.release();
            } catch (const DatabaseError& e) {
                savepoint.rollback();
                qWarning("statistics of the e-CF monitor's filters not created, its searches are planned without "
                         "them: %s",
                         qPrintable(e.text()));
            }
        }
    }
    tx.commit();
    // Also reached when the statistics failed: the result speaks for the index alone.
    return true;
}

}  // namespace quorbit
