#include "ecf/EcfMonitor.h"

#include "ecf/HttpRequests.h"
#include "ecf/TaxAuthorityClient.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/SqlDialect.h"
#include "schema/EcfStateSearchIndexes.h"
#include "session/AuditLog.h"
#include "session/DataModule.h"
#include "session/LikePattern.h"

#include <QUrl>

#include <limits>

namespace quorbit {

namespace {

const QString kNotAllowed = QStringLiteral("STOP!!! Estatus actual no permitido para esa operacion.");

QString lowerTrimmed(const QString& text) { return text.trimmed().toLower(); }

// A typed whole number; anything else is refused with the text the issue uses.
qint64 wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(trimmed));
    return number;
}

// The columns of a listed record: the grid's, and those the monitor's actions read
// (the state check's trackid, the stamp's url_imagen_qr, mensaje, the flip's
// fac_estado). Every record listed is read column by column, so no more are taken.
constexpr const char* kListedColumns =
    "cia_codigo, loc_codigo, tdo_codigo, fac_codigo, comprobante, ncf_codigo, enviar_sn, estatus_proceso, "
    "fac_estado, mensaje, clt_nombres, rnc_comprador, monto_total, fecha_firma, codigo_seguridad, archivo_xml, "
    "veces_enviada, trackid, url_imagen_qr";

// Conditions of the state items: a LIKE pattern on a column (upper case) and, for the
// flags, the value of enviar_sn.
struct StateCondition {
    const char* likeColumn = nullptr;
    const char* pattern = nullptr;
    const char* sentFlag = nullptr;
    bool acceptedCode = false;
};

StateCondition stateCondition(EcfStateFilter state)
{
    switch (state) {
    case EcfStateFilter::Sent: return {nullptr, nullptr, "S", false};
    case EcfStateFilter::Rejected: return {"estatus_proceso", "RECHAZADO", nullptr, false};
    case EcfStateFilter::Accepted: return {"estatus_proceso", "ACEPTADO", nullptr, true};
    case EcfStateFilter::InProcess: return {"estatus_proceso", "PROCESO", nullptr, false};
    case EcfStateFilter::AcceptedConditional: return {"estatus_proceso", "CONDICIONAL", nullptr, false};
    case EcfStateFilter::Pending: return {nullptr, nullptr, "N", false};
    case EcfStateFilter::All: return {};
    case EcfStateFilter::SequenceUsed: return {"mensaje", ":1209", nullptr, false};
    case EcfStateFilter::InvalidExpiry: return {"mensaje", ":145", nullptr, false};
    }
    return {};
}

// The codes of a company's e-CF locations under one RNC (parameters: company, RNC).
QString ecfLocationsCondition(const SqlDialect& d, const QString& alias)
{
    return QStringLiteral("SELECT %1.loc_codigo FROM localidades %1 WHERE %1.cia_codigo = ? AND UPPER(%2) IN "
                          "('NOFISCAL', 'FISCAL') AND %1.loc_rnc = ? AND UPPER(%3) = 'S'")
        .arg(alias, d.trim(alias + QStringLiteral(".loc_tipo_impresion")), d.trim(alias + QStringLiteral(".par_loc_ecf")));
}

QString windowForType(SessionContext ctx, const QString& type, EcfHandOverAction action, bool automatic)
{
    const QString kind = ctx.db
                             .scalar(QStringLiteral("SELECT tdo_tipo FROM tipos_documentos WHERE cia_codigo = ? AND "
                                                    "tdo_codigo = ?"),
                                     {ctx.session.CurrentCompany, type})
                             .toString()
                             .trimmed()
                             .toUpper();
    const bool resend = action == EcfHandOverAction::Resend;
    if (kind == QLatin1String("DV"))
        return resend && automatic ? QString() : QStringLiteral("TFProDevoluciones");
    if (kind == QLatin1String("NC"))
        return resend && automatic ? QString() : QStringLiteral("Tfnotasdecreditos");
    if (kind == QLatin1String("FT") || resend)
        return QStringLiteral("TFProFacturasBatch");
    return {};
}

}  // namespace

