/*
 * Tries the rules behind a sales return's header: its type, NCF, referenced invoice type, drawer,
 * date, customer, and the clean screen needed before an invoice is called up. The rules answer in
 * three ways. Most throw a Refusal, which carries the text and, where the tests look at it, the
 * field that takes the focus; some return a value for the caller to act on; and the customer
 * lookup shows a message and returns a result marked as not found. The rows that the tests do not
 * insert themselves, such as types DV and DVC or drawers 01 to 03, come from the shared window
 * fixture.
 */
#include "returns/ReturnHeaderRules.h"
#include "returns/ReturnWindowFixture.h"

using namespace quorbit;

namespace {

class ReturnHeaderRules : public quorbit::test::ReturnWindowTest {};

// Being a real document type is not enough: FT and NC1 are refused for not being returns, and a
// return type still needs its ledger account and its NCF.
TEST_P(ReturnHeaderRules, TheTypeExitRefusesTypesThatCannotMakeAReturn)
{
    const struct {
        const char* type;
        const char* refusal;
    } cases[] = {
        {"DVB", "STOP!!! Este tipo de documento no tiene cuenta contable asociada."},
        {"DVX", "STOP!!! Este tipo de documento no afecta NCF"},
        {"NC1", "Este documento debe ser tipo devolución."},
        {"FT", "Este documento debe ser tipo devolución."},
        {"ZZ", "STOP!!! Este tipo de documento no afecta NCF"},
        {"DV", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Declared inside the loop so that no case sees the text or focus of the one before; an
        // accepted type leaves both empty and skips the focus check.
        QString focus;
        QString text;
        try {
            ReadReturnType(ctx(), SalesReturnKind(), c.type, QString());
        } catch (const Refusal& r) {
            text = r.text();
            focus = r.focus();
        }
        EXPECT_EQ(text, QString::fromUtf8(c.refusal));
        if (!text.isEmpty()) {
            EXPECT_EQ(focus, "editTdo_codigo");
        }
    }
    // The refusals travel by exception alone; nothing may have been shown through the prompt as
    // well.
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// The two types are opposites: DV affects receivables and locks the date, DVC does not affect them
// and leaves the date open to editing.
TEST_P(ReturnHeaderRules, TheTypeExitReadsTheTypesFlags)
{
    const ReturnTypeRules credit = ReadReturnType(ctx(), SalesReturnKind(), "DV", QString());
    EXPECT_EQ(credit.description, "DEVOLUCION CREDITO");
    EXPECT_TRUE(credit.lbTdoNcf);
    EXPECT_TRUE(credit.bAfectaCXC);
    EXPECT_FALSE(credit.dateEditable);
    EXPECT_EQ(credit.TypeCountsInDrawer, "S");
    EXPECT_EQ(credit.ncfField, "E34");

    const ReturnTypeRules cash = ReadReturnType(ctx(), SalesReturnKind(), "DVC", QString());
    EXPECT_FALSE(cash.bAfectaCXC);
    EXPECT_TRUE(cash.dateEditable);
}

// The NCF field takes the type's receipt type, then the counter's, only while the
// return has no e-NCF: a saved return's e-NCF survives the exit that the save runs.
TEST_P(ReturnHeaderRules, TheNcfTypeGoesIntoTheFieldOnlyWhileTheReturnHasNoENcf)
{
    // What the field holds decides who may change it. Empty, it takes the type's E34, but only
    // where the location issues NCF. Holding the bare code E34, it ignores a type's E33 yet gives
    // way to the counter's E33. Holding the full number E340000000012, it yields to neither.
    const struct {
        const char* current;
        const char* typeNcf;
        bool locationIssuesNcf;
        const char* counterNcf;
        const char* expected;
    } cases[] = {
        {"", "E34", true, "", "E34"},
        {"", "E34", false, "", ""},
        {"", "E34", true, "E44", "E44"},
        {"E34", "E33", true, "", "E34"},
        {"E34", "E34", true, "E33", "E33"},
        {"E340000000012", "E34", true, "", "E340000000012"},
        {"E340000000012", "E34", true, "E33", "E340000000012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + "/" + c.counterNcf);
        EXPECT_EQ(ReturnNcfField(c.current, c.typeNcf, c.locationIssuesNcf, c.counterNcf), c.expected);
    }

    insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia", "ncf_codigo"},
           {"01", "001", "DV", 14, "E34"});
    // The same rule reached through the type exit, whose last argument is the field's current
    // text: a full number comes back untouched and an empty field gets E34.
    EXPECT_EQ(ReadReturnType(ctx(), SalesReturnKind(), "DV", "E340000000012").ncfField, "E340000000012");
    EXPECT_EQ(ReadReturnType(ctx(), SalesReturnKind(), "DV", "").ncfField, "E34");
}

// The flag says whether the return type affects receivables, and the invoice type must match it in
// both directions: FT goes with true and FTC with false. The text is fixed, so it names FT even
// when FTC is the type refused. An empty type passes with an empty description.
TEST_P(ReturnHeaderRules, TheInvoiceTypeMustAgreeWithTheReturnTypeOnReceivables)
{
    const QString refused = QString::fromUtf8("STOP!!! Tipo de FT no válido respecto al Tipo DV");
    EXPECT_EQ(CheckReferenceType(ctx(), "FT", true), "FACTURA CREDITO");
    EXPECT_EQ(CheckReferenceType(ctx(), "FTC", false), "FACTURA CONTADO");
    EXPECT_EQ(refusalOf([&] { CheckReferenceType(ctx(), "FTC", true); }), refused);
    EXPECT_EQ(refusalOf([&] { CheckReferenceType(ctx(), "FT", false); }), refused);
    EXPECT_EQ(CheckReferenceType(ctx(), "", true), "");
}

// Drawer 02 is closed, which stops a new return but not the display of a saved one. An accepted
// drawer also hands back its shift and description.
TEST_P(ReturnHeaderRules, TheDrawerMustBeOpenAndNotPettyCash)
{
    const struct {
        const char* drawer;
        bool savedShown;
        const char* refusal;
    } cases[] = {
        {"01", false, ""},
        {"02", false, "Esta caja no esta abierta."},
        {"02", true, ""},
        {"03", false, "STOP!!! Esta es una caja chica por lo que no se puede usar en este tipo de transacción."},
        {"99", false, "Caja no encontrada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawer);
        EXPECT_EQ(refusalOf([&] { CheckReturnDrawer(ctx(), c.drawer, c.savedShown); }), QString::fromUtf8(c.refusal));
    }
    const ReturnDrawer open = CheckReturnDrawer(ctx(), "01", false);
    EXPECT_EQ(open.shift, "T3");
    EXPECT_EQ(open.description, "CAJA 01");
}

// 31 days asks at an ordinary location and not at an "adm" one; the date exit refuses
// a new return of that age whatever the location, and lets a shown one be.
TEST_P(ReturnHeaderRules, AnInvoiceOlderThan30DaysAsksOrIsRefused)
{
    // Day 30 falls on 31/03/2025 and day 31 on 01/04/2025, the same two dates that the date exit
    // gets as text further down. The limit itself is still allowed: only day 31 asks or is
    // refused.
    const QDate invoiceDate(2025, 3, 1);
    const QDate day30 = invoiceDate.addDays(30);
    const QDate day31 = invoiceDate.addDays(31);
    // The print type is matched whatever its case and surrounding blanks, so " ADM " and "Adm" are
    // spared the question just as "adm" is.
    const struct {
        QDate returnDate;
        const char* printType;
        bool asks;
    } cases[] = {
        {day31, "FISCAL", true}, {day31, "adm", false}, {day31, " ADM ", false},
        {day31, "Adm", false},   {day30, "FISCAL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printType);
        EXPECT_EQ(AsksAboutInvoiceAge(c.returnDate, invoiceDate, c.printType), c.asks);
    }

    const QString tooOld = QString::fromUtf8("Esta factura no puede ser devuelta porque tiene mas de 30 días.");
    // Joins text and focus so that one comparison covers both; empty means the date passed. An
    // invoice that is too old sends the user to the invoice number, an impossible date such as
    // 31/02 to the date field.
    const auto dateRefusal = [&](const QString& text, bool savedShown) {
        try {
            CheckReturnDate(text, invoiceDate, savedShown);
        } catch (const Refusal& r) {
            return r.text() + " @" + r.focus();
        }
        return QString();
    };
    EXPECT_EQ(dateRefusal("01/04/2025", false), tooOld + " @editfac_codigo_referencia");
    EXPECT_EQ(dateRefusal("01/04/2025", true), "");
    EXPECT_EQ(dateRefusal("31/03/2025", false), "");
    EXPECT_EQ(dateRefusal("31/02/2025", false), QString::fromUtf8("Fecha no válida. @editdev_fecha"));
    EXPECT_EQ(dateRefusal("", false), "");
    // With a null invoice date there is no age to check, and the parsed date is returned.
    EXPECT_EQ(CheckReturnDate("15/03/2025", QDate(), false), QDate(2025, 3, 15));
}

// The first thing found is the one named, in the order customer, total, rows: a screen with all
// three says "Cliente". One row still counts as clean, and only a net above zero counts as a
// total, so -5 passes.
TEST_P(ReturnHeaderRules, AnInvoiceIsCalledUpOnlyOnACleanScreen)
{
    const QString prefix = "Antes de llamar una factura debe limpiar la pantalla: ";
    const struct {
        bool customer;
        const char* net;
        int rows;
        QString expected;
    } cases[] = {
        {true, "0", 1, prefix + "Cliente"},
        {true, "10", 3, prefix + "Cliente"},
        {false, "0.01", 1, prefix + "Total"},
        {false, "0", 2, prefix + "Detalle"},
        {false, "0", 1, QString()},
        {false, "-5", 1, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(UncleanScreenText(c.customer, M(c.net), c.rows).value_or(QString()), c.expected);
    }
}

TEST_P(ReturnHeaderRules, TheCustomerShowsTheInvoicesWalkInName)
{
    const ReturnCustomer registered = ReadReturnCustomer(ctx(), "C1", "FT", 100);
    EXPECT_EQ(registered.name, "CLIENTE UNO");
    EXPECT_EQ(registered.rnc, "131000001");
    EXPECT_EQ(registered.paysTax, "S");

    // The walk-in row replaces the name alone; the address still comes from the customer's record.
    // Invoice 101 has no such row and keeps "CLIENTE UNO".
    insert("facturas_clientes_contado", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_nombres"},
           {"01", "001", "FT", 100, "JUAN DE CONTADO"});
    const ReturnCustomer walkIn = ReadReturnCustomer(ctx(), "C1", "FT", 100);
    EXPECT_EQ(walkIn.name, "JUAN DE CONTADO");
    EXPECT_EQ(walkIn.address, "CALLE 1");
    EXPECT_EQ(ReadReturnCustomer(ctx(), "C1", "FT", 101).name, "CLIENTE UNO");
    EXPECT_TRUE(prompt.shown.isEmpty());

    // An unknown customer is not thrown as a refusal: the result says not found and the prompt
    // gets the message. The check just above that the prompt is empty ties the message to this
    // call.
    EXPECT_FALSE(ReadReturnCustomer(ctx(), "C9", "FT", 100).found);
    EXPECT_EQ(prompt.shown, QStringList{"Cliente no encontrado. Por favor verifique."});
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnHeaderRules);
