/*
 * Checks two texts of a printed delivery note: the customer block and the observations. The first
 * test finds a note line through the fixture's search and hands it to DeliveryNoteCustomerOf,
 * after changing the fixture's rows for the case at hand. The second fills a line in memory and
 * needs no database.
 */
#include "preinvoices/DeliveryNotePrintFixture.h"
#include "preinvoices/DeliveryNoteReportTexts.h"

namespace quorbit::test {
namespace {

using DeliveryNoteReportTexts = DeliveryNotePrintTest;

TEST_P(DeliveryNoteReportTexts, TheCustomerBlockComesFromTheWalkInBuyerOrTheCustomer)
{
    struct Case {
        const char* name;
        QStringList statements;  // on top of the fixture
        qint64 note;
        DeliveryNoteCustomer expected;
    };
    // Note 3 takes its buyer from facturas_clientes_contado and note 1 from clientes, and the
    // nickname is written "APODO: Mary" for the first but "(Pepe)" for the second. In the "Peñita"
    // case the invoice's empty address and phone give way to the customer's own, while its
    // nickname wins over the master's 'Otro'.
    const Case cases[] = {
        {"walk-in buyer without nickname", {}, 3,
         {"María Gómez", "Calle 3 #7, Villa Olga", "", "829-555-0303"}},
        {"walk-in buyer with nickname and the note's address",
         {"UPDATE facturas_clientes_contado SET clt_apodo = 'Mary', clt_descripcion = 'Frente al parque'",
          "UPDATE conduces SET con_direccion = 'Km 9, Autopista Duarte' WHERE con_numero = 3"},
         3, {"María Gómez APODO: Mary", "Km 9, Autopista Duarte", "Frente al parque", "829-555-0303"}},
        {"cash invoice without walk-in row takes the note's address",
         {"DELETE FROM facturas_clientes_contado",
          "UPDATE conduces SET con_direccion = 'Km 9, Autopista Duarte' WHERE con_numero = 3"},
         3, {"", "Km 9, Autopista Duarte", "", ""}},
        {"credit customer with the invoice's nickname and a mobile",
         {"INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, clt_direccion, clt_descripcion, "
          "clt_telefono, clt_apodo) VALUES ('01', '001', 'FT', 1001, '', 'Casa azul', '', 'Peñita')",
          "UPDATE clientes SET clt_apodo = 'Otro', clt_celular = '829-555-0404' WHERE clt_codigo = 'C1'"},
         1, {"Peña Núñez (Peñita)", "Calle Ñ 5, Los Jardines", "Casa azul", "809-555-0101 Celular: 829-555-0404"}},
        {"credit customer with the master's nickname, the invoice's address",
         {"INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, clt_direccion, clt_telefono) "
          "VALUES ('01', '001', 'FT', 1001, 'Calle Sol 1', '809-555-0909')",
          "UPDATE clientes SET clt_apodo = 'Pepe' WHERE clt_codigo = 'C1'"},
         1, {"Peña Núñez (Pepe)", "Calle Sol 1", "", "809-555-0909"}},
        {"credit customer without address takes the note's",
         {"UPDATE clientes SET clt_direccion = '' WHERE clt_codigo = 'C1'",
          "UPDATE conduces SET con_direccion = 'Km 9, Autopista Duarte' WHERE con_numero = 1"},
         1, {"Peña Núñez", "Km 9, Autopista Duarte", "", "809-555-0101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The search and the customer lookup run inside the transaction, so they see the case's
        // statements. The rollback then gives the next case the untouched fixture, and the checks
        // work on values already held.
        db().begin();
        for (const QString& statement : c.statements)
            db().execute(statement);
        // Only the third search value, the note number, is filled. first() needs at least one
        // match, so the statements of a case must leave its note findable.
        const DeliveryNoteLine line = search({"", "", QString::number(c.note), "", "", "", ""}).first();
        const DeliveryNoteCustomer got = DeliveryNoteCustomerOf(ctx(), line);
        db().rollback();
        EXPECT_EQ(got.name, c.expected.name);
        EXPECT_EQ(got.address, c.expected.address);
        EXPECT_EQ(got.description, c.expected.description);
        EXPECT_EQ(got.phone, c.expected.phone);
    }
}

TEST(DeliveryNoteObservations, ThePendingDownPaymentWinsOverTheCompletion)
{
    struct Case {
        const char* name;
        const char* completion;
        const char* pending;
        QString expected;
    };
    const Case cases[] = {
        {"neither", "0.00", "0.00", ""},
        {"a completion", "1500.00", "0.00", "COMPLETIVO: $1,500.00  15/04/26"},
        {"a pending down payment", "0.00", "250.50", "INICIAL PENDIENTE: $250.50  30/03/26"},
        {"both", "1500.00", "250.50", "INICIAL PENDIENTE: $250.50  30/03/26"},
    };
    for (const Case& c : cases) {
        DeliveryNoteLine line;
        line.fac_completivo_inicial = Money::parse(c.completion);
        // Both due dates are set in each case, so in "neither" it is the zero amounts that keep
        // the text empty. The different days show that each amount prints with its own date.
        line.fac_vence_completivo = QDate(2026, 4, 15);
        line.fac_inicial_nopagado = Money::parse(c.pending);
        line.fac_vence_inicial_npag = QDate(2026, 3, 30);
        EXPECT_EQ(DeliveryNoteObservations(line), c.expected) << c.name;
    }
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteReportTexts);

}  // namespace
}  // namespace quorbit::test