QStringList EcfStateFilterCaptions()
{
    return {QStringLiteral("Enviados"),    QStringLiteral("Rechazados"),
            QStringLiteral("Aceptados"),   QStringLiteral("En Procesos"),
            QStringLiteral("Aceptados Condicional"), QStringLiteral("Pendientes"),
            QStringLiteral("Todos"),       QStringLiteral("Secuencia utilizada"),
            QStringLiteral("Fecha vence inválida")};
}

namespace {

// The list query, whole or (`paged`) to be read a page at a time.
SqlStatement listQuery(const SqlDialect& d, const EcfMonitorFilter& f, EcfMonitorAccess access, bool paged)
{
    SqlStatement st;
    st.sql = QStringLiteral("SELECT ") + QLatin1String(kListedColumns) + QStringLiteral(" FROM ecf_estados");
    // Away from the date index on SQLite. A typed e-NCF, one record, is left to the
    // other indexes (that of the e-NCF as compared finds it by its entry). Any other
    // search reads the whole list straight through the table; a page of it walks the
    // e-NCF index instead, in the list's order, and stops at the page's last record:
    // over a wide range most records match, so a page costs a few hundred records
    // rather than the table (a rare match walks further, up to the whole index).
    const bool byEncf = !f.encf.trimmed().isEmpty() && !f.bySubstitute;
    const bool awayFromDates = access == EcfMonitorAccess::WholeTable && d.engine() == Engine::SQLite;
    const bool alongEncf = awayFromDates && !byEncf && paged;
    if (awayFromDates && !byEncf && !paged)
        st.sql += QStringLiteral(" NOT INDEXED");
    // A unary + keeps SQLite from taking an index for the date; along the e-NCF index,
    // also for the company (the first column of the other indexes).
    const QString date = awayFromDates && (byEncf || alongEncf) ? QStringLiteral("+fac_fecha") : QStringLiteral("fac_fecha");
    st.sql += alongEncf ? QStringLiteral(" WHERE +cia_codigo = ?") : QStringLiteral(" WHERE cia_codigo = ?");
    st.params << f.company;
    auto add = [&st](const QString& condition, const QVariant& value) {
        st.sql += QStringLiteral(" AND ") + condition;
        st.params << value;
    };
    // Codes and flags are compared in upper case: rows hold 's' as well as 'S'. These
    // expressions, and those of the texts searched for a part, are the ones PostgreSQL
    // keeps statistics of (EcfStateFilterExpressions) to weigh each condition.
    auto addUpperEquals = [&](const char* column, const QString& text) {
        add(QStringLiteral("UPPER(%1) = ?").arg(d.trim(QString::fromLatin1(column))), text.trimmed().toUpper());
    };
    auto addContains = [&](const QString& expr, const QString& text) {
        add(d.upperForLike(expr) + LikeParameter(), LikeContains(text.toUpper()));
    };

    if (!f.location.trimmed().isEmpty())
        add(QStringLiteral("loc_codigo = ?"), f.location.trimmed());
    st.sql += QStringLiteral(" AND loc_codigo IN (") + ecfLocationsCondition(d, QStringLiteral("l")) +
              QStringLiteral(")");
    st.params << f.company << f.locationRnc;
    if (f.from.isValid())
        add(date + QStringLiteral(" >= ?"), f.from);
    // The whole last day, whatever time of day a row's date carries.
    if (f.to.isValid())
        add(date + QStringLiteral(" < ?"), f.to.addDays(1));
    if (!f.documentType.trimmed().isEmpty())
        addUpperEquals("tdo_codigo", f.documentType);
    if (!f.documentNumber.trimmed().isEmpty())
        add(QStringLiteral("fac_codigo = ?"), wholeNumber(f.documentNumber));
    if (!f.receiptType.trimmed().isEmpty())
        addUpperEquals("ncf_codigo", f.receiptType);
    if (!f.encf.trimmed().isEmpty()) {
        if (f.bySubstitute) {
            // The number typed is looked for in the concept of the document's invoice.
            st.sql += QStringLiteral(" AND fac_codigo IN (SELECT fac.fac_codigo FROM facturas fac WHERE "
                                     "fac.cia_codigo = ecf_estados.cia_codigo AND fac.loc_codigo = "
                                     "ecf_estados.loc_codigo AND fac.tdo_codigo = ecf_estados.tdo_codigo AND ") +
                      d.upperForLike(QStringLiteral("fac.fac_concepto")) + LikeParameter() + QStringLiteral(")");
            st.params << LikeContains(f.encf.trimmed().toUpper());
        } else {
            // Blanks around and case aside, as typed: the expression of the e-NCF's
            // index, so the record is found by its entry.
            add(EcfComprobanteKey(d) + QStringLiteral(" = ?"), f.encf.trimmed().toUpper());
        }
    }
    const StateCondition state = stateCondition(f.state);
    if (state.sentFlag)
        addUpperEquals("enviar_sn", QString::fromLatin1(state.sentFlag));
    if (state.likeColumn)
        addContains(QString::fromLatin1(state.likeColumn), QString::fromLatin1(state.pattern));
    if (state.acceptedCode)
        add(d.trim(QStringLiteral("fac_estado")) + QStringLiteral(" = ?"), QStringLiteral("1"));
    if (!f.customerName.trimmed().isEmpty())
        addContains(QStringLiteral("clt_nombres"), f.customerName.trimmed());
    st.sql += QStringLiteral(" ORDER BY comprobante, id");
    return st;
}

}  // namespace

