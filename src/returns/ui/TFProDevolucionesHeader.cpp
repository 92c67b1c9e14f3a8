// The returns window's header: the exits of its fields.

#include "returns/ui/TFProDevoluciones.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "returns/CreditNote.h"
#include "returns/ReturnHeaderRules.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPalette>

namespace quorbit {

namespace {

// Day first: "05/03/2024" reads as 5 March. Text that does not match gives an invalid QDate, not
// an error, so whatever receives a date parsed with this has to cope with an invalid one.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

QDate TFProDevoluciones::returnDate() const
{
    return QDate::fromString(text(QStringLiteral("editdev_fecha")), kDateFormat);
}

// A number in editdev_codigo is the sign that a saved return is shown; no separate flag is kept.
// The date and drawer exits pass this on to their checks, so filling or clearing that field
// changes how they judge.
bool TFProDevoluciones::savedReturnShown() const
{
    return !text(QStringLiteral("editdev_codigo")).isEmpty();
}

// While a saved return is shown its invoice cannot change: the reference type and
// number are read-only, in the button-face colour, and Tab skips them.
void TFProDevoluciones::setReferenceLocked(bool locked)
{
    for (const char* name : {"edittdo_codigo_referencia", "editfac_codigo_referencia"}) {
        QLineEdit* field = edit(QString::fromLatin1(name));
        field->setReadOnly(locked);
        // NoFocus keeps out mouse clicks as well as Tab; StrongFocus lets both back in.
        field->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
        QPalette palette = field->palette();
        // The unlocked colour comes from a default QPalette, that is, the application's, because
        // locking has overwritten the field's own Base colour and it could not be read back from
        // there.
        palette.setColor(QPalette::Base, locked ? palette.color(QPalette::Button) : QPalette().color(QPalette::Base));
        field->setPalette(palette);
    }
}

ReturnTaxSettings TFProDevoluciones::taxSettings() const
{
    ReturnTaxSettings settings;
    // The flag is compared without regard to case or surrounding blanks, so "s " counts as "S"; an
    // empty flag, or any other text, means the customer does not pay tax.
    settings.customerPaysTax = m_state.CustomerPaysTax.trimmed().toUpper() == QLatin1String("S");
    settings.locationIssuesNcf = m_state.LocationIssuesNcf;
    settings.typeIssuesNcf = m_state.lbTdoNcf;
    return settings;
}

// The return's document type; also run again by "Grabar". False when the type is
// refused (the cursor is back in the field).
bool TFProDevoluciones::editTdo_codigoExit()
{
    const QString type = text(QStringLiteral("editTdo_codigo"));
    // An empty type is not a refusal: only the description is cleared, and the rules read for the
    // previous type stay in m_state.
    if (type.isEmpty()) {
        setText(QStringLiteral("editdocumento"), QString());
        return true;
    }
    // Filled inside the action but copied to m_state only after it succeeds, so a refused type
    // leaves the earlier flags, the date field's read-only state and the e-NCF field untouched.
    ReturnTypeRules rules;
    const ActionResult read = RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("editdocumento"), FindDocumentType(m_dm.context(), type).text);
        rules = ReadReturnType(m_dm.context(), m_kind, type, edit(QStringLiteral("editncf_codigo"))->text());
    });
    if (!read) {
        focusField(read.focus);
        return false;
    }
    m_state.lbTdoNcf = rules.lbTdoNcf;
    m_state.bAfectaCXC = rules.bAfectaCXC;
    edit(QStringLiteral("editdev_fecha"))->setReadOnly(!rules.dateEditable);
    m_state.TypeCountsInDrawer = rules.TypeCountsInDrawer;
    setText(QStringLiteral("editncf_codigo"), rules.ncfField);
    // The reference type is judged against bAfectaCXC, which has just been replaced, so one
    // accepted under the previous document type must be checked again. This has to stay below that
    // assignment.
    if (!text(QStringLiteral("edittdo_codigo_referencia")).isEmpty())
        edittdo_codigo_referenciaExit();
    return true;
}

void TFProDevoluciones::edittdo_codigo_referenciaExit()
{
    const QString type = text(QStringLiteral("edittdo_codigo_referencia"));
    if (type.isEmpty()) {
        setText(QStringLiteral("editdocumentoreferencia"), QString());
        return;
    }
    // The description is set before the check, so a type that is found but then refused still
    // shows its name while the cursor returns to the field.
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("editdocumentoreferencia"), FindDocumentType(m_dm.context(), type).text);
        CheckReferenceType(m_dm.context(), type, m_state.bAfectaCXC);
    });
    if (!checked)
        focusField(checked.focus);
}

