/*
 * Opens report windows through the registry and works them as a user would, finding boxes and
 * buttons by object name. Opening comes first, because the lookups go through the window the
 * fixture holds. Each report a window puts out lands in a list, in the order printed, where its
 * items can be read back by name.
 */
#pragma once

#include "output/ReportDocument.h"
#include "platform/ui/WindowRegistry.h"
#include "preinvoices/DeliveryNoteReportsFixture.h"
#include "preinvoices/ui/DeliveryNoteReportWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace quorbit::test {

// The delivery-note data of DeliveryNoteReportsTest with the two report windows
// registered; an opened window is shown, active, and prints into `printed`.
class DeliveryNoteReportWindowsTest : public DeliveryNoteReportsTest {
protected:
    void SetUp() override
    {
        DeliveryNoteReportsTest::SetUp();
        RegisterDeliveryNoteReportWindows(registry, *dm);
    }

    void TearDown() override
    {
        // The window was registered over `dm`, so it is destroyed while the base fixture's data is
        // still up.
        window.reset();
        DeliveryNoteReportsTest::TearDown();
    }

    template <typename Window>
    Window* open(const char* windowClass)
    {
        auto* w = qobject_cast<Window*>(registry.create(windowClass));
        EXPECT_NE(w, nullptr);
        // The fixture owns the window, so opening another destroys the earlier one. `printed` is
        // not cleared, so the documents of both add up.
        window.reset(w);
        w->reportOutput = [this](const ReportDocument& doc) { printed.append(doc); };
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }

    QLineEdit* edit(const char* name) const { return window->findChild<QLineEdit*>(name); }
    void click(const char* name) const { window->findChild<QPushButton*>(name)->click(); }

    // The logged-in user of two locations, also as the session's location checks read it.
    void logInWithLocationRows()
    {
        logInUserOfTwoLocations();
        // One row per location ties the user to it in company 01.
        for (const char* location : {"001", "002"})
            insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", location, "ANA"});
    }

    static QStringList textsOf(const ReportDocument& doc, const char* name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }

    static QString today() { return QDate::currentDate().toString("dd/MM/yyyy"); }

    WindowRegistry registry;
    std::unique_ptr<QWidget> window;
    QList<ReportDocument> printed;
};

}  // namespace quorbit::test
