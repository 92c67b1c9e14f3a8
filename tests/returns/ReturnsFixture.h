#pragma once

#include "platform/Database.h"
#include "platform/Row.h"
#include "session/Session.h"

#include <QDate>
#include <QString>

// The set-up the returns' tests share: the sample company's session and the rows of a
// return saved against the sample's invoice FT 1 (see CreateSampleInvoiceToReturn).

namespace quorbit::test {

// The sample company at its location 01: inventory type 01, currency DOP, user ADMIN.
inline void UseSampleReturnSession(Session& s)
{
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    s.CurrentInventoryType = "01";
    s.CompanyCurrency = "DOP";
    s.CurrentUser = "ADMIN";
}

// The header of a return against FT 1 of customer 4: one unit of article 0004 for
// 395.00 plus 71.10 tax, pending and not printed, made by ADMIN, its e-NCF `ncf` of
// type E34 against the invoice's E310000000001. A test changes or adds what it needs.
inline Row SampleReturnRow(const QString& type, qint64 number, const QDate& date, const QString& ncf)
{
    return Row{{"cia_codigo", "01"},           {"loc_codigo", "01"},
               {"tdo_codigo", type},           {"dev_codigo", number},
               {"tdo_codigo_referencia", "FT"}, {"fac_codigo_referencia", 1},
               {"dev_fecha", date},            {"clt_codigo", "4"},
               {"ven_codigo", "01"},           {"cpa_codigo", "30"},
               {"alm_codigo", "01"},           {"dev_concepto", "DEVUELVE UNA UNIDAD"},
               {"dev_bruto", 395},             {"dev_descuento", 0},
               {"dev_subtotal", 395},          {"dev_impuesto", 71.10},
               {"dev_neto", 466.10},           {"dev_costo", 290},
               {"dev_estado", "P"},            {"dev_impresa", "N"},
               {"dev_entrada_generada", "N"},  {"fpa_codigo", "EF"},
               {"caj_codigo", "01"},           {"usr_codigo", "ADMIN"},
               {"usr_codigo_add", "ADMIN"},    {"ncf_codigo", "E34"},
               {"dev_ncf", ncf},               {"fac_ncf", "E310000000001"},
               {"mon_codigo", "DOP"}};
}

// The return's one line: one unit of article 0004 from warehouse 01 at 395.00, 18 %
// tax of 71.10, unit cost 290.00, pending.
inline Row SampleReturnLineRow(const QString& type, qint64 number, const QDate& date)
{
    return Row{{"cia_codigo", "01"},         {"loc_codigo", "01"},        {"tdo_codigo", type},
               {"dev_codigo", number},       {"dde_item", 1},             {"dde_fecha", date},
               {"alm_codigo", "01"},         {"tpi_codigo", "01"},        {"art_codigo", "0004"},
               {"unm_codigo", "UND"},        {"dde_cantidad", 1},         {"dde_precio", 395},
               {"dde_bruto", 395},           {"dde_descuento", 0},        {"dde_subtotal", 395},
               {"dde_impuesto", 71.10},      {"dde_neto", 466.10},        {"dde_costo_unitario", 290},
               {"dde_costo_total", 290},     {"dde_porciento_itbis", 18}, {"dde_estado", "P"}};
}

// The company's e-CF switch (companias.gs_interfa): "S" sends each e-CF at issue,
// anything else (the sample's "N") leaves it queued for the e-CF monitor.
inline void SendEcfAtOnce(Database& db, const QString& flag = QStringLiteral("S"))
{
    db.execute(QStringLiteral("UPDATE companias SET gs_interfa = ? WHERE cia_codigo = ?"), {flag, QStringLiteral("01")});
}

}  // namespace quorbit::test
