/*
 * Lays out the cash breakdown of one shift on a letter page and renders it from a single record.
 * The whole page is one title band: heading, shift details, a row of saved amounts and a table of
 * denominations. Each data field is bound by name to a key of the record, which is merged from the
 * shift row and, when there is one, the count row. A field name changed in the layout must
 * therefore change in the rows too.
 */
#include "cash/CashBreakdownReport.h"

#include "cash/CashCount.h"
#include "output/LayoutComponents.h"
#include "output/ReportLayout.h"

#include <QLocale>

namespace quorbit {

ReportDocument RenderCashBreakdown(const Row& shift, const std::optional<Row>& count)
{
    using namespace layout;
    ReportLayout report(QStringLiteral("Desglose de Caja"), ReportPageSetup::letter());
    // The band must be tall enough for the denomination table, which starts at 48 and takes 5 a
    // line: 18 lines end at 138, within the 140, and a 19th would need more.
    ReportBand& header = report.addBand(BandKind::Title, QStringLiteral("Header"), 140);
    const QString money = QStringLiteral("#,0.00");
    const QString whole = QStringLiteral("#,0");

    header.add(field(QStringLiteral("loc_descripcion"), QStringLiteral("loc_descripcion"), 0, 0, 200, {},
                     ReportAlign::Center, true, 12));
    header.add(label(QStringLiteral("Title"), QStringLiteral("Desglose de Caja"), 0, 8, 200, ReportAlign::Center,
                     true, 12));
    header.add(label(QStringLiteral("CajaLabel"), QStringLiteral("CAJA:"), 10, 18, 20, ReportAlign::Left, true));
    header.add(field(QStringLiteral("caj_codigo"), QStringLiteral("caj_codigo"), 30, 18, 30));
    header.add(label(QStringLiteral("FechaLabel"), QStringLiteral("FECHA:"), 70, 18, 20, ReportAlign::Left, true));
    header.add(field(QStringLiteral("cca_fecha_inicio"), QStringLiteral("cca_fecha_inicio"), 90, 18, 30,
                     QStringLiteral("dd/MM/yyyy")));
    header.add(label(QStringLiteral("UsuarioLabel"), QStringLiteral("Usuario"), 130, 18, 20, ReportAlign::Left, true));
    header.add(field(QStringLiteral("usr_nombre"), QStringLiteral("usr_nombre"), 150, 18, 50));

    // The amounts saved on the shift row, each under its caption.
    const QList<std::pair<QString, QString>> amounts{
        {QStringLiteral("EFECTIVO"), QStringLiteral("efectivo")},
        {QStringLiteral("TARJETA"), QStringLiteral("tarjeta")},
        {QStringLiteral("CHEQUE"), QStringLiteral("cheque")},
        {QStringLiteral("TRANSF."), QStringLiteral("transferencia")},
        {QStringLiteral("OTROS"), QStringLiteral("otros")},
        {QStringLiteral("TOTAL"), QStringLiteral("total")},
        {QStringLiteral("DOLARES$"), QStringLiteral("total_us")},
        {QStringLiteral("EUROS$"), QStringLiteral("total_eu")},
    };
    for (int i = 0; i < amounts.size(); ++i) {
        // Columns are 25 apart and 24 wide, leaving a gap of 1. The first starts at 2 and the
        // eighth at 2 + 7 * 25 = 177, ending at 201, just inside the rule of 203 below; a ninth
        // would not fit.
        const double x = 2 + i * 25;
        header.add(label(QStringLiteral("Label_") + amounts.at(i).second, amounts.at(i).first, x, 28, 24,
                         ReportAlign::Right, true));
        header.add(field(amounts.at(i).second, amounts.at(i).second, x, 33, 24, money, ReportAlign::Right));
    }
    header.add(rule(QStringLiteral("AmountsRule"), 0, 39, 203, 0.2));

    // One line per denomination: its quantity and its total.
    header.add(label(QStringLiteral("CantidadLabel"), QStringLiteral("CANTIDAD"), 60, 42, 30, ReportAlign::Right, true));
    header.add(label(QStringLiteral("TotalLabel"), QStringLiteral("TOTAL"), 100, 42, 40, ReportAlign::Right, true));
    // The English locale groups thousands with a comma whatever the machine's settings, so 2000 is
    // captioned 2,000. The component names use the plain digits, as in cantidad_2000, because they
    // must match the record's keys.
    const QLocale english(QLocale::English);
    double y = 48;
    // The lines follow the order of CashDenominations() and are laid out even when there is no
    // count, in which case the count supplies no values for them.
    for (int denomination : CashDenominations()) {
        const QString digits = QString::number(denomination);
        header.add(label(QStringLiteral("Billete_") + digits, english.toString(denomination), 20, y, 30,
                         ReportAlign::Right, true));
        header.add(field(QStringLiteral("cantidad_") + digits, QStringLiteral("cantidad_") + digits, 60, y, 30, whole,
                         ReportAlign::Right));
        header.add(field(QStringLiteral("total_") + digits, QStringLiteral("total_") + digits, 100, y, 40, whole,
                         ReportAlign::Right));
        y += 5;
    }

    QVariantMap record;
    // The whole shift row goes in first, so that the count can add to it or replace values under
    // the same key.
    for (auto it = shift.constBegin(); it != shift.constEnd(); ++it)
        record.insert(it.key(), it.value());
    // Without a count the record holds the shift's values alone and the report is still rendered.
    if (count) {
        for (auto it = count->constBegin(); it != count->constEnd(); ++it) {
            // Only the quantities and totals by denomination are taken from the count:
            // cantidad_500 and total_500 pass, while total_us and total_eu are held back because
            // they would replace the shift's saved dollar and euro amounts. A plain total has no
            // underscore after it, so it fails the prefix test and the shift's total stands too.
            const bool denomination = it.key().startsWith(QLatin1String("cantidad_")) ||
                                      (it.key().startsWith(QLatin1String("total_")) &&
                                       it.key() != QLatin1String("total_us") && it.key() != QLatin1String("total_eu"));
            if (denomination)
                record.insert(it.key(), it.value());
        }
    }
    return report.render({record});
}

}  // namespace quorbit
