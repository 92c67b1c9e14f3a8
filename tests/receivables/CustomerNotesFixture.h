/*
 * Gives the customer-notes tests a stocked database, a session for user ANA in company "01", and a
 * short way to write notes. SetUp inserts the companies, types, actions, users and customers that
 * notes refer to, and then a test calls note() with just the fields it cares about. ctx() bundles
 * the database, session and prompt for the code under test.
 */
#pragma once

#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "session/SessionContext.h"
#include "support/TestDatabase.h"

#include <QDate>

namespace quorbit::test {

// Company "01" (and "02") with note types 3 (15 days, follow-up) and 4 (not
// follow-up), actions 1 and 2, users ANA and LUIS, customers 5 and 6; each test writes
// the notes it needs.
class CustomerNotesTest : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "ANA";
        insert("companias", {{"cia_codigo", "01"}, {"cia_descripcion", "COMPAÑIA UNO"}});
        // Company "02" gets no types, actions or customers here. It exists so that a note can be
        // stored under another company and be expected to stay out of company "01" results.
        insert("companias", {{"cia_codigo", "02"}, {"cia_descripcion", "COMPAÑIA DOS"}});
        // Descriptions sort the same way as their codes: SEGUIMIENTO (3) before VISITA (4), and
        // LLAMAR (1) before VISITAR (2) among the actions. Expected orders in the tests rely on
        // this.
        insert("status_nota", {{"status_notaid", 3}, {"cia_codigo", "01"}, {"descripcion", "SEGUIMIENTO"},
                               {"estado", "A"}, {"maximo_dias", 15}, {"aplica_seguimiento_cliente", "S"}});
        insert("status_nota", {{"status_notaid", 4}, {"cia_codigo", "01"}, {"descripcion", "VISITA"},
                               {"estado", "A"}, {"maximo_dias", 0}, {"aplica_seguimiento_cliente", "N"}});
        insert("accion", {{"cia_codigo", "01"}, {"codigo_accion", 1}, {"descripcion_accion", "LLAMAR"}});
        insert("accion", {{"cia_codigo", "01"}, {"codigo_accion", 2}, {"descripcion_accion", "VISITAR"}});
        for (const char* user : {"ANA", "LUIS"}) {
            insert("usuarios", {{"usr_codigo", user}, {"usr_nombre", QStringLiteral("USUARIA %1").arg(user)}});
            insert("usuario_compania", {{"cia_codigo", "01"}, {"usr_codigo", user}});
        }
        // Customer 6, ANA DIAZ, sorts before customer 5, JUAN PEREZ, so ordering by name gives the
        // reverse of ordering by code.
        insert("clientes", {{"cia_codigo", "01"}, {"clt_codigo", "5"}, {"clt_nombres", "JUAN"},
                            {"clt_apellidos", "PEREZ"}, {"clt_direccion", "CALLE 5"}, {"clt_telefono", "809-5"}});
        insert("clientes", {{"cia_codigo", "01"}, {"clt_codigo", "6"}, {"clt_nombres", "ANA"},
                            {"clt_apellidos", "DIAZ"}});
    }

    // Built anew on each call from the fixture's own session s, so a test that changes s must do
    // so before calling it.
    SessionContext ctx() { return {db(), s, prompt}; }

    void insert(const char* table, const Row& row) { db().insert(BaseTable(QString::fromLatin1(table)), row); }

    // Defaults describe a complete note, and tests override fields with designated initializers.
    // C++ requires those in declaration order, so moving a field here can stop existing tests from
    // compiling. The two dates differ by default, which keeps a mix-up between them visible.
    struct Note {
        qint64 number = 1;
        QString customer = "5";
        QDate date = QDate(2025, 3, 1);
        QDate commitment = QDate(2025, 3, 5);
        int type = 3;
        int action = 1;
        QString state = "A";
        QString user = "ANA";
        QString collector = "01";
        QString comment = "comentario";
        QString company = "01";
    };
    // The number also forms the reference, so number 2 gives "R2". Tests recognise notes by
    // number, so notes within one test need different ones. The location is fixed at "01".
    void note(const Note& n)
    {
        insert("nota_cliente", {{"cia_codigo", n.company},
                                {"ncl_codigo", n.number},
                                {"loc_codigo", "01"},
                                {"clt_codigo", n.customer},
                                {"ncl_fecha", n.date},
                                {"ncl_fecha_relacion", n.commitment},
                                {"status_notaid", n.type},
                                {"codigo_accion", n.action},
                                {"ncl_estado", n.state},
                                {"ncl_referencia", QStringLiteral("R%1").arg(n.number)},
                                {"ncl_comentario", n.comment},
                                {"usr_codigo", n.user},
                                {"cob_codigo", n.collector}});
    }

    Session s;
};

}  // namespace quorbit::test