SqlStatement EcfMonitorQuery(const SqlDialect& d, const EcfMonitorFilter& f, EcfMonitorAccess access)
{
    return listQuery(d, f, access, false);
}

SqlStatement EcfMonitorPageQuery(const SqlDialect& d, const EcfMonitorFilter& f, EcfMonitorAccess access, int offset,
                                 int rows)
{
    SqlStatement st = listQuery(d, f, access, true);
    static const QString select = QStringLiteral("SELECT ");
    st.sql = d.selectPage(st.sql.mid(select.size()));
    st.params << d.pageParameters(offset, rows);
    return st;
}

EcfMonitorAccess EcfMonitorAccessFor(Database& db, const EcfMonitorFilter& f, int pageRows)
{
    // Other engines weigh a range by their statistics; a number is found by its key.
    if (db.dialect().engine() != Engine::SQLite || !f.documentNumber.trimmed().isEmpty())
        return EcfMonitorAccess::Planner;
    // Without dates the (company, date) index is not taken.
    if (!f.from.isValid() && !f.to.isValid())
        return EcfMonitorAccess::Planner;
    // The first and last dates, each read from the end of the (company, date) index;
    // for a page, the span of the ids too (each from an end of the table), as the
    // number of records.
    const std::optional<Row> span = db.row(
        QStringLiteral("SELECT (SELECT MIN(fac_fecha) FROM ecf_estados WHERE cia_codigo = ?) AS first_date, "
                       "(SELECT MAX(fac_fecha) FROM ecf_estados WHERE cia_codigo = ?) AS last_date") +
            (pageRows > 0 ? QStringLiteral(", (SELECT MAX(id) FROM ecf_estados) AS last_id, "
                                           "(SELECT MIN(id) FROM ecf_estados) AS first_id")
                          : QString()),
        {f.company, f.company});
    const QDate first = span ? span->date("first_date") : QDate();
    const QDate last = span ? span->date("last_date") : QDate();
    if (!first.isValid() || !last.isValid())
        return EcfMonitorAccess::Planner;
    // Whole days: the range takes in its last day, the span its first and last.
    const qint64 spanDays = first.daysTo(last) + 1;
    const QDate from = f.from.isValid() ? qMax(f.from, first) : first;
    const QDate to = f.to.isValid() ? qMin(f.to, last) : last;
    const qint64 rangeDays = qMax<qint64>(0, from.daysTo(to) + 1);
    if (pageRows > 0) {
        if (rangeDays == 0)
            return EcfMonitorAccess::Planner;
        const double records = double(span->integer("last_id") - span->integer("first_id") + 1);
        const double inRange = records * double(rangeDays) / double(spanDays);
        const double walked = double(pageRows) * double(spanDays) / double(rangeDays);
        return inRange * 4 > walked ? EcfMonitorAccess::WholeTable : EcfMonitorAccess::Planner;
    }
    // Records are taken to spread evenly over the span. Beyond a tenth the whole table
    // costs less when the table's order does not follow the dates, and two to three
    // times the index walk at worst when it does.
    return rangeDays * 10 > spanDays ? EcfMonitorAccess::WholeTable : EcfMonitorAccess::Planner;
}

