#pragma once

#include "cash/DrawerMovements.h"
#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "session/SessionContext.h"
#include "support/TestDatabase.h"

namespace quorbit::test {

// The sample company with document types of every class the drawer reports sort
// (codes "T" + class, "TPF" of a class neither report counts, "TFC" a credit invoice
// type) and a second currency, USD. Movements and shift rows fall on 9 May 2024.
class DrawerBalancingFixture : public DatabaseTest {
protected:
    static QDate day() { return QDate(2024, 5, 9); }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        for (const char* cls : {"RI", "OI", "RE", "FT", "DV", "NC", "ND", "DE", "PF"})
            db().insert(BaseTable("tipos_documentos"),
                        Row{{"cia_codigo", "01"}, {"tdo_codigo", QStringLiteral("T") + cls},
                            {"tdo_descripcion", QStringLiteral("TIPO ") + cls}, {"tdo_tipo", cls}, {"tdo_estado", "A"},
                            {"tdo_afecta_cxc", "N"}});
        db().insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "01"}, {"tdo_codigo", "TFC"}, {"tdo_descripcion", "FACTURA A CREDITO"},
                        {"tdo_tipo", "FT"}, {"tdo_estado", "A"}, {"tdo_afecta_cxc", "S"}});
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
    }

    SessionContext ctx() { return {db(), s, prompt}; }

    // One movement of the drawer, document type "T" + class.
    void move(const QString& drawer, const QString& cls, qint64 number, const QString& amount,
              const QString& state = "A", const QString& currency = "DOP", const QString& payment = "EF",
              const QString& location = "01")
    {
        DrawerMovement m;
        m.cia_codigo = "01";
        m.loc_codigo = location;
        m.tdo_codigo = "T" + cls;
        m.trs_numero = number;
        m.usr_codigo = "CAJERO";
        m.caj_codigo = drawer;
        m.trs_fecha = day();
        m.trs_hora = "0900";
        m.trs_monto = Money::parse(amount);
        m.mon_codigo = currency;
        m.fpa_codigo = payment;
        m.ccd_estado = state;
        m.ccd_turno = "1";
        m.cliente_suplidor_beneficiario = "CLIENTE";
        WriteDrawerMovement(db(), m);
    }

    // The shift row of the drawer and currency: its float and the total counted.
    void shiftRow(const QString& drawer, const QString& opening, const QString& counted,
                  const QString& currency = "DOP", const QString& state = "A")
    {
        db().insert(BaseTable("cuadre_caja_moneda"),
                    Row{{"cia_codigo", "01"}, {"div_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "CAJERO"},
                        {"caj_codigo", drawer}, {"mon_codigo", currency}, {"cca_turno", "1"},
                        {"cca_fecha_inicio", day()}, {"cca_hora_inicio", "0800"},
                        {"cca_balance_inicial", Money::parse(opening).toVariant()},
                        {"cca_total_ingreso", 0}, {"cca_estado", state},
                        {"total", Money::parse(counted).toVariant()}});
    }

    Session s;
};

}  // namespace quorbit::test
