/*
 * Answers the questions the main window asks around login and before opening windows: certificate
 * expiry, missing RNCs, due customer notes, banner messages, late fees, invoicing settings and
 * user flags. Each routine runs its own query or reads a value already in the session, and hands
 * back a result, fills session fields, or talks to the user through the prompt. The certificate
 * check works from the day count held in the session, so that count has to be loaded before the
 * check means anything. Missing rows turn into neutral defaults instead of errors.
 */
#include "session/MainWindowRoutines.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace quorbit {

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be private to this translation unit.
const char* const kCertificateExpiredText = "STOP: Certifidado expirado!!!";

namespace {

// The banner's form of one message by its priority.
QString bannerMessage(const QString& priority, const QString& message)
{
    // Priorities are matched exactly, case included, so "urgente" falls through and the message is
    // returned without a prefix.
    if (priority == QLatin1String("Importante"))
        return QStringLiteral("Importante: ") + message;
    if (priority == QLatin1String("Urgente"))
        return QStringLiteral("¡URGENTE! ") + message;
    return message;
}

}  // namespace

int LoadCertificateDaysLeft(SessionContext ctx, const QString& division)
{
    // The query returns locations in code order and only the first row is used, so a later
    // location with an earlier expiry date has no influence.
    Database& db = ctx.db;
    const auto row = db.row(QStringLiteral("SELECT certificado_fecha_vence FROM localidades "
                                           "WHERE cia_codigo = ? AND div_codigo = ? "
                                           "AND COALESCE(rutaynombrecertificado, '') <> '' ORDER BY loc_codigo"),
                            {ctx.session.CurrentCompany, division});
    // 31 is one more than the 30-day limit in RequireValidCertificate, so a division without a
    // certificate produces neither the warning nor the refusal. Lowering this value or raising
    // that limit would break the pairing.
    if (!row)
        return 31;
    const QDate expires = row->date(QStringLiteral("certificado_fecha_vence"));
    if (!expires.isValid())
        return 31;
    // Counted from the database server's date, not the workstation's clock. With a server date of
    // 1 March, an expiry on 10 March gives 9, the same day gives 0, and a past expiry gives a
    // negative number.
    return int(db.serverDate().daysTo(expires));
}

QString CertificateWarningText(int daysLeft)
{
    return QStringLiteral("INFORMACION: Su certifidado digital expira en %1 días. Por favor, informe esta situación "
                          "a la administración de la empresa o al departado de contabilidad.")
        .arg(daysLeft);
}

void RequireValidCertificate(SessionContext ctx)
{
    // Reads the count stored in the session and runs no query, so a certificate renewed in the
    // database has no effect here until the session value is loaded again.
    const int days = ctx.session.CertificateDaysLeft;
    if (days <= 30)
        ctx.prompt.info(CertificateWarningText(days));
    // Not an else branch: at 0 or less the user first gets the warning above and then the refusal.
    // At 12 days only the warning appears and the caller carries on.
    if (days <= 0)
        ctx.prompt.refuse(QString::fromUtf8(kCertificateExpiredText));
}

void RequireLocationRnc(SessionContext ctx)
{
    // A blank RNC, or one of spaces only, counts as missing.
    const QList<Row> rows = ctx.db.rows(QStringLiteral("SELECT loc_codigo, loc_rnc FROM localidades WHERE cia_codigo = ? "
                                                        "AND upper(loc_tipo_impresion) IN ('FISCAL', 'NOFISCAL') "
                                                        "ORDER BY loc_codigo"),
                                         {ctx.session.CurrentCompany});
    // All offending codes are gathered before refusing, so the user sees the complete list at
    // once, for example "01, 04", instead of one location per attempt.
    QStringList codes;
    for (const Row& r : rows) {
        if (r.text(QStringLiteral("loc_rnc")).trimmed().isEmpty())
            codes << r.text(QStringLiteral("loc_codigo"));
    }
    if (!codes.isEmpty())
        ctx.prompt.refuse(QStringLiteral("STOP!!! Antes de abrir esta opción, debe digitar el RNC a las siguientes "
                                          "localidades: ")
                           + codes.join(QStringLiteral(", ")));
}

