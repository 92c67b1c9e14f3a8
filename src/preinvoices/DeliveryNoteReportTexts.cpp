/*
 * Works out two texts of a delivery note that its rows do not hold ready-made: the customer block
 * and the notice of an amount still due on the invoice. The note's credit indicator chooses the
 * customer's source: the cash buyer recorded with the invoice, or the invoice completed from the
 * customer master. Missing database rows are no error; the fields concerned stay empty, and the
 * address can still come from the note itself.
 */
#include "preinvoices/DeliveryNoteReportTexts.h"

#include "platform/Database.h"
#include "session/CodeLookups.h"

namespace quorbit {

namespace {

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

DeliveryNoteCustomer walkInBuyer(SessionContext ctx, const DeliveryNoteLine& l)
{
    DeliveryNoteCustomer c;
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT clt_nombres, clt_apodo, clt_direccion, clt_descripcion, clt_telefono "
                       "FROM facturas_clientes_contado WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                       "AND fac_codigo = ?"),
        {l.cia_codigo, l.loc_codigo, l.tdo_codigo_factura, l.fac_numero});
    if (!row)
        return c;
    c.name = row->text(QStringLiteral("clt_nombres"));
    const QString nickname = row->text(QStringLiteral("clt_apodo")).trimmed();
    // Name ANA with nickname NENA becomes "ANA APODO: NENA"; the credit branch writes "ANA (NENA)"
    // instead.
    if (!nickname.isEmpty())
        c.name += QStringLiteral(" APODO: ") + nickname;
    c.address = row->text(QStringLiteral("clt_direccion"));
    c.description = row->text(QStringLiteral("clt_descripcion"));
    c.phone = row->text(QStringLiteral("clt_telefono"));
    // For a cash sale the note's own address replaces the buyer's, whereas for a credit sale it is
    // used only when no other address is found.
    if (!blank(l.con_direccion))
        c.address = l.con_direccion;
    return c;
}

// The invoice's values come first and the master fills the blank ones. The name is taken from the
// master alone.
DeliveryNoteCustomer creditCustomer(SessionContext ctx, const DeliveryNoteLine& l)
{
    DeliveryNoteCustomer c;
    QString nickname;
    if (const std::optional<Row> invoice =
            FindInvoice(ctx, l.cia_codigo, l.loc_codigo, l.tdo_codigo_factura, int(l.fac_numero))) {
        c.address = invoice->text(QStringLiteral("clt_direccion"));
        c.description = invoice->text(QStringLiteral("clt_descripcion"));
        c.phone = invoice->text(QStringLiteral("clt_telefono"));
        nickname = invoice->text(QStringLiteral("clt_apodo")).trimmed();
    }
    const std::optional<Row> master =
        ctx.db.row(QStringLiteral("SELECT clt_nombres, clt_apellidos, clt_apodo, clt_direccion, clt_descripcion, "
                                  "clt_telefono, clt_celular FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {l.cia_codigo, l.clt_codigo});
    // Without a master row the name stays empty and the nickname is not shown, but the invoice's
    // address, description and telephone are kept.
    if (!master)
        return c;
    c.name = master->text(QStringLiteral("clt_nombres")).trimmed() + QLatin1Char(' ') +
             master->text(QStringLiteral("clt_apellidos")).trimmed();
    if (nickname.isEmpty())
        nickname = master->text(QStringLiteral("clt_apodo")).trimmed();
    if (!nickname.isEmpty())
        c.name += QStringLiteral(" (") + nickname + QLatin1Char(')');
    if (blank(c.address))
        c.address = master->text(QStringLiteral("clt_direccion"));
    if (blank(c.description))
        c.description = master->text(QStringLiteral("clt_descripcion"));
    if (blank(c.phone))
        c.phone = master->text(QStringLiteral("clt_telefono"));
    const QString mobile = master->text(QStringLiteral("clt_celular"));
    // Added to whichever telephone was chosen above; if that is empty, the text consists of the
    // mobile part alone.
    if (!blank(mobile))
        c.phone += QStringLiteral(" Celular: ") + mobile;
    return c;
}

QString dueText(const QString& label, Money amount, QDate due)
{
    return label + amount.toText(2) + QStringLiteral("  ") + due.toString(QStringLiteral("dd/MM/yy"));
}

}  // namespace

DeliveryNoteCustomer DeliveryNoteCustomerOf(SessionContext ctx, const DeliveryNoteLine& line)
{
    // Anything but "S", including an empty indicator, is treated as a cash sale.
    const bool creditSale = line.tdo_afecta_cxc.trimmed().toUpper() == QStringLiteral("S");
    DeliveryNoteCustomer c = creditSale ? creditCustomer(ctx, line) : walkInBuyer(ctx, line);
    if (blank(c.address))
        c.address = line.con_direccion;
    return c;
}

QString DeliveryNoteObservations(const DeliveryNoteLine& line)
{
    // The order sets the priority, as one notice at most is shown: with 500 of the initial unpaid
    // and 200 in the second amount, only the 500 appears. Zero or negative amounts give no notice.
    if (line.fac_inicial_nopagado > Money())
        return dueText(QStringLiteral("INICIAL PENDIENTE: $"), line.fac_inicial_nopagado, line.fac_vence_inicial_npag);
    if (line.fac_completivo_inicial > Money())
        return dueText(QStringLiteral("COMPLETIVO: $"), line.fac_completivo_inicial, line.fac_vence_completivo);
    return QString();
}

}  // namespace quorbit