void TFProDevoluciones::editdev_fechaExit()
{
    // With no invoice called up the field is empty and this date is invalid; it is passed to the
    // check in that form.
    const QDate invoiceDate = QDate::fromString(text(QStringLiteral("editfac_fecha")), kDateFormat);
    const ActionResult checked = RunAction(m_dm.prompt(), [&] {
        CheckReturnDate(text(QStringLiteral("editdev_fecha")), invoiceDate, savedReturnShown());
    });
    if (checked)
        return;
    // An invoice too old for this date is let go: its number is typed again.
    if (checked.focus == QLatin1String("editfac_codigo_referencia"))
        setText(QStringLiteral("editfac_codigo_referencia"), QString());
    focusField(checked.focus);
}

void TFProDevoluciones::editclt_codigoExit()
{
    const QString code = text(QStringLiteral("editclt_codigo"));
    // The four fields are emptied before the lookup, so neither a blank code nor a failed lookup
    // leaves the previous customer's details beside the new code.
    for (const char* name : {"editcliente", "editdireccion", "edittelefono", "editrnc"})
        setText(QString::fromLatin1(name), QString());
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        // An empty or non-numeric invoice number reaches the lookup as 0, since toLongLong returns
        // 0 when it cannot convert.
        const ReturnCustomer customer =
            ReadReturnCustomer(m_dm.context(), code, text(QStringLiteral("edittdo_codigo_referencia")),
                               text(QStringLiteral("editfac_codigo_referencia")).toLongLong());
        setText(QStringLiteral("editcliente"), customer.name.trimmed());
        setText(QStringLiteral("editdireccion"), customer.address);
        setText(QStringLiteral("edittelefono"), customer.phone);
        setText(QStringLiteral("editrnc"), customer.rnc);
        // Kept as it was read; taxSettings does the trimming and upper-casing when the flag is
        // used.
        m_state.CustomerPaysTax = customer.paysTax;
    });
}

void TFProDevoluciones::editven_codigoExit()
{
    const QString code = text(QStringLiteral("editven_codigo"));
    // Cleared first, so a failed lookup leaves the name blank. The result of the action is not
    // used: the error is shown, but the cursor is not sent back, unlike in the payment method and
    // drawer exits.
    setText(QStringLiteral("editvendedor"), QString());
    if (!code.isEmpty())
        RunAction(m_dm.prompt(),
                  [&] { setText(QStringLiteral("editvendedor"), FindSeller(m_dm.context(), code, true).text); });
}

void TFProDevoluciones::editcpa_codigoExit()
{
    const QString code = text(QStringLiteral("editcpa_codigo"));
    setText(QStringLiteral("editcondicionpago"), QString());
    if (!code.isEmpty())
        RunAction(m_dm.prompt(), [&] {
            setText(QStringLiteral("editcondicionpago"), FindPaymentTerm(m_dm.context(), code, true).text);
        });
}

void TFProDevoluciones::editalm_codigoExit()
{
    const QString code = text(QStringLiteral("editalm_codigo"));
    setText(QStringLiteral("editAlmacen"), QString());
    if (!code.isEmpty())
        RunAction(m_dm.prompt(), [&] { setText(QStringLiteral("editAlmacen"), FindWarehouse(m_dm, code, true).text); });
}

void TFProDevoluciones::Editfpa_codigoExit()
{
    paymentMethodExit(m_kind.paymentMustAffectReceivables);
}

// Just one of the two lookups runs, and either supplies the description. On failure the cursor
// goes to Editfpa_codigo whatever field the refusal names.
void TFProDevoluciones::paymentMethodExit(bool checkCredit)
{
    const QString code = text(QStringLiteral("Editfpa_codigo"));
    setText(QStringLiteral("Editformapago"), QString());
    if (code.isEmpty())
        return;
    const ActionResult found = RunAction(m_dm.prompt(), [&] {
        setText(QStringLiteral("Editformapago"), checkCredit ? CheckCreditNotePaymentMethod(m_dm.context(), code)
                                                             : FindPaymentMethod(m_dm.context(), code, true).text);
    });
    if (!found)
        focusField(QStringLiteral("Editfpa_codigo"));
}

void TFProDevoluciones::editcaj_codigoExit()
{
    // The shift belongs to the drawer, so it is dropped before anything else: after a blank or
    // refused code, m_state holds no shift from the drawer shown earlier. It is set again only
    // once the check has passed.
    m_state.DrawerShift.clear();
    setText(QStringLiteral("editCaja"), QString());
    const QString code = text(QStringLiteral("editcaj_codigo"));
    if (code.isEmpty())
        return;
    ReturnDrawer drawer;
    const ActionResult checked =
        RunAction(m_dm.prompt(), [&] { drawer = CheckReturnDrawer(m_dm.context(), code, savedReturnShown()); });
    if (!checked) {
        focusField(checked.focus);
        return;
    }
    m_state.DrawerShift = drawer.shift;
    // The drawer by its name, as a loaded return shows it.
    setText(QStringLiteral("editCaja"), drawer.description);
}

}  // namespace quorbit
