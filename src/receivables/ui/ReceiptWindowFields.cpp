/*
 * Reads a receipt header out of named text boxes and checks the document type typed into one of
 * them. ReceivableTypeExit() looks the code up inside an action, words a refusal with
 * TypeRefusalText() and shows it through OpenSystemMessage(), which hands the text over in the
 * session. ReceiptWindowTakesType() is a separate test on a type's row that ReceivableTypeExit()
 * does not apply, so a type it returns may still fail that test.
 */
#include "receivables/ui/ReceiptWindowFields.h"

#include "platform/ActionHandler.h"
#include "receivables/ui/ReceivableApplicationPanel.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/MainWindow.h"

#include <QDate>

namespace quorbit {

void ReadReceiptHeaderFields(Receipt& r, const std::function<QString(const QString&)>& text)
{
    // Qt reads MM as the month and mm as minutes, so the capitals matter. Text that does not fit,
    // an empty box included, gives an invalid QDate and no error.
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    r.tdo_codigo = text(QStringLiteral("edittdo_codigo"));
    r.cxc_codigo = text(QStringLiteral("editcxc_codigo"));
    r.cxc_fecha = QDate::fromString(text(QStringLiteral("editcxc_fecha")), dateFormat);
    r.cxc_fecha_vence = QDate::fromString(text(QStringLiteral("editcxc_fecha_vence")), dateFormat);
    r.clt_codigo = text(QStringLiteral("editclt_codigo"));
    r.clt_nombre = text(QStringLiteral("editclt_nombre"));
    r.cob_codigo = text(QStringLiteral("editcob_codigo"));
    r.ven_codigo = text(QStringLiteral("editven_codigo"));
    r.caj_codigo = text(QStringLiteral("editcaj_codigo"));
    r.mon_codigo = text(QStringLiteral("editmon_codigo"));
}

void OpenSystemMessage(Session& session, QWidget* screen, const QString& message)
{
    // Set before either window opens: OpenChildWindow() gets only a name, so the message has to
    // travel in the session.
    session.SystemMessageText = message;
    if (auto* main = qobject_cast<TFMenuPrincipal*>(screen->window())) {
        main->OpenChildWindow(QStringLiteral("Tfmensage"));
        return;
    }
    auto* box = new Tfmensage(session, screen);
    box->setWindowFlag(Qt::Window);
    // show() does not wait for the user, so the box outlives this call and deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

bool ReceiptWindowTakesType(const Row& type)
{
    const QString kind = type.text(QStringLiteral("tdo_tipo")).trimmed();
    return kind == u"RI" || kind == u"OI" ||
           (kind == u"FT" && type.text(QStringLiteral("tdo_debito_credito")).trimmed() == u"C");
}

QString TypeRefusalText(const QString& code, const QString& rest)
{
    return QStringLiteral("El tipo de documento '") + code + QStringLiteral("'") + rest;
}

std::optional<Row> ReceivableTypeExit(ReceivableApplicationPanel& panel, Tfdatamodulo& dm, QWidget* screen)
{
    const QString box = QStringLiteral("edittdo_codigo");
    // Cleared first, so that an empty box or a failed lookup leaves no earlier type's description
    // on screen.
    panel.setText(QStringLiteral("editDocumento"), QString());
    const QString code = panel.text(box);
    if (code.isEmpty())
        return std::nullopt;
    LookupResult type;
    if (!RunAction(dm.prompt(), [&] { type = FindDocumentType(dm.context(), code); }))
        return std::nullopt;
    QString refusal;
    if (!type.found())
        refusal = QStringLiteral(" no existe.");
    else if (type.row->text(QStringLiteral("tdo_afecta_cxc")).trimmed() != QLatin1String("S"))
        refusal = QStringLiteral(" no es válido en esta pantalla debido a que no tiene especificado que afecta "
                                 "cuentas por cobrar en su configuración.");
    // A type that exists but is refused still shows its description.
    if (type.found())
        panel.setText(QStringLiteral("editDocumento"), type.text);
    if (refusal.isEmpty())
        return type.row;
    OpenSystemMessage(dm.session(), screen, TypeRefusalText(code, refusal));
    panel.focusField(box);
    return std::nullopt;
}

}  // namespace quorbit