QList<Row> ListEcfStates(Database& db, const EcfMonitorFilter& filter)
{
    const SqlStatement st = EcfMonitorQuery(db.dialect(), filter, EcfMonitorAccessFor(db, filter));
    if (db.dialect().engine() != Engine::PostgreSQL)
        return db.rows(st.sql, st.params);
    // The statement stays prepared, and after a few runs PostgreSQL may keep one plan
    // for any dates, made without them: the date index, even for a year (ten times a
    // read of the table). Each run is planned for its own dates instead.
    Transaction t(db);
    db.exec(QStringLiteral("SET LOCAL plan_cache_mode = force_custom_plan"));
    QList<Row> rows = db.rows(st.sql, st.params);
    t.commit();
    return rows;
}

QList<Row> EcfMonitorLocations(SessionContext ctx, const QString& rnc)
{
    const SqlDialect& d = ctx.db.dialect();
    QList<Row> rows = ctx.db.rows(QStringLiteral("SELECT * FROM localidades WHERE loc_codigo IN (") +
                                      ecfLocationsCondition(d, QStringLiteral("l")) +
                                      QStringLiteral(") AND cia_codigo = ? ORDER BY loc_codigo"),
                                  {ctx.session.CurrentCompany, rnc, ctx.session.CurrentCompany});
    for (Row& r : rows)
        r.insert(QStringLiteral("codigo_descripcion"), QStringLiteral("[") + r.text("loc_codigo").trimmed() +
                                                            QStringLiteral("] ") + r.text("loc_descripcion").trimmed());
    return rows;
}

int EcfMonitorPeriodMs(qint64 hours)
{
    constexpr qint64 kHourMs = 3'600'000;
    if (hours <= 0)
        return int(kHourMs);
    constexpr qint64 longest = std::numeric_limits<int>::max();
    // Beyond 596 hours the milliseconds no longer fit the timer's interval.
    if (hours > longest / kHourMs)
        return int(longest);
    return int(hours * kHourMs);
}

qint64 ReadEcfSendFrequencyHours(SessionContext ctx)
{
    return ctx.db
        .scalar(QStringLiteral("SELECT cia_frecuencia_envio FROM companias WHERE cia_codigo = ?"),
                {ctx.session.CurrentCompany})
        .toLongLong();
}

QString EcfMonitorSettingsProblem(const EcfLocationSettings& s)
{
    if (s.environment.trimmed().isEmpty())
        return QStringLiteral("!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado..");
    if (s.certificatePath.trimmed().isEmpty())
        return QStringLiteral("!!Error!! La Ruta del Sertificado Para el Alojamiento de la Facturacion Electronica  "
                              "no Esta Configurada..");
    if (s.folder.trimmed().isEmpty())
        return QStringLiteral("!!Error!! La Ruta Para el Alojamiento de la Facturacion Electronica  no Esta "
                              "Configurada..");
    if (s.certificatePassword.trimmed().isEmpty())
        return QStringLiteral("!!Error!! Debe Proveer una Clave de Certificado Valida..");
    return {};
}

QString EcfStateCodeOfWords(const QString& words)
{
    const QString w = lowerTrimmed(words);
    if (w == QLatin1String("aceptado condicional"))
        return QStringLiteral("4");
    if (w == QLatin1String("aceptado"))
        return QStringLiteral("1");
    if (w == QLatin1String("rechazado"))
        return QStringLiteral("2");
    if (w == QLatin1String("en proceso"))
        return QStringLiteral("3");
    return {};
}

