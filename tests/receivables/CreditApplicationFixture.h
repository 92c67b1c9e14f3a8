#pragma once

#include "platform/Money.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>
#include <QStringList>

namespace quorbit::test {

// Company "01" with locations "001" (current) and "002", customers C1 (JUAN PEREZ)
// and C2 (ANA ZAPATA), and their credit applications (number: location, customer,
// date in March 2024, state, invoiced, goods):
//   1: 001 C1 01 P N  1,500.00 + 3,500.00      6: 001 C2 01 P N  400.00
//   2: 001 C1 02 A -  1,000.00                 7: 001 C1 06 P N  (no goods)
//   3: 001 C1 03 N N    100.00                 9: 001 C2 09 P N   50.00
//   4: 001 C1 04 A S    200.00                10: 001 C2 10 P N   60.00
//   5: 002 C1 05 P N    300.00
class CreditApplicationTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
        db().execute("UPDATE companias SET cia_slogan = ? WHERE cia_codigo = ?", {"SIEMPRE CONTIGO", "01"});
        customer("C1", "JUAN", "PEREZ");
        customer("C2", "ANA", "ZAPATA");
        application(1, "001", "C1", 1, "P", "N", {"1500.00", "3500.00"});
        application(2, "001", "C1", 2, "A", QVariant(), {"1000.00"});
        application(3, "001", "C1", 3, "N", "N", {"100.00"});
        application(4, "001", "C1", 4, "A", "S", {"200.00"});
        application(5, "002", "C1", 5, "P", "N", {"300.00"});
        application(6, "001", "C2", 1, "P", "N", {"400.00"});
        application(7, "001", "C1", 6, "P", "N", {});
        application(9, "001", "C2", 9, "P", "N", {"50.00"});
        application(10, "001", "C2", 10, "P", "N", {"60.00"});
    }

    void customer(const QString& code, const QString& names, const QString& surnames)
    {
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"}, {"01", code, names, surnames});
    }

    // An application copied from its customer, with one goods line per total (one unit
    // of article A1 from warehouse 01 at that price).
    void application(int number, const QString& location, const QString& customerCode, int day, const QString& state,
                     const QVariant& invoiced, const QStringList& totals)
    {
        const Row c = *db().row("SELECT clt_nombres, clt_apellidos FROM clientes WHERE clt_codigo = ?", {customerCode});
        Money sum;
        for (const QString& t : totals)
            sum += Money::parse(t);
        insert("solicitud_credito",
               {"cia_codigo", "clt_codigo", "loc_codigo", "codigo_cliente", "clt_fecha_ingreso", "clt_estado",
                "clt_ind_facturada", "clt_nombres", "clt_apellidos", "ven_codigo", "clt_limite_credito"},
               {"01", QString::number(number), location, customerCode, QDate(2024, 3, day), state, invoiced,
                c.text("clt_nombres"), c.text("clt_apellidos"), "01", sum.toVariant()});
        for (const QString& t : totals)
            insert("solicitud_credito_articulo",
                   {"cia_codigo", "clt_codigo", "alm_codigo", "tpi_codigo", "art_codigo", "art_cantidad", "art_precio",
                    "art_total"},
                   {"01", number, "01", "01", "A1", 1, t, t});
    }
};

}  // namespace quorbit::test
