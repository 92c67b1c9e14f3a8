/*
 * Gathers the customer texts from the window and the company's caption settings into one value for
 * the invoice layouts, reading the database once and changing nothing.
 */
#include "pos/PosLayoutValues.h"

#include "platform/Database.h"
#include "session/Session.h"

namespace quorbit {

LetterScreenValues PosLayoutValues(SessionContext ctx, const PosHeader& header, const PosFormState& form)
{
    LetterScreenValues v;
    v.customerName = header.customerName;
    v.customerTaxIdText = form.walkInCustomer.idNumber;
    v.customerAddressText = form.walkInCustomer.address;
    v.customerDescriptionText = form.walkInCustomer.description;
    v.customerPhoneText = form.walkInCustomer.phone;
    v.customerNicknameText = form.walkInCustomer.alias;
    v.locationIndicator = ctx.session.LocationIndicator;
    const std::optional<Row> p =
        ctx.db.row(QStringLiteral("SELECT par_label_cantidad, par_label_cant_desglosada, par_desglozar_unm FROM "
                                  "parametros_fac WHERE cia_codigo = ?"),
                   {ctx.session.CurrentCompany});
    // Without a parameter row for the company the captions and the breakdown flag keep their
    // defaults.
    if (p) {
        v.quantityCaption = p->text("par_label_cantidad").trimmed();
        v.piecesCaption = p->text("par_label_cant_desglosada");
        // Only "S", in either case and with surrounding blanks ignored, turns the breakdown on.
        v.unitBreakdown = p->text("par_desglozar_unm").trimmed().toUpper() == QLatin1String("S");
    }
    return v;
}

}  // namespace quorbit