QString EcfMonitorStampUrl(const Row& row)
{
    QString url = row.text("url_imagen_qr").trimmed();
    if (url.endsWith(QLatin1Char('=')))
        url += row.text("codigo_seguridad").trimmed();
    return url;
}

bool IsWebAddress(const QString& url)
{
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !u.host().isEmpty();
}

EcfStateCheck CheckEcfState(SessionContext ctx, const Row& row, const EcfLocationSettings& settings,
                            const EcfServiceUrls& urls, Prompt& prompt, const EcfStatusPanel& panel)
{
    EcfStateCheck result;
    const QString stored = lowerTrimmed(row.text("estatus_proceso"));
    if (stored == QLatin1String("aceptado") || stored == QLatin1String("aceptado condicional")) {
        prompt.warning(kNotAllowed);
        return result;
    }
    const QString finished = QStringLiteral("Proceso Finalizado Exisotamente..");
    auto end = [&panel, &finished](EcfStateCheck r) {
        panel.text(finished);
        panel.close();
        return r;
    };

    EcfIssueValues v;
    v.settings = settings;
    v.urls = urls;
    obtener_semillaFirmada(v, panel, prompt);
    if (!v.seedSigned) {
        result.outcome = EcfStateCheck::Outcome::NoSeed;
        return end(result);
    }

    panel.text(QStringLiteral("Obteniendo y Firmando el Archivo Semilla DGII"));
    QStringList token;
    try {
        token = obtener_TokenDigital(v);
    } catch (const UserError& e) {
        qWarning("e-CF token step failed: %s", qUtf8Printable(e.text()));
    }
    // Without a token the status cannot be asked: say so and stop here.
    if (token.value(0) != QLatin1String("200") || v.authToken.isEmpty()) {
        prompt.warning(QStringLiteral("Error AL OBTENER EL TOKEN DIGITAL..."));
        result.outcome = EcfStateCheck::Outcome::NoToken;
        panel.close();
        return result;
    }

    panel.text(QStringLiteral("Consultando Track ID"));
    QStringList status;
    try {
        status = ConsultarTrackId(v.authToken, row.text("trackid").trimmed(), urls.status);
    } catch (const UserError& e) {
        prompt.warning(QStringLiteral("STOP!!! Revise el siguiente mensaje: ") + e.text());
        result.outcome = EcfStateCheck::Outcome::NoStatus;
        panel.close();
        return result;
    }
    if (status.value(0) != QLatin1String("200")) {
        result.outcome = EcfStateCheck::Outcome::NoStatus;
        return end(result);
    }
    result.stateText = status.value(1);
    result.message = status.value(6);
    result.resultLine = QStringLiteral("Estado->:") + result.stateText + QStringLiteral("->Mensaje:") + result.message;
    panel.text(result.resultLine);

    if (lowerTrimmed(result.stateText) == stored) {
        result.outcome = EcfStateCheck::Outcome::Unchanged;
        return end(result);
    }
    const QString code = EcfStateCodeOfWords(result.stateText);
    QString sql = QStringLiteral("UPDATE ecf_estados SET estatus_proceso = ?, mensaje = ?");
    QVariantList params{result.stateText.trimmed(), result.message.trimmed()};
    if (!code.isEmpty()) {
        sql += QStringLiteral(", fac_estado = ?");
        params << code;
    }
    sql += QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");
    params << row.text("cia_codigo") << row.text("loc_codigo") << row.text("tdo_codigo") << row.integer("fac_codigo");
    try {
        Transaction t(ctx.db);
        ctx.db.execute(sql, params);
        t.commit();
    } catch (const UserError& e) {
        // The guard has rolled back: the text may be shown now.
        prompt.error(QStringLiteral("Proceso cancelado debito al siguiente mensaje: ") + e.text());
        result.outcome = EcfStateCheck::Outcome::StoreFailed;
        panel.close();
        return result;
    }
    result.outcome = EcfStateCheck::Outcome::Updated;
    return end(result);
}

