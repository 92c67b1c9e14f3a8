#pragma once

#include "cash/ui/CashWindows.h"
#include "cash/ui/TFAutorizacionReImpresionTransacciones.h"

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace quorbit::test {

// A supervisor at another workstation of the same database (a connection, a session
// and a prompt of his own, company 01, location 01) who decides reprint requests in
// "Autorizar reimpresión" as a user does: types the document type and number, presses
// "Buscar", selects the request, presses "Autorizar" or "Cancelar" and answers both
// questions Yes.
class ReprintSupervisor {
public:
    explicit ReprintSupervisor(std::unique_ptr<Database> connection)
        : m_db(std::move(connection))
    {
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentUser = "SUPERVISOR";
        m_dm.AttachMainDatabase(*m_db);
        prompt.watch(*m_db);
    }
    ~ReprintSupervisor()
    {
        m_window.reset();
        prompt.unwatch(*m_db);
    }

    // Opens the window as the menu does (by its class name) and lists the requests of
    // the document that are waiting for a decision: the numbers the list shows.
    QStringList search(const QString& type, qint64 number)
    {
        if (!m_window) {
            WindowRegistry registry;
            RegisterCashWindows(registry, m_dm);
            m_window.reset(qobject_cast<TFAutorizacionReImpresionTransacciones*>(
                registry.create(QStringLiteral("TFAutorizacionReImpresionTransacciones"))));
            if (!m_window) {
                ADD_FAILURE() << "the authorisation window is not registered";
                return {};
            }
        }
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        typeInto("edittdo_codigo", type);
        typeInto("editnumero", QString::number(number));
        m_window->findChild<QPushButton*>(QStringLiteral("btn1"))->click();
        QStringList numbers;
        QTableWidget* list = grid();
        for (int r = 0; r < list->rowCount(); ++r)
            numbers << list->item(r, 1)->text();
        return numbers;
    }

    // Decides the document's one pending request; true when the window said it was done.
    bool decide(const QString& type, qint64 number, bool authorise)
    {
        const QStringList listed = search(type, number);
        if (listed != QStringList{QString::number(number)}) {
            ADD_FAILURE() << "pending requests listed: " << listed.join(", ").toStdString();
            return false;
        }
        grid()->setCurrentCell(0, 0);
        prompt.clear();
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        m_window->findChild<QPushButton*>(authorise ? QStringLiteral("btnAutorizar") : QStringLiteral("btnCancelar"))
            ->click();
        return !prompt.shown.isEmpty() && prompt.shown.last() == QStringLiteral("Proceso terminado satisfactoriamente.");
    }

    ScriptedPrompt prompt;

private:
    QTableWidget* grid() { return m_window->findChild<QTableWidget*>(QStringLiteral("DBGrids1")); }

    // Types into a field and leaves it with Tab, so that its exit runs.
    void typeInto(const char* name, const QString& text)
    {
        QLineEdit* field = m_window->findChild<QLineEdit*>(QString::fromLatin1(name));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    std::unique_ptr<Database> m_db;
    Session m_session;
    Tfdatamodulo m_dm{m_session, prompt};
    std::unique_ptr<TFAutorizacionReImpresionTransacciones> m_window;
};

}  // namespace quorbit::test