bool CustomerNotesDue(SessionContext ctx, const QString& serverDate)
{
    // The text must be day first: "05/03/2030" is 5 March. Text that does not parse gives an
    // invalid date, which equals no valid note date, so the answer is then false.
    const QDate day = QDate::fromString(serverDate, QStringLiteral("dd/MM/yyyy"));
    const QList<Row> rows = ctx.db.rows(QStringLiteral("SELECT ncl_fecha_relacion FROM nota_cliente "
                                                        "WHERE cia_codigo = ? AND ncl_estado = 'A' "
                                                        "AND ncl_fecha_relacion IS NOT NULL"),
                                         {ctx.session.CurrentCompany});
    // The dates are compared as QDate values here and not in SQL, so a time of day stored in the
    // column cannot prevent a match.
    for (const Row& r : rows) {
        if (r.date(QStringLiteral("ncl_fecha_relacion")) == day)
            return true;
    }
    return false;
}

QString LoadStartupMessages(Tfdatamodulo& dm)
{
    const Session& s = dm.session();
    QString banner;
    // The first message opens the banner and later ones follow a separator: "A" then "B" gives
    // "<<KORVEL: A   |   B". An empty banner is what marks the first message, so nothing else may
    // be written to it beforehand.
    auto append = [&banner](const QString& message) {
        if (banner.isEmpty())
            banner = QStringLiteral("<<KORVEL: ") + message;
        else
            banner += QStringLiteral("   |   ") + message;
    };

    // A null vendor pointer skips the global messages, and the internal ones below still load. The
    // date comes from the vendor's own server, which may differ from the local database's date
    // used further down.
    if (Database* vendor = dm.vendor()) {
        const QDate today = vendor->serverDate();
        const QList<Row> rows = vendor->rows(QStringLiteral("SELECT * FROM mensaje_global WHERE estado = 'Activo' "
                                                            "AND fecha_inicio <= ? AND fecha_fin >= ?"),
                                             {today, today});
        for (const Row& r : rows)
            append(bannerMessage(r.text(QStringLiteral("prioridad")), r.text(QStringLiteral("mensaje"))));
        if (!banner.isEmpty())
            banner += QStringLiteral(">>");
    }

    Database& db = dm.db();
    const QDate today = db.serverDate();
    // The range test compares the start with the end of today and the end with the start of today.
    // A message starting today at 15:00 therefore already shows in the morning, and one ending
    // today at 00:00 still shows all day.
    const QDateTime dayStart(today, QTime(0, 0));
    const QDateTime dayEnd(today, QTime(23, 59, 59));
    // Messages with a date range count on every day from its first to its last day.
    const QString inRange = QStringLiteral("AND m.fecha_inicio <= ? AND m.fecha_fin >= ? ");
    // Four selects cover general and per-user messages, each with or without a date range. UNION
    // drops identical rows, so a user listed twice for one message sees it once, and ORDER BY 1
    // sorts by idmensaje. The placeholders are positional: range for the general part, user, user,
    // then range again; reordering the selects means reordering the values.
    const QList<Row> rows = db.rows(
        QStringLiteral("SELECT m.idmensaje, m.mensaje, m.prioridad FROM mensaje_interno m "
                       "WHERE m.estado = 'Activo' AND m.alcance = 'General' AND m.indefinido = 'S' "
                       "UNION SELECT m.idmensaje, m.mensaje, m.prioridad FROM mensaje_interno m "
                       "WHERE m.estado = 'Activo' AND m.alcance = 'General' AND m.indefinido = 'N' ")
            + inRange
            + QStringLiteral("UNION SELECT m.idmensaje, m.mensaje, m.prioridad FROM mensaje_interno m "
                             "INNER JOIN mensaje_interno_detalle d ON d.idmensaje = m.idmensaje "
                             "INNER JOIN usuarios u ON u.usuarioid = d.usuarioid "
                             "WHERE m.estado = 'Activo' AND m.alcance = 'Usuario' AND m.indefinido = 'S' "
                             "AND u.usr_codigo = ? "
                             "UNION SELECT m.idmensaje, m.mensaje, m.prioridad FROM mensaje_interno m "
                             "INNER JOIN mensaje_interno_detalle d ON d.idmensaje = m.idmensaje "
                             "INNER JOIN usuarios u ON u.usuarioid = d.usuarioid "
                             "WHERE m.estado = 'Activo' AND m.alcance = 'Usuario' AND m.indefinido = 'N' "
                             "AND u.usr_codigo = ? ")
            + inRange + QStringLiteral("ORDER BY 1"),
        {dayEnd, dayStart, s.CurrentUser, s.CurrentUser, dayEnd, dayStart});
    for (const Row& r : rows)
        append(bannerMessage(r.text(QStringLiteral("prioridad")), r.text(QStringLiteral("mensaje"))));
    return banner;
}

