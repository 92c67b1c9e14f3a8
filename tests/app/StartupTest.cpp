#include "app/Startup.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

TEST(Startup, RunsInItsOrder)
{
    QTemporaryDir program, fixed;
    ScriptedPrompt prompt;
    Session s;
    WindowRegistry registry;
    registry.add("TFDatosCliente", [](QWidget*) { return new QWidget; });
    registry.add("TFConsultaEstandar", [](QWidget*) { return new QWidget; });
    ProgramStartup startup(s, prompt, {program.path(), fixed.path()}, registry);
    QStringList seenAtMainWindow;
    startup.createMainWindow = [&](Tfdatamodulo& dm) -> QWidget* {
        // The data module has chosen the session before the main window exists.
        seenAtMainWindow << dm.session().CurrentCompany << dm.session().CurrentLocation;
        return new QWidget;
    };
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(startup.steps(),
              QStringList({"title", "Tfdatamodulo", "TFMenuPrincipal", "TFConsultaEstandar", "TFDatosCliente"}));
    EXPECT_FALSE(seenAtMainWindow.value(0).isEmpty());
    EXPECT_FALSE(seenAtMainWindow.value(1).isEmpty());
    for (const auto& dialog : startup.sharedDialogs())
        EXPECT_FALSE(dialog->isVisible());
    // The screen libraries registered their windows in the application's registry.
    EXPECT_TRUE(registry.contains("Tfmensage"));
    EXPECT_TRUE(registry.contains("TFPerfilesUsuarios"));
    EXPECT_TRUE(registry.contains("TFProFacturas"));
    EXPECT_TRUE(registry.contains("TFProAbrircaja"));
    for (const char* deliveryNoteWindow : {"TFproImprimirConduces", "TFproGeneracionConduces", "TFRepConduces", "TfReportefacturassinconduces"})
        EXPECT_TRUE(registry.contains(deliveryNoteWindow)) << deliveryNoteWindow;
}

}  // namespace
