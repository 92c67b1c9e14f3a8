/*
 * Gives the point-of-sale tests a ready sale, form state and session, plus helpers that write the
 * article, stock and offer rows they need. SetUp fills only in-memory values for the sale and
 * leaves it without lines; rows are added afterwards by a derived fixture or by a test. The
 * article and stock rows carry the same inventory type T1, and stock the same warehouse 01, that
 * SetUp puts into the session and the state, so both sides must be changed together.
 */
#pragma once

#include "pos/PosSale.h"
#include "session/SessionRoutinesFixture.h"

#include <QDate>
#include <functional>

namespace quorbit::test {

// Company 01, location 001 (issues NCF), inventory type T1, warehouse 01, an open
// sale of document type FT on drawer C1 for the cash customer CONTADO, average cost.
class PosTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the values below are laid over whatever it puts into the
        // session.
        SessionRoutinesTest::SetUp();
        session.CurrentInventoryType = "T1";
        session.CurrentDivision = "D1";
        session.LocationIssuesNcf = true;
        session.CostMethod = "P";
        session.StockControlEnabled = true;
        sale.header.documentType = "FT";
        sale.header.customerCode = "CONTADO";
        sale.header.drawerCode = "C1";
        sale.header.receiptTypeDigits = "32";
        sale.header.saleDate = QDate(2026, 6, 15);
        state.warehouse = "01";
        state.transparentItbis = true;
    }

    // An article billable and taxed at 18 %, not stock-controlled unless asked.
    void article(const QString& code, double price, const QList<std::pair<QString, QVariant>>& more = {})
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_precio",
                            "art_otro_precio", "unm_codigo", "art_ind_impuesto", "art_porciento_itbis",
                            "art_ind_facturable", "art_controla_existencia", "art_aplica_descuento"};
        QVariantList values{"01", "T1", code, "ARTICULO " + code, price, 0, "UND", "S", 18, "S", "N", "S"};
        // An extra naming a listed column replaces the default in place, because a column may
        // appear only once in an insert; other extras are appended. {"art_otro_precio", 150} thus
        // turns the 0 into 150.
        for (const auto& [column, value] : more) {
            const int at = int(columns.indexOf(column));
            if (at >= 0) {
                values[at] = value;
            } else {
                columns << column;
                values << value;
            }
        }
        insert("articulos", columns, values);
    }

    void stock(const QString& code, double quantity, double averageCost)
    {
        insert("articulos_almacen",
               {"cia_codigo", "tpi_codigo", "alm_codigo", "art_codigo", "ara_existencia", "ara_costo_promedio",
                "ara_ultimo_costo", "ara_costo_estandar"},
               {"01", "T1", "01", code, quantity, averageCost, averageCost, averageCost});
    }

    void offer(const QString& code, double threshold, double price, double discount)
    {
        // The offer runs from 1 to 30 June 2026, so the fixture's sale date of 15 June falls
        // inside it.
        insert("oferta_articulo",
               {"cia_codigo", "art_codigo", "fecha_inicio", "fecha_fin", "cantidad_vendida", "estado", "precio",
                "porciento_descuento"},
               {"01", code, QDate(2026, 6, 1), QDate(2026, 6, 30), threshold, "A", price, discount});
    }

    // The refusal's text, or "" when the step passed.
    static QString refusalOf(const std::function<void()>& step)
    {
        try {
            // Only a Refusal becomes text; another exception passes through and fails the test.
            step();
        } catch (const Refusal& refusal) {
            return refusal.text();
        }
        return {};
    }

    PosSale sale;
    PosFormState state;
};

}  // namespace quorbit::test
