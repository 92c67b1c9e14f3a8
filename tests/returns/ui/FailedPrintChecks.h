#pragma once

#include "output/ReportDocument.h"
#include "platform/Prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace quorbit::test {

// "Imprimir" on a returns or credit-note window whose print is bound to fail after it
// posts the document: the last message says the document was recorded (it begins with
// `recorded`), the e-CF status line is cleared, then "Imprimir" answers again, "Limpiar"
// empties the window and the window closes: nothing leaves it stuck.
inline void ExpectUsableAfterFailedPrint(QWidget& window, ScriptedPrompt& prompt,
                                         const QList<ReportDocument>& reports, const QString& recorded)
{
    const auto click = [&window](const char* name) { window.findChild<QPushButton*>(name)->click(); };
    const auto text = [&window](const char* name) { return window.findChild<QLineEdit*>(name)->text(); };
    prompt.clear();
    click("btnImprimir");
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(prompt.shown.last().startsWith(recorded)) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(window.findChild<QWidget*>("Panel_Mensaes")->isVisible());

    prompt.clear();
    click("btnImprimir");
    EXPECT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
    click("btnLimpiar");
    EXPECT_EQ(text("editdev_codigo"), "");
    EXPECT_EQ(text("editfac_codigo_referencia"), "");
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

}  // namespace quorbit::test
