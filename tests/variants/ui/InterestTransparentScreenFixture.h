#pragma once

#include "invoicing/ui/TFProFacturas.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"
#include "variants/ui/InterestTransparentScreenPolicy.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace quorbit::test {

// The sample: FC a cash invoice (the default type), FF a credit invoice of promissory
// notes; terms 00 cash, 30 and CF of 30 days; customer 2 buys on credit, customer 3
// for cash only; article 0001 at 1,000.00 plus ITBIS. The session has no user.
class InterestTransparentScreenTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The customer's advance AN-7 that the sales apply, holding more than any of them.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "cxc_estado, cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", 7, 1, "A", 100000});
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    }
    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // The screen, active, its defaults loaded; the supervisor's answer from
    // `supervisor` when scripted.
    std::unique_ptr<TFProFacturas> open(bool scriptedSupervisor = true)
    {
        auto w = std::make_unique<TFProFacturas>(dm, InterestTransparentScreenPolicy(dm));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<QTableWidget*>("sgDetalle");
        if (scriptedSupervisor)
            w->setSupervisorAuthorisation([this] {
                ++authorisations;
                return supervisor;
            });
        prompt.clear();
        return w;
    }

    static QLineEdit* edit(QWidget* w, const char* name)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    static QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Types into a box and leaves it for `next`, as the user does with the mouse.
    static void typeAndLeave(QWidget* w, const char* name, const QString& text, const char* next = "editfac_concepto")
    {
        QLineEdit* box = edit(w, name);
        box->setFocus();
        box->setText(text);
        edit(w, next)->setFocus();
    }
    // The header of a credit sale: customer 2, term CF, type FF.
    void creditHeader(TFProFacturas* w)
    {
        edit(w, "editclt_codigo")->setText("2");
        ASSERT_TRUE(w->editclt_codigoExit()) << shown();
        edit(w, "editcpa_codigo")->setText("CF");
        ASSERT_TRUE(w->editcpa_codigoExit()) << shown();
        edit(w, "editTdo_codigo")->setText("FF");
        ASSERT_TRUE(w->editTdo_codigoExit()) << shown();
        prompt.clear();
    }
    std::string shown() const { return prompt.shown.join(" | ").toStdString(); }
    QString focused() const
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTableWidget* grid = nullptr;
    int authorisations = 0;
    std::optional<Row> supervisor;
};

}  // namespace quorbit::test