void CheckEcfHandOverAllowed(const Row& row, EcfHandOverAction action)
{
    const QString state = lowerTrimmed(row.text("estatus_proceso"));
    const bool settled = state == QLatin1String("aceptado") || state == QLatin1String("en proceso") ||
                         state == QLatin1String("aceptado condicional");
    if (settled && lowerTrimmed(row.text("enviar_sn")) == QLatin1String("s"))
        throw Refusal(kNotAllowed);
    if (action == EcfHandOverAction::Resend && row.text("comprobante").trimmed().isEmpty())
        throw Refusal(QStringLiteral(
            "STOP!!! No puede reenviar una factura sin eNCF. Por favor, haga clic en Reasignar eNCF."));
}

EcfHandOver PrepareEcfHandOver(SessionContext ctx, const Row& row, EcfHandOverAction action, bool automatic)
{
    CheckEcfHandOverAllowed(row, action);
    EcfHandOver h;
    h.documentType = row.text("tdo_codigo").trimmed();
    h.number = row.integer("fac_codigo");
    h.location = row.text("loc_codigo").trimmed();
    h.windowClass = windowForType(ctx, h.documentType, action, automatic);
    return h;
}

EcfHandOver PrepareEcfHandOver(SessionContext ctx, const EcfTypedDocument& typed, EcfHandOverAction action,
                               bool automatic)
{
    EcfHandOver h;
    h.documentType = typed.documentType.trimmed();
    h.number = wholeNumber(typed.numberText);
    h.location = typed.location.trimmed().isEmpty() ? ctx.session.CurrentLocation : typed.location.trimmed();
    const std::optional<Row> record =
        ctx.db.row(QStringLiteral("SELECT * FROM ecf_estados WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND fac_codigo = ?"),
                   {ctx.session.CurrentCompany, h.location, h.documentType, h.number});
    if (record)
        CheckEcfHandOverAllowed(*record, action);
    h.windowClass = windowForType(ctx, h.documentType, action, automatic);
    return h;
}

void ForEachEcfRow(const QList<Row>& rows, const std::function<void(const Row&)>& step,
                   const std::function<void(const Row&, const QString&)>& report)
{
    for (const Row& row : rows) {
        try {
            step(row);
        } catch (const SilentAbort&) {
            report(row, QString());
        } catch (const UserError& e) {
            report(row, e.text());
        } catch (const std::exception& e) {
            report(row, QString::fromLocal8Bit(e.what()));
        }
    }
}

std::optional<QString> FlipEcfState(Tfdatamodulo& dm, const Row& row)
{
    Session& s = dm.session();
    if (!s.UserIsAdministrator)
        throw Refusal(QStringLiteral("STOP!!! Usted no tiene acceso a esta opción."));
    const QString before = row.text("fac_estado").trimmed();
    const QString after = before == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1");
    const QString encf = row.text("comprobante").trimmed();
    if (!dm.prompt().confirm(QStringLiteral("Desea cambiar el estado del eCF %1 de '%2' a '%3'?")
                                 .arg(encf, before, after)))
        return std::nullopt;
    const QString type = row.text("tdo_codigo").trimmed();
    const qint64 number = row.integer("fac_codigo");
    Transaction t(dm.db());
    dm.db().execute(QStringLiteral("UPDATE ecf_estados SET fac_estado = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                                   "AND tdo_codigo = ? AND fac_codigo = ?"),
                    {after, s.CurrentCompany, row.text("loc_codigo"), row.text("tdo_codigo"), number});
    s.AuditBefore = QStringLiteral("fac_estado : ") + before;
    s.AuditAfter = QStringLiteral("fac_estado : ") + after;
    LogProcess(dm, QStringLiteral("cambioestadoecf"), type, QString::number(number),
               QStringLiteral("eCF %1, localidad %2: estado %3 -> %4")
                   .arg(encf, row.text("loc_codigo").trimmed(), before, after),
               false);
    t.commit();
    return after;
}

}  // namespace quorbit
