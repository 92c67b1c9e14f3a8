/*
 * Checks how a printer is chosen, opened and closed from the session's settings, using recording
 * printers that note each call and answer as the test tells them. OpenFiscalPrinter picks the kind
 * from the location's print type and the printer model, asks the maker for that printer and
 * returns a setup holding the printer, its id and whether it is ready; CloseFiscalPrinter later
 * takes the same setup back. The table covers the choice and the outcome, and the single tests
 * cover the exact calls and the two Vmax test prints.
 */
#include "output/FiscalPrinterSetup.h"
#include "output/RecordingFiscalPrinter.h"
#include "platform/Prompt.h"
#include "session/Session.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

struct OpeningCase {
    // Becomes part of the test's name, for which googletest takes letters, digits and underscores;
    // it also has to be unique within the table.
    const char* name;
    const char* printType;
    const char* model;
    // What AbrirPuerto returns: 0 opens the printer, any other value leaves it not ready.
    int vmaxAnswer;
    bool epsonAnswer;
    // Whether the DASCOM library can be loaded. When it cannot, the printer is not ready but no
    // message is shown at this stage; a failed port, in contrast, does show one.
    bool dascomPresent;
    bool dascomOpens;
    const char* made;       // printer object made, "" for none
    bool ready;
    const char* message;    // "" for none
};

class FiscalPrinterOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(FiscalPrinterOpening, OpensThePrinterOfTheConfiguredKindAtAFiscalLocation)
{
    const OpeningCase& c = GetParam();
    Session session;
    session.LocationPrintType = QString::fromUtf8(c.printType);
    session.FiscalPrinterModel = QString::fromUtf8(c.model);
    session.FiscalPrinterPort = "COM3";
    ScriptedPrompt prompt;
    RecordingPrinterMaker maker;
    // Only a non-zero answer is registered as a failure; otherwise the recorder keeps its normal
    // success.
    if (c.vmaxAnswer != 0)
        maker.vmax->failures.insert("AbrirPuerto", c.vmaxAnswer);
    maker.epson->openAnswer = c.epsonAnswer;
    maker.dascom->present = c.dascomPresent;
    maker.dascom->openAnswer = c.dascomOpens;

    const FiscalPrinterSetup setup = OpenFiscalPrinter(session, prompt, "IMP-1", maker);

    EXPECT_EQ(setup.FiscalPrinterReady, c.ready);
    // The id is filled in for each case, even where no printer is made or the opening fails.
    EXPECT_EQ(setup.FiscalPrinterId, "IMP-1");
    EXPECT_EQ(maker.made.join(","), QString::fromUtf8(c.made));
    EXPECT_EQ(prompt.shown.join("|"), QString::fromUtf8(c.message));
}

// The print type matches regardless of case and outer blanks, as "fiscal " shows, but as a whole
// word: NOFISCAL makes no printer. The model is compared with its case: "dascom" falls to the
// Epson, as an empty model does, while "DASCOM" and "STAR" reach their own printers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FiscalPrinterOpening,
    testing::Values(
        OpeningCase{"EpsonOpens", "fiscal ", "EPSON", 0, true, true, true, "Epson", true, ""},
        OpeningCase{"EpsonPortClosed", "FISCAL", "", 0, false, true, true, "Epson", false, ""},
        OpeningCase{"LowerCaseDascomIsEpson", "FISCAL", "dascom", 0, true, true, true, "Epson", true, ""},
        OpeningCase{"VmaxAnswersZero", "FISCAL", "STAR", 0, true, true, true, "Vmax", true, ""},
        OpeningCase{"VmaxAnswersAnError", "FISCAL", "STAR", 5, true, true, true, "Vmax", false, ""},
        OpeningCase{"DascomOpens", "FISCAL", "DASCOM", 0, true, true, true, "Dascom", true, ""},
        OpeningCase{"DascomLibraryMissing", "FISCAL", "DASCOM", 0, true, false, true, "Dascom", false, ""},
        OpeningCase{"DascomPortNotOpened", "FISCAL", "DASCOM", 0, true, true, false, "Dascom", false,
                    "Puerto fiscal DASCOM NO ABIERTO!!!"},
        OpeningCase{"NotAFiscalLocation", "NOFISCAL", "STAR", 0, true, true, true, "", false, ""}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.name); });

TEST(FiscalPrinterSetup, VmaxOpeningClosesThePortAgainAndEpsonGetsItsSettings)
{
    Session session;
    session.LocationPrintType = "FISCAL";
    ScriptedPrompt prompt;
    RecordingPrinterMaker maker;
    session.FiscalPrinterModel = "STAR";
    OpenFiscalPrinter(session, prompt, "1", maker);
    // Opening a Vmax is only a trial of the port, which is closed again at once. The print
    // functions open it themselves, so it must not be left open here.
    EXPECT_EQ(maker.vmax->calls, QStringList({"AbrirPuerto(1)", "CerrarPuerto()"}));

    session.FiscalPrinterModel = "EPSON";
    OpenFiscalPrinter(session, prompt, "1", maker);
    EXPECT_EQ(maker.epson->calls, QStringList({"setCommPort(0)", "setBaudRate(3)", "setProtocolType(1)", "openPort"}));
}

TEST(FiscalPrinterSetup, DascomPortGetsTheConfiguredPortAndIsClosedWithTheScreen)
{
    Session session;
    session.LocationPrintType = "FISCAL";
    session.FiscalPrinterModel = "DASCOM";
    session.FiscalPrinterPort = "COM3";
    ScriptedPrompt prompt;
    RecordingPrinterMaker maker;
    // The port refuses to close. The user is told, yet the setup still lets go of the printer, so
    // the screen can end.
    maker.dascom->closeAnswer = false;
    FiscalPrinterSetup setup = OpenFiscalPrinter(session, prompt, "1", maker);
    CloseFiscalPrinter(setup, session, prompt);
    EXPECT_EQ(maker.dascom->calls, QStringList({"OpenFpctrl(COM3)", "CloseFpctrl"}));
    EXPECT_EQ(prompt.shown, QStringList{"Puerto Fiscal DASCOM NO CERRADO"});
    EXPECT_FALSE(setup.dascom);
}

TEST(FiscalPrinterSetup, VmaxTestPrintsReturnTheReceiptNumber)
{
    RecordingVmax vmax;
    vmax.nif = "00000042";
    EXPECT_EQ(VmaxTestReceipt(vmax, "EMPRESA", "130000001"), "00000042");
    EXPECT_EQ(vmax.calls.first(), "AbrirPuerto(1)");
    // The ten bars enclose nine empty text fields between the leading 0 and the description. The
    // numbers are hundredths: quantity 1.00, price 1.99, rate 18.00.
    EXPECT_TRUE(vmax.calls.contains("ItemCF(0" + QString(10, '|') + "Descripcion|100|199|1800)")) << vmax.calls.join("\n").toStdString();
    // The receipt number is asked for while the receipt is still open, before CerrarCF and
    // CerrarPuerto.
    EXPECT_EQ(vmax.calls.mid(vmax.calls.size() - 3),
              QStringList({"infComprobante_nif", "CerrarCF()", "CerrarPuerto()"}));

    // A fresh recorder, because calls pile up and the count below must cover this document alone.
    RecordingVmax dnv;
    VmaxTestNonFiscalDocument(dnv);
    EXPECT_EQ(dnv.calls.size(), 13);
    EXPECT_EQ(dnv.calls.at(2), "LineaDNF(Encabezado)");
    EXPECT_EQ(dnv.calls.last(), "CerrarPuerto()");
}

}  // namespace
}  // namespace quorbit::test
