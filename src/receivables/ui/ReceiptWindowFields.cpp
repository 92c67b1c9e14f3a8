#include "receivables/ui/ReceiptWindowFields.h"

#include "session/Session.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/MainWindow.h"

#include <QDate>

namespace quorbit {

void ReadReceiptHeaderFields(Receipt& r, const std::function<QString(const QString&)>& text)
{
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
    session.SystemMessageText = message;
    if (auto* main = qobject_cast<TFMenuPrincipal*>(screen->window())) {
        main->OpenChildWindow(QStringLiteral("Tfmensage"));
        return;
    }
    auto* box = new Tfmensage(session, screen);
    box->setWindowFlag(Qt::Window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

}  // namespace quorbit