void LoadDivisionLateFee(SessionContext ctx, const QString& company, const QString& location)
{
    Session& s = ctx.session;
    const auto row = ctx.db.row(QStringLiteral("SELECT d.div_porciento_mora, d.div_diasgracia_mora FROM divisiones d "
                                                "INNER JOIN localidades l ON l.cia_codigo = d.cia_codigo "
                                                "AND l.div_codigo = d.div_codigo "
                                                "WHERE l.cia_codigo = ? AND l.loc_codigo = ?"),
                                 {company, location});
    // Both fields are overwritten even when no row is found, so the settings of a previously
    // selected location cannot linger. The inner join also gives no row for a location whose
    // division does not exist.
    s.DivisionLateFeePercent = row ? row->number(QStringLiteral("div_porciento_mora")) : 0;
    s.DivisionLateFeeGraceDays = row ? row->number(QStringLiteral("div_diasgracia_mora")) : 0;
}

void ReadInvoicingParameters(SessionContext ctx)
{
    Session& s = ctx.session;
    // Without a "FAC" parameter row p is empty, and everything below falls back: flags to false,
    // the document type to an empty string and the tax base to "Neto".
    const std::optional<Row> p = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    // Testing p first keeps the optional from being dereferenced when it is empty.
    auto flag = [&p](const char* column) { return p && p->flag(QString::fromLatin1(column)); };
    const QString base = p ? p->text(QStringLiteral("par_base_itbis_tarjeta")).trimmed().toLower() : QString();
    // A column that is blank or holds only spaces counts as not set, because the text was trimmed
    // before this test.
    s.CardTaxBase = base.isEmpty() ? QStringLiteral("Neto") : base;
    s.PointOfSaleInvoicing = flag("par_facturar_pvta");
    s.BackorderAllowed = flag("par_ind_backorder");
    s.DeliveryNoteWithInvoice = flag("par_sf_conduce");
    s.ExternalCodesFlag = flag("par_ind_tres_d");
    s.InterestTransparentInvoicing = flag("transparentar_interes_factura");
    s.DeliveryNoteDocumentType = p ? p->text(QStringLiteral("par_tdo_codigo_conduces")) : QString();
    s.DownPaymentPrintAuthorisation = flag("par_autorizar_inicial_futurista");
}

std::optional<MainWindowUserFlags> ReadMainWindowUserFlags(SessionContext ctx, const QString& user)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT usr_accesos_operaciones, usr_ver_costo FROM usuarios "
                                               "WHERE usr_codigo = ?"),
                                {user});
    // An unknown user is reported as nullopt, which the caller can tell apart from an existing
    // user with both flags off.
    if (!row)
        return std::nullopt;
    // The initialisers follow the field order of the struct: operationsAccess, then seesCost. A
    // lowercase "s" or a null column gives false.
    return MainWindowUserFlags{row->value(QStringLiteral("usr_accesos_operaciones")).toString() == QLatin1String("S"),
                               row->value(QStringLiteral("usr_ver_costo")).toString() == QLatin1String("S")};
}

}  // namespace quorbit
