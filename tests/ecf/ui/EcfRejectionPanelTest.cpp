#include "ecf/ui/EcfRejectionPanel.h"

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

QPushButton* Button(EcfRejectionPanel& panel, const char* name)
{
    return panel.findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

// "Ok" hides the panel; "No" and "Si" also hide the strip, and only "Si" asks for the
// next e-NCF. The point of sale's panel has no strip, so no offer can show.
TEST(EcfRejectionPanel, ButtonsCloseItAndOnlyYesAsksForTheNextNumber)
{
    struct Case {
        const char* button;
        bool asks;
    };
    for (const Case& c : {Case{"BitBtn7", false}, Case{"BitBtn8", false}, Case{"BitBtn9", true}}) {
        SCOPED_TRACE(c.button);
        QWidget window;
        auto* panel = new EcfRejectionPanel(&window);
        window.show();
        QSignalSpy asked(panel, &EcfRejectionPanel::newNumberRequested);
        panel->setRejection(QStringLiteral("Rechazado:1209 eNCF ya utilizado"), true);
        panel->show();
        EXPECT_EQ(panel->message(), QStringLiteral("Rechazado:1209 eNCF ya utilizado"));
        EXPECT_TRUE(panel->stripShown());
        Button(*panel, c.button)->click();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(asked.count(), c.asks ? 1 : 0);
        if (c.asks || QString::fromLatin1(c.button) == QLatin1String("BitBtn8")) {
            EXPECT_FALSE(panel->stripShown());
        }
    }

    QWidget window;
    EcfRejectionPanel withoutStrip(&window, false);
    withoutStrip.setRejection(QStringLiteral("Rechazado:1209"), true);
    EXPECT_FALSE(withoutStrip.stripShown());
    EXPECT_EQ(Button(withoutStrip, "BitBtn9"), nullptr);
    EXPECT_NE(Button(withoutStrip, "BitBtn7"), nullptr);
}
